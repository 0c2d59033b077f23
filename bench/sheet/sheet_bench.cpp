// The estimate sheet as the program shows it: the Spread grid with the
// estimate provider over an estimate of 15,872 items (in the sections of the
// sample item database, which gives filter 9 its division names), through
// filter 1 (All Item Details, 40 columns) and filter 9 (Totals by Division),
// against a QTableView over a model that serves the same cell texts, already
// formatted, in a window of the same size (1600 x 1000, offscreen unless a
// platform is named), in the same font, with the same column widths, row
// height, row-label width and header height.
//
// Each pair runs a full repaint (or one page of scrolling, down and up in
// turn) with the sheet and with the view, in alternating order; the
// counters are PairedRatio's: ratio = sheet / view per pair, median, min and
// max (below 1: the sheet is faster). Every figure ends with the picture on
// the toolkit's backing store.
#include <benchmark/benchmark.h>

#include <QAbstractTableModel>
#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "estimate/estimate_file.h"
#include "estimate/estimate_init.h"
#include "estimate/item.h"
#include "estimate/sort_table.h"
#include "itemdb/db_tool_open.h"
#include "platform/os/core_init.h"
#include "platform/ui/gdi_object.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/window.h"
#include "sheet/spread.h"
#include "shell/view_providers.h"
#include "store/est_file.h"
#include "store/record.h"
#include "support/paired_ratio.h"
#include "support/temp_dir.h"

namespace {

constexpr int kItems = 15872, kWidth = 1600, kHeight = 1000;

// The minor section codes of the sample database, from its source.
std::vector<int32_t> MinorSections() {
  std::vector<int32_t> codes;
  std::ifstream in(TARVIK_SAMPLE_MINORS);
  std::string line;
  std::getline(in, line);  // the header
  while (std::getline(in, line))
    if (int32_t code = std::atoi(line.c_str()); code > 0) codes.push_back(code);
  if (codes.empty()) codes.push_back(3310);
  return codes;
}

EstItem MakeItem(int i, int32_t minor) {
  EstItem it;
  std::memset(&it, 0, sizeof it);
  it.size = kItemRecordSize;
  it.recordType = kItemRecordType;
  it.recordClass = kItemRecordClass;
  it.minorSection = minor;
  std::snprintf(it.itemCode, sizeof it.itemCode, "%04d", i % 10000);
  std::snprintf(it.description, sizeof it.description, "Item %d of the takeoff, section %d", i, minor);
  it.laborRate = 20 + i % 17;
  ItemSetField(&it, kOffLaborProd, 0.25 + (i % 7) * 0.1);
  ItemSetField(&it, kOffMatUnitPrice, 1.5 + (i % 11));
  ItemSetField(&it, kOffEquipUnitPrice, i % 3 ? 0 : 4.25);
  ItemSetField(&it, kOffQuantity, 10 + (i * 37) % 5000);
  it.flags = 0;
  return it;
}

// The peer's model: every cell's text as the sheet shows it, made once.
class Model : public QAbstractTableModel {
 public:
  int rowCount(const QModelIndex& = {}) const override { return rows_; }
  int columnCount(const QModelIndex& = {}) const override { return cols_; }
  QVariant data(const QModelIndex& i, int role) const override {
    if (role == Qt::DisplayRole) return texts_[static_cast<size_t>(i.row()) * cols_ + i.column()];
    if (role == Qt::TextAlignmentRole) return align_[i.column()];
    return {};
  }
  QVariant headerData(int section, Qt::Orientation o, int role) const override {
    if (role != Qt::DisplayRole) return {};
    if (o == Qt::Vertical) return section + 1;
    return labels_[section];
  }
  void Fill(HWND grid) {
    beginResetModel();
    SpreadLayout l{};
    SendMessage(grid, SPM_GETLAYOUT, 0, reinterpret_cast<LPARAM>(&l));
    cols_ = l.count;
    rows_ = static_cast<int>(SendMessage(grid, SPM_GETROWCOUNT, 0, 0));
    labels_.clear();
    align_.clear();
    for (int c = 0; c < cols_; ++c) {
      labels_.push_back(QString::fromLatin1(l.labels + l.columns[c].labelOffset));
      const int a = l.columns[c].flags & SPC_ALIGNMASK;
      align_.push_back(static_cast<int>((a == SPC_LEFT     ? Qt::AlignLeft
                                         : a == SPC_CENTER ? Qt::AlignHCenter
                                                           : Qt::AlignRight) |
                                        Qt::AlignVCenter));
    }
    texts_.assign(static_cast<size_t>(rows_) * cols_, QString());
    for (int r = 0; r < rows_; ++r)
      for (int c = 0; c < cols_; ++c) {
        SpreadCellRequest q{};
        q.row = static_cast<uint16_t>(r);
        q.column = static_cast<uint16_t>(c);
        SendMessage(grid, SPM_GETCELLINFO, 0, reinterpret_cast<LPARAM>(&q));
        texts_[static_cast<size_t>(r) * cols_ + c] = QString::fromLatin1(q.text ? q.text : "", q.length);
      }
    endResetModel();
  }

 private:
  int rows_ = 0, cols_ = 0;
  std::vector<QString> texts_, labels_;
  std::vector<int> align_;
};

struct Fixture {
  std::unique_ptr<TempDir> dir;
  EstimateDoc doc{};
  HWND grid = 0;
  Model model;
  QTableView* view = nullptr;
  int filter = -1;
};

Fixture& F() {
  static Fixture* f = [] {
    auto* x = new Fixture;
    if (!getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    x->dir = std::make_unique<TempDir>();
    setenv("TARVIK_HOME", x->dir->path(), 1);
    CoreInit();
    SortHooksInstall();
    std::string why;
    if (ItemDbToolOpen(TARVIK_SAMPLE_DB, false, &why) != kDone)
      std::fprintf(stderr, "no item database: %s\n", why.c_str());
    const std::string est = x->dir->File("job.est");
    if (EstFileOpen(est.c_str(), 0, OF_CREATE | OF_READWRITE, &x->doc.handle) != kDone ||
        EstimateInitialize(x->doc.handle) != kDone) {
      std::fprintf(stderr, "no estimate\n");
      std::exit(1);
    }
    std::vector<int32_t> minors = MinorSections();
    std::vector<EstItem> items;
    items.reserve(kItems);
    for (int i = 0; i < kItems; ++i) items.push_back(MakeItem(i, minors[static_cast<size_t>(i) % minors.size()]));
    int32_t first = 0;
    if (RecordsAppend(x->doc.handle, 0, kItemRecordType, kItems, items.data(), sizeof(EstItem), &first) != kDone) {
      std::fprintf(stderr, "items not added\n");
      std::exit(1);
    }
    UiStart();
    SpreadRegister(0);
    x->grid = CreateWindow("Spread", "", WS_POPUP | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL | 0x517C, 0, 0, kWidth,
                           kHeight, 0, 0, 0, nullptr);
    x->view = new QTableView();
    x->view->setModel(&x->model);
    x->view->setGeometry(0, 0, kWidth, kHeight);
    GdiFont* font = FontResolve(GetStockObject(SYSTEM_FONT));
    x->view->setFont(font->font);
    x->view->verticalHeader()->setDefaultSectionSize(font->metrics->height() + 6);
    x->view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    x->view->show();
    return x;
  }();
  return *f;
}

// Lets the toolkit paint what was asked and show it on the backing store.
void Flush() { QCoreApplication::processEvents(); }

// Filter `n` on the sheet, and the view made to match it.
void Show(int n) {
  Fixture& f = F();
  if (f.filter == n) return;
  f.filter = n;
  ViewProvidersInstall(f.grid, &f.doc, 0, n);
  SendMessage(f.grid, SPM_SETCURRENT, 2, 1);
  UpdateWindow(f.grid);
  f.model.Fill(f.grid);
  SpreadLayout l{};
  SendMessage(f.grid, SPM_GETLAYOUT, 0, reinterpret_cast<LPARAM>(&l));
  for (int c = 0; c < l.count; ++c) f.view->setColumnWidth(c, l.columns[c].pixelWidth);
  SpreadMetrics m{0, -1, -1, -1};
  SendMessage(f.grid, SPM_GETMETRICS, 0, reinterpret_cast<LPARAM>(&m));
  f.view->verticalHeader()->setFixedWidth(m.labelWidth);
  f.view->horizontalHeader()->setFixedHeight(m.headerHeight);
  f.view->setCurrentIndex(f.model.index(2, 1));
  f.view->verticalScrollBar()->setValue(0);
  SendMessage(f.grid, SPM_SETTOPROW, 0, 0);
  Flush();
}

void BM_SheetRepaint(benchmark::State& state) {
  Show(static_cast<int>(state.range(0)));
  Fixture& f = F();
  PairedRatio pairs;
  for (auto _ : state) {
    state.SetIterationTime(pairs.Pair(
        [&] {
          InvalidateRect(f.grid, nullptr, TRUE);
          UpdateWindow(f.grid);
          Flush();
        },
        [&] {
          f.view->viewport()->update();
          f.view->horizontalHeader()->viewport()->update();
          f.view->verticalHeader()->viewport()->update();
          Flush();
        }));
  }
  pairs.Report(state);
  state.counters["rows"] = static_cast<double>(SendMessage(f.grid, SPM_GETROWCOUNT, 0, 0));
}
BENCHMARK(BM_SheetRepaint)->Arg(1)->Arg(9)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// One page down on even pairs, back up on odd ones.
void BM_SheetScrollPage(benchmark::State& state) {
  Show(static_cast<int>(state.range(0)));
  Fixture& f = F();
  PairedRatio pairs;
  int i = 0;
  for (auto _ : state) {
    const bool up = i++ % 2 != 0;
    state.SetIterationTime(pairs.Pair(
        [&] {
          SendMessage(f.grid, WM_VSCROLL, up ? SB_PAGEUP : SB_PAGEDOWN, 0);
          UpdateWindow(f.grid);
          Flush();
        },
        [&] {
          f.view->verticalScrollBar()->triggerAction(up ? QAbstractSlider::SliderPageStepSub
                                                        : QAbstractSlider::SliderPageStepAdd);
          Flush();
        }));
  }
  pairs.Report(state);
}
BENCHMARK(BM_SheetScrollPage)->Arg(1)->Arg(9)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace
