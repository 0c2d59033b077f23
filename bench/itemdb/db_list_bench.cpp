// The Add Items form over a cost database of 100,000 items (10 divisions,
// 100 major and 1,000 minor sections, one minor section of 20,000 items, the
// others about 80 each), imported once from CSV as `tarvik-db import` does.
// Paired in one loop with its peer (paired_ratio.h: `ratio` is the median of
// the per-pair ratios product / peer, with `ratio_min` and `ratio_max`):
//
//   BM_OpenByCsi      the form opened By CSI until its four level boxes are
//                     loaded, filled and painted (the timer that ends the
//                     form fires once it is shown: at most a millisecond
//                     late); the peer opens a window of four QListWidgets and
//                     fills them with the same rows (the divisions, the first
//                     division's majors, the first major's minors, the first
//                     minor's items), each read by one prepared query from
//                     plain indexed SQLite tables, until painted; the window
//                     also holds the form's other controls.
//   BM_ChooseBigSection  in the open form, the 20,000-item section chosen in
//                     the third box until the last box is filled and
//                     painted; the peer reads the same items by one prepared
//                     query into a QListWidget and paints it.
//
// `bytes_per_entry` and `peer_bytes_per_entry`: the heap (malloc's bytes in
// use) the 20,000 shown items take beyond the section shown before, on each
// side. Offscreen unless a platform is named.
// Run: build/bench/bench/itemdb/db_list_bench
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sqlite3.h>
#include <unistd.h>

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <QWidget>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "itemdb/db_import.h"
#include "itemdb/db_list_dialog.h"
#include "itemdb/db_tool_open.h"
#include "itemdb/item_db_open.h"
#include "itemdb/item_db_schema.h"
#include "platform/os/core_init.h"
#include "platform/ui/dialog.h"
#include "platform/ui/listbox.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/window.h"
#include "support/paired_ratio.h"

namespace {

constexpr int kDivisions = 10, kMajorsPer = 10, kMinorsPer = 10;
constexpr int kMinors = kDivisions * kMajorsPer * kMinorsPer;
constexpr int kItems = 100000, kBigItems = 20000;
// The big section: the second minor section of the sixth division's first major.
constexpr int kBigDivision = 5, kBigMinorPos = 1;

int MinorCode(int m) { return 100000 + m; }
int MajorCode(int j) { return 1000 + j; }
int BigMinor() { return kBigDivision * kMajorsPer * kMinorsPer + kBigMinorPos; }

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "db_list_bench: %s failed\n", what);
  std::_Exit(1);
}

struct Data {
  std::string dir, db, peer;
  sqlite3* peerDb = nullptr;
  sqlite3_stmt* headings = nullptr;  // level, parent -> code, name in code order
  sqlite3_stmt* items = nullptr;     // minor -> description in code order
};

void WriteFile(const std::string& path, const std::string& text) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f || std::fwrite(text.data(), 1, text.size(), f) != text.size() || std::fclose(f) != 0) Fail("writing");
}

// Items of minor section m: the big one 20,000, the others share the rest.
int ItemsIn(int m) {
  if (m == BigMinor()) return kBigItems;
  int others = kItems - kBigItems, slot = m < BigMinor() ? m : m - 1;
  return others / (kMinors - 1) + (slot < others % (kMinors - 1) ? 1 : 0);
}

void Exec(sqlite3* db, const char* sql) {
  if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) Fail(sql);
}

void PeerMake(Data& d) {
  unlink(d.peer.c_str());
  if (sqlite3_open(d.peer.c_str(), &d.peerDb) != SQLITE_OK) Fail("peer open");
  Exec(d.peerDb,
       "CREATE TABLE heading(level INTEGER, parent INTEGER, code INTEGER, name TEXT);"
       "CREATE INDEX heading_by_parent ON heading(level, parent, code);"
       "CREATE TABLE item(minor INTEGER, code TEXT, description TEXT, labor REAL, material REAL, equipment REAL,"
       " subcontract REAL, other REAL);"
       "CREATE INDEX item_by_minor ON item(minor, code);"
       "BEGIN");
  sqlite3_stmt* h = nullptr;
  sqlite3_stmt* it = nullptr;
  sqlite3_prepare_v2(d.peerDb, "INSERT INTO heading VALUES(?,?,?,?)", -1, &h, nullptr);
  sqlite3_prepare_v2(d.peerDb, "INSERT INTO item VALUES(?,?,?,?,?,0,0,0)", -1, &it, nullptr);
  auto heading = [&](int level, int parent, int code, const std::string& name) {
    sqlite3_bind_int(h, 1, level);
    sqlite3_bind_int(h, 2, parent);
    sqlite3_bind_int(h, 3, code);
    sqlite3_bind_text(h, 4, name.c_str(), -1, SQLITE_TRANSIENT);
    if (sqlite3_step(h) != SQLITE_DONE) Fail("peer heading");
    sqlite3_reset(h);
  };
  for (int dv = 0; dv < kDivisions; ++dv) {
    heading(0, 0, dv + 1, "Division " + std::to_string(dv + 1));
    for (int j = 0; j < kMajorsPer; ++j) {
      int major = dv * kMajorsPer + j;
      heading(1, dv + 1, MajorCode(major), "Major section " + std::to_string(major));
      for (int k = 0; k < kMinorsPer; ++k) {
        int m = major * kMinorsPer + k;
        heading(2, MajorCode(major), MinorCode(m), "Minor section " + std::to_string(m));
      }
    }
  }
  char code[16], text[96];
  for (int m = 0; m < kMinors; ++m)
    for (int i = 0, n = ItemsIn(m); i < n; ++i) {
      std::snprintf(code, sizeof code, "%05d", i);
      std::snprintf(text, sizeof text, "Item %d of section %d, formed and placed", i, m);
      sqlite3_bind_int(it, 1, MinorCode(m));
      sqlite3_bind_text(it, 2, code, -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(it, 3, text, -1, SQLITE_TRANSIENT);
      sqlite3_bind_double(it, 4, 0.25);
      sqlite3_bind_double(it, 5, 12.5);
      if (sqlite3_step(it) != SQLITE_DONE) Fail("peer item");
      sqlite3_reset(it);
    }
  sqlite3_finalize(h);
  sqlite3_finalize(it);
  Exec(d.peerDb, "COMMIT");
  sqlite3_prepare_v2(d.peerDb, "SELECT code, name FROM heading WHERE level = ? AND parent = ? ORDER BY code", -1,
                     &d.headings, nullptr);
  sqlite3_prepare_v2(d.peerDb, "SELECT description FROM item WHERE minor = ? ORDER BY code", -1, &d.items, nullptr);
}

void ProductMake(Data& d) {
  std::string t = "code,name\n";
  for (int dv = 0; dv < kDivisions; ++dv) t += std::to_string(dv + 1) + ",Division " + std::to_string(dv + 1) + "\n";
  WriteFile(d.dir + "/divisions.csv", t);
  t = "code,division,name\n";
  for (int j = 0; j < kDivisions * kMajorsPer; ++j)
    t += std::to_string(MajorCode(j)) + "," + std::to_string(j / kMajorsPer + 1) + ",Major section " +
         std::to_string(j) + "\n";
  WriteFile(d.dir + "/major_sections.csv", t);
  t = "code,major,name\n";
  for (int m = 0; m < kMinors; ++m)
    t += std::to_string(MinorCode(m)) + "," + std::to_string(MajorCode(m / kMinorsPer)) + ",Minor section " +
         std::to_string(m) + "\n";
  WriteFile(d.dir + "/minor_sections.csv", t);
  t = "minor,code,description,takeoff_unit,formula,labor_mix,labor_prod,labor_rate,mat_unit,mat_conv,mat_price,"
      "mat_waste,subcon_price,equip_mix,equip_prod,equip_rate,other_price,price_code,price_time,spare,unused_unit,"
      "by_name,class,job_cost\n";
  char line[256];
  for (int m = 0; m < kMinors; ++m)
    for (int i = 0, n = ItemsIn(m); i < n; ++i) {
      std::snprintf(line, sizeof line,
                    "%d,%05d,\"Item %d of section %d, formed and placed\",sqft,,Laborer,0.25,40,sqft,1,12.5,5,,,,,,,,"
                    ",,,,\n",
                    MinorCode(m), i, i, m);
      t += line;
    }
  WriteFile(d.dir + "/items.csv", t);
  if (ItemDbCreate(d.db.c_str()) != kDone) Fail("create");
  std::string why;
  if (ItemDbToolOpen(d.db.c_str(), true, &why) != kDone) Fail("tool open");
  DbImportSource source;
  DbImportResult result;
  if (DbImportSourceRead(d.dir.c_str(), &source, &result) != kDone) Fail("import source");
  if (DbImport(source, true, &result) != kDone) {
    std::fprintf(stderr, "%s:%d: %s\n", result.file.c_str(), result.line, result.reason.c_str());
    Fail("import");
  }
  ItemDbToolClose();
  if (ItemDbOpen(d.db.c_str(), kItemDbShared) != kDone) Fail("open");
}

Data& TheData() {
  static Data d = [] {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    CoreInit();
    UiStart();
    Data x;
    std::string tmpl = std::filesystem::temp_directory_path().string() + "/tarvik-list-bench-XXXXXX";
    if (!mkdtemp(tmpl.data())) Fail("mkdtemp");
    x.dir = tmpl;
    x.db = x.dir + "/DBASE";
    x.peer = x.dir + "/peer.db";
    ProductMake(x);
    PeerMake(x);
    // The folder goes at exit; its name is kept apart from the data, which
    // is destroyed first.
    static char folder[512];
    std::snprintf(folder, sizeof folder, "%s", x.dir.c_str());
    std::atexit([] {
      std::string cmd = std::string("rm -rf '") + folder + "'";
      if (std::system(cmd.c_str()) != 0) std::fprintf(stderr, "db_list_bench: cleanup failed\n");
    });
    return x;
  }();
  return d;
}

double Now() {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
size_t HeapInUse() { return mallinfo2().uordblks; }

// ---- The product: the real form, ended from a timer once it shows
// ----------------------------------------------------

std::function<void(HWND)> g_shown;

void Tick(HWND, UINT, UINT, DWORD) {
  HWND dlg = FindWindow(nullptr, "Tarvik - Add Items");
  if (!dlg || !IsWindowVisible(dlg) || !g_shown) return;
  auto f = std::move(g_shown);
  g_shown = nullptr;
  f(dlg);
  SendMessage(dlg, WM_COMMAND, IDCANCEL, MAKELPARAM(GetDlgItem(dlg, IDCANCEL), BN_CLICKED));
}

HWND Owner() {
  static HWND owner = [] {
    HWND w = CreateWindow("STATIC", "owner", WS_POPUP | WS_VISIBLE, 0, 0, 60, 60, 0, 0, 0, nullptr);
    SetTimer(w, 7, 1, &Tick);
    return w;
  }();
  return owner;
}

// Runs the form from `block`; `shown` runs in it once it shows.
void FormRun(AddItemsBlock* block, std::function<void(HWND)> shown) {
  g_shown = std::move(shown);
  AddItemsBatch batch;
  (void)DbListAddRun(Owner(), block, nullptr, &batch);
}

AddItemsBlock FreshBlock() {
  AddItemsBlock b{};
  b.flags = kDbListFlagName;
  return b;
}

// ---- The peer: QListWidgets over prepared queries
// ---------------------------------------------------------------------

void PeerFill(QListWidget* list, sqlite3_stmt* st) {
  list->clear();
  while (sqlite3_step(st) == SQLITE_ROW) {
    int n = sqlite3_column_count(st);
    const char* text = reinterpret_cast<const char*>(sqlite3_column_text(st, n - 1));
    auto* item = new QListWidgetItem(QString::fromLatin1(text ? text : ""));
    if (n > 1) item->setData(Qt::UserRole, sqlite3_column_int(st, 0));
    list->addItem(item);
  }
  sqlite3_reset(st);
}

void PeerHeadings(QListWidget* list, int level, int parent) {
  Data& d = TheData();
  sqlite3_bind_int(d.headings, 1, level);
  sqlite3_bind_int(d.headings, 2, parent);
  PeerFill(list, d.headings);
}

void PeerItems(QListWidget* list, int minor) {
  Data& d = TheData();
  sqlite3_bind_int(d.items, 1, minor);
  PeerFill(list, d.items);
}

// The same controls as the form: five radio buttons, the four level boxes
// and the takeoff list, five buttons, the eight labels and the seven
// breakdown combos (hidden without an estimate, as in the form).
struct PeerForm {
  QWidget window;
  QListWidget* levels[4];
  PeerForm() {
    auto* all = new QVBoxLayout(&window);
    auto* modes = new QHBoxLayout;
    for (const char* t : {"By &CSI", "By &Name", "By &Assembly", "&English", "&Metric"})
      modes->addWidget(new QRadioButton(t));
    all->addLayout(modes);
    auto* upper = new QHBoxLayout;
    for (int l = 0; l < 3; ++l) upper->addWidget(levels[l] = new QListWidget);
    all->addLayout(upper);
    all->addWidget(levels[3] = new QListWidget);
    for (QListWidget* l : levels) l->setUniformItemSizes(true);
    auto* buttons = new QHBoxLayout;
    for (const char* t : {"&Add", "&Remove", "Wbs...", "Done", "Cancel"}) buttons->addWidget(new QPushButton(t));
    all->addLayout(buttons);
    all->addWidget(new QLabel("Takeoff List"));
    all->addWidget(new QListWidget);
    for (int k = 0; k < 7; ++k) {
      auto* label = new QLabel;
      auto* combo = new QComboBox;
      combo->setEditable(true);
      all->addWidget(label);
      all->addWidget(combo);
      label->hide();
      combo->hide();
    }
    window.setGeometry(100, 100, 640, 420);
  }
  int Code(int level, int row) { return levels[level]->item(row)->data(Qt::UserRole).toInt(); }
};

void PeerOpen() {
  PeerForm f;
  PeerHeadings(f.levels[0], 0, 0);
  PeerHeadings(f.levels[1], 1, f.Code(0, 0));
  PeerHeadings(f.levels[2], 2, f.Code(1, 0));
  PeerItems(f.levels[3], f.Code(2, 0));
  f.window.show();
  QCoreApplication::processEvents();
}

// ---- Benchmarks
// -------------------------------------------------------------------------------------------------------

void BM_OpenByCsi(benchmark::State& state) {
  TheData();
  Owner();
  PairedRatio pairs;
  int shown = 0;
  bool peerFirst = true;  // swapped before each pair: the product runs first in the first
  for (auto _ : state) {
    double product = 0, peer = 0;
    auto ours = [&] {
      AddItemsBlock block = FreshBlock();
      double t0 = Now();
      FormRun(&block, [&](HWND dlg) {
        QCoreApplication::processEvents();
        product = Now() - t0;
        shown = static_cast<int>(SendDlgItemMessage(dlg, kDbListLevelFirst + 3, LB_GETCOUNT, 0, 0));
      });
    };
    auto theirs = [&] { peer = PairedRatio::Time(PeerOpen); };
    if (peerFirst = !peerFirst; peerFirst) {
      theirs();
      ours();
    } else {
      ours();
      theirs();
    }
    pairs.Add(product, peer);
    state.SetIterationTime(product / 1000);
  }
  if (shown != ItemsIn(0)) state.SkipWithError("the first section's items are not shown");
  pairs.Report(state);
}
BENCHMARK(BM_OpenByCsi)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3.0);

void BM_ChooseBigSection(benchmark::State& state) {
  Data& d = TheData();
  Owner();
  PairedRatio pairs;
  QListWidget peerList;
  peerList.setUniformItemSizes(true);
  peerList.setGeometry(100, 100, 640, 240);
  peerList.show();
  int shown = 0;
  double ourBytes = 0, peerBytes = 0;
  bool peerFirst = true;
  for (auto _ : state) {
    double product = 0, peer = 0;
    auto ours = [&] {
      AddItemsBlock block = FreshBlock();
      block.modes[kDbListModeCsi].sel[0] = kBigDivision;
      FormRun(&block, [&](HWND dlg) {
        HWND minors = GetDlgItem(dlg, kDbListLevelFirst + 2);
        size_t before = HeapInUse();
        double t0 = Now();
        SendMessage(minors, LB_SETCURSEL, kBigMinorPos, 0);
        SendMessage(dlg, WM_COMMAND, kDbListLevelFirst + 2, MAKELPARAM(minors, LBN_SELCHANGE));
        QCoreApplication::processEvents();
        product = Now() - t0;
        if (ourBytes == 0) ourBytes = static_cast<double>(HeapInUse() - before) / kBigItems;
        shown = static_cast<int>(SendDlgItemMessage(dlg, kDbListLevelFirst + 3, LB_GETCOUNT, 0, 0));
      });
    };
    auto theirs = [&] {
      PeerItems(&peerList, MinorCode(0));  // the section shown before, as in the form
      QCoreApplication::processEvents();
      size_t before = HeapInUse();
      peer = PairedRatio::Time([&] {
        PeerItems(&peerList, MinorCode(BigMinor()));
        QCoreApplication::processEvents();
      });
      if (peerBytes == 0) peerBytes = static_cast<double>(HeapInUse() - before) / kBigItems;
    };
    if (peerFirst = !peerFirst; peerFirst) {
      theirs();
      ours();
    } else {
      ours();
      theirs();
    }
    pairs.Add(product, peer);
    state.SetIterationTime(product / 1000);
  }
  if (shown != kBigItems || peerList.count() != kBigItems) state.SkipWithError("the big section is not shown whole");
  (void)d;
  pairs.Report(state);
  state.counters["bytes_per_entry"] = ourBytes;
  state.counters["peer_bytes_per_entry"] = peerBytes;
}
BENCHMARK(BM_ChooseBigSection)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(5.0);

}  // namespace
