// The Spread grid against a QTableView over a QAbstractTableModel with the
// same 32,000 x 12 cells (the same texts, the same font) in a window of the
// same size, 1600 x 1000 (offscreen unless a platform is named). Each
// iteration does the work once with the grid and once with the view and
// records the ratio of the pair; the counters give the median, the smallest
// and the largest ratio (below 1: the grid is faster). Every figure ends
// with the picture on the toolkit's backing store.
//
// The last benchmark shows that the grid's own memory does not depend on the
// row count: it makes grids over 100 and over 32,000 rows, paints and pages
// through them, and reports the heap each grid holds.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <QAbstractTableModel>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTableView>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <vector>

#include "gui/spread_test_provider.h"
#include "platform/ui/gdi_object.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/window.h"
#include "platform/ui/window_widget.h"
#include "platform/ui/wnd.h"
#include "sheet/spread.h"
#include "sheet/spread_state.h"

namespace {

constexpr int kCols = 12, kWidth = 1600, kHeight = 1000;

TestProvider& Provider() {
  static TestProvider* p = [] {
    auto* t = new TestProvider();
    t->Layout(kCols);
    return t;
  }();
  return *p;
}

// The peer's model: the same texts as the provider, computed the same way.
class Model : public QAbstractTableModel {
 public:
  int rowCount(const QModelIndex& = {}) const override { return Provider().rows; }
  int columnCount(const QModelIndex& = {}) const override { return kCols; }
  QVariant data(const QModelIndex& i, int role) const override {
    if (role == Qt::DisplayRole) return QString::fromLatin1(Provider().Text(i.row(), i.column()).c_str());
    if (role == Qt::TextAlignmentRole)
      return static_cast<int>((i.column() == 0 || i.column() == 4 ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter);
    return {};
  }
  QVariant headerData(int section, Qt::Orientation o, int role) const override {
    if (role != Qt::DisplayRole) return {};
    if (o == Qt::Vertical) return section + 1;
    return QString::fromLatin1(Provider().labels + Provider().layoutColumns[section].labelOffset);
  }
};

HWND g_top = 0, g_grid = 0;
QTableView* g_view = nullptr;

void Setup() {
  if (g_grid) return;
  if (!getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  UiStart();
  SpreadRegister(0);
  g_top =
      CreateWindow("Spread", "", WS_POPUP | WS_VISIBLE | WS_VSCROLL | 0x517C, 0, 0, kWidth, kHeight, 0, 0, 0, nullptr);
  g_grid = g_top;
  SendMessage(g_grid, SPM_SETPROVIDER, 0, reinterpret_cast<LPARAM>(&Provider().block));
  SendMessage(g_grid, SPM_SETLAYOUT, 0, reinterpret_cast<LPARAM>(&Provider().layout));
  SendMessage(g_grid, SPM_SETCURRENT, 10, MAKELPARAM(1, 0));
  SetFocus(g_grid);
  UpdateWindow(g_grid);

  static Model model;
  g_view = new QTableView();
  g_view->setModel(&model);
  g_view->setGeometry(0, 0, kWidth, kHeight);
  GdiFont* f = FontResolve(GetStockObject(SYSTEM_FONT));
  g_view->setFont(f->font);
  // The same column widths and row height as the grid.
  SpreadLayout l{};
  SendMessage(g_grid, SPM_GETLAYOUT, 0, reinterpret_cast<LPARAM>(&l));
  for (int c = 0; c < kCols; ++c) g_view->setColumnWidth(c, l.columns[c].pixelWidth);
  SpreadMetrics m{0, -1, -1, -1};
  SendMessage(g_grid, SPM_GETMETRICS, 0, reinterpret_cast<LPARAM>(&m));
  g_view->verticalHeader()->setDefaultSectionSize(f->metrics->height() + 6);
  g_view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  g_view->verticalHeader()->setFixedWidth(m.labelWidth);
  g_view->horizontalHeader()->setFixedHeight(m.headerHeight);
  g_view->show();
  g_view->setCurrentIndex(model.index(10, 1));
  g_view->setFocus();
  QCoreApplication::processEvents();
}

// Lets the toolkit paint what was asked and show it on the backing store.
void Flush() { QCoreApplication::processEvents(); }

// Runs our queue: input made from toolkit events and posted messages.
void Pump() {
  MSG m;
  while (PeekMessage(&m, 0, 0, 0, PM_REMOVE)) {
    TranslateMessage(&m);
    DispatchMessage(&m);
  }
}

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

// One pair a iteration, the grid first on even iterations and the view first
// on odd ones; counters: each side's mean time and the ratios' spread.
void Paired(benchmark::State& state, const std::function<void(int)>& ours, const std::function<void(int)>& peer) {
  Setup();
  std::vector<double> ratios;
  double tOurs = 0, tPeer = 0;
  int i = 0;
  for (auto _ : state) {
    double a = 0, b = 0;
    for (int side = 0; side < 2; ++side) {
      bool mine = (side == 0) == (i % 2 == 0);
      auto t0 = std::chrono::steady_clock::now();
      if (mine)
        ours(i);
      else
        peer(i);
      double t = Seconds(std::chrono::steady_clock::now() - t0);
      (mine ? a : b) = t;
    }
    tOurs += a;
    tPeer += b;
    if (b > 0) ratios.push_back(a / b);
    ++i;
  }
  std::sort(ratios.begin(), ratios.end());
  double n = static_cast<double>(std::max(i, 1));
  state.counters["ours_us"] = tOurs / n * 1e6;
  state.counters["qt_us"] = tPeer / n * 1e6;
  if (!ratios.empty()) {
    state.counters["ratio_median"] = ratios[ratios.size() / 2];
    state.counters["ratio_min"] = ratios.front();
    state.counters["ratio_max"] = ratios.back();
  }
}

void BM_FullRepaint(benchmark::State& state) {
  Paired(
      state,
      [](int) {
        InvalidateRect(g_grid, nullptr, TRUE);
        UpdateWindow(g_grid);
        Flush();
      },
      [](int) {
        g_view->viewport()->update();
        g_view->horizontalHeader()->viewport()->update();
        g_view->verticalHeader()->viewport()->update();
        Flush();
      });
}
BENCHMARK(BM_FullRepaint)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// Down on even iterations, back up on odd ones.
void BM_ScrollPage(benchmark::State& state) {
  Paired(
      state,
      [](int i) {
        SendMessage(g_grid, WM_VSCROLL, i % 2 ? SB_PAGEUP : SB_PAGEDOWN, 0);
        UpdateWindow(g_grid);
        Flush();
      },
      [](int i) {
        QScrollBar* sb = g_view->verticalScrollBar();
        sb->triggerAction(i % 2 ? QAbstractSlider::SliderPageStepSub : QAbstractSlider::SliderPageStepAdd);
        Flush();
      });
}
BENCHMARK(BM_ScrollPage)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

void BM_ScrollRow(benchmark::State& state) {
  Paired(
      state,
      [](int i) {
        SendMessage(g_grid, WM_VSCROLL, i % 2 ? SB_LINEUP : SB_LINEDOWN, 0);
        UpdateWindow(g_grid);
        Flush();
      },
      [](int i) {
        QScrollBar* sb = g_view->verticalScrollBar();
        sb->triggerAction(i % 2 ? QAbstractSlider::SliderSingleStepSub : QAbstractSlider::SliderSingleStepAdd);
        Flush();
      });
}
BENCHMARK(BM_ScrollRow)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// An arrow key through each side's input path: the toolkit event, then for
// the grid our queue, the move and its paint.
void BM_ArrowKey(benchmark::State& state) {
  Paired(
      state,
      [](int i) {
        int key = i % 2 ? Qt::Key_Up : Qt::Key_Down;
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
        QApplication::sendEvent(WndGet(g_grid)->widget, &press);
        QApplication::sendEvent(WndGet(g_grid)->widget, &release);
        Pump();
        UpdateWindow(g_grid);
        Flush();
      },
      [](int i) {
        int key = i % 2 ? Qt::Key_Up : Qt::Key_Down;
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
        QApplication::sendEvent(g_view, &press);
        QApplication::sendEvent(g_view, &release);
        Flush();
      });
  if (HIWORD(SendMessage(g_grid, SPM_GETCURRENT, 0, 0)) != 1) state.SkipWithError("the grid did not move");
}
BENCHMARK(BM_ArrowKey)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// The heap a grid holds, made, painted and paged through over `rows` rows.
size_t GridHeap(uint16_t rows) {
  TestProvider p;
  p.rows = rows;
  p.Layout(kCols);
  size_t before = mallinfo2().uordblks;
  HWND g =
      CreateWindow("Spread", "", WS_POPUP | WS_VISIBLE | WS_VSCROLL | 0x517C, 0, 0, kWidth, kHeight, 0, 0, 0, nullptr);
  SendMessage(g, SPM_SETPROVIDER, 0, reinterpret_cast<LPARAM>(&p.block));
  SendMessage(g, SPM_SETLAYOUT, 0, reinterpret_cast<LPARAM>(&p.layout));
  UpdateWindow(g);
  for (int k = 0; k < 40; ++k) {
    SendMessage(g, WM_VSCROLL, SB_PAGEDOWN, 0);
    UpdateWindow(g);
  }
  Flush();
  size_t held = mallinfo2().uordblks - before;
  DestroyWindow(g);
  Pump();
  return held;
}

void BM_GridMemoryByRowCount(benchmark::State& state) {
  Setup();
  size_t small = 0, large = 0;
  for (auto _ : state) {
    small = GridHeap(100);
    large = GridHeap(32000);
  }
  state.counters["state_bytes"] = static_cast<double>(sizeof(SpreadState));
  state.counters["heap_100_rows_kb"] = static_cast<double>(small) / 1024.0;
  state.counters["heap_32000_rows_kb"] = static_cast<double>(large) / 1024.0;
}
BENCHMARK(BM_GridMemoryByRowCount)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
