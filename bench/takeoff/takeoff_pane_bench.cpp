// The takeoff pane and the status bar in the real main window (offscreen
// unless a platform is named), on the sample database and a new estimate.
//
// Typing: one character posted to a variable box of "Room Wall Area" (four
// variables) until the result box shows the new result, against
// FormulaCheckAndEvaluate alone on the same formula and values. Besides the
// paired ratio, added_ms and added_p99_ms give what the pane adds to the
// evaluation (median and 99th percentile of product - peer).
//
// Moving: one Down (or Up at the end) key posted to the grid of the Item
// Takeoff view over 15,872 items until it is handled (the pane set up for the
// new row, the status bar's panes written), with the status bar shown
// against hidden; added_ms and added_p99_ms are what the bar adds to a move.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "estimate/item.h"
#include "formula/formula_eval.h"
#include "formula/formula_view.h"
#include "itemdb/formula_records.h"
#include "itemdb/item_db_open.h"
#include "platform/os/core_init.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_box.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/win_keys.h"
#include "sheet/spread.h"
#include "shell/command_dispatch.h"
#include "shell/main_window.h"
#include "shell/settings.h"
#include "shell/show_message.h"
#include "shell/startup.h"
#include "shell/view_providers.h"
#include "shell/view_show.h"
#include "store/record.h"
#include "support/paired_ratio.h"
#include "takeoff/takeoff_pane.h"

namespace {

constexpr int32_t kRoomWallArea = 5;
constexpr int kMoveItems = 15872;

// Every queued message handled (a bounded number: a loop that keeps posting
// would show as a slow figure, not a hang).
void Drain() {
  MSG m;
  for (int i = 0; i < 10000 && PeekMessage(&m, 0, 0, 0, PM_REMOVE); ++i) {
    if (m.message == WM_QUIT) break;
    if (Shell* s = ShellGet(); s->pane && TakeoffPaneKeyFilter(s->pane, &m)) continue;
    TranslateMessage(&m);
    DispatchMessage(&m);
  }
}

EstItem Item(int i) {
  EstItem item;
  std::memset(&item, 0, sizeof item);
  item.size = kItemRecordSize;
  item.recordType = kItemRecordType;
  item.recordClass = kItemRecordClass;
  item.minorSection = 9250;
  std::snprintf(item.description, sizeof item.description, "Wall %05d", i);
  UnitFieldSetFromName(&item.takeoffUnit, kUnitHowOwn, "sqft");
  item.formulaCode = kRoomWallArea;
  return item;
}

// The program started once, with an estimate of `items` items in view 2.
void Start(int items) {
  static int started = -1;
  if (started == items) return;
  if (started >= 0) {
    MainShutdown();
    DestroyWindow(ShellGet()->main);
    Drain();
  }
  started = items;
  if (!getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  static std::string home = [] {
    std::string d = (std::filesystem::temp_directory_path() / "tarvik-takeoff-bench-XXXXXX").string();
    if (!mkdtemp(d.data())) abort();
    return d;
  }();
  setenv("TARVIK_HOME", home.c_str(), 1);
  setenv("TARVIK_SAMPLE_DIR", TARVIK_BENCH_SAMPLE_DIR, 1);
  CoreInit();
  ShellReset();
  SettingsDefaults(SettingsCurrent());
  UiStart();
  g_hookShellMessageBox.Set([](void*, HWND, const char*, const char*, UINT) { return static_cast<int>(IDCANCEL); });
  g_hookMessageBeep.Set([](void*, UINT) {});
  CommandLine cl{};
  cl.noSplash = true;
  if (StartupRun(cl) != -1) abort();
  Drain();
  // In this optimized build the database is found closed once startup ends
  // (not so in the test build); it is opened again here.
  if (!ItemDbIsOpen() && ItemDbStartupOpen() != kDone) abort();
  if (DispatchCommand(ShellGet()->main, kCmdFileNew, 0, 0) != kDone) abort();
  std::vector<EstItem> all;
  for (int i = 0; i < items; ++i) all.push_back(Item(i));
  int32_t first = 0;
  if (RecordsAppend(ShellGet()->doc.handle, 0, kItemRecordType, items, all.data(), sizeof(EstItem), &first) != kDone)
    abort();
  if (ViewSheetRowsRebuild() != kDone) abort();
  ViewRefill();
  Drain();
  // The first item's row: below the "(No Assembly)" heading.
  SendMessage(ShellGet()->pane, kPaneRefresh, 0, 2);
  Drain();
}

HWND PaneItem(int id) { return GetDlgItem(ShellGet()->pane, id); }

double Percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())))];
}

void Added(benchmark::State& state, const std::vector<double>& added) {
  state.counters["added_ms"] = Percentile(added, 0.5);
  state.counters["added_p99_ms"] = Percentile(added, 0.99);
}

void BM_TypeIntoAVariableBox(benchmark::State& state) {
  Start(1);
  HWND box = PaneItem(kPaneVarFirst);
  HWND result = PaneItem(kPaneResult);
  if (!IsWindowEnabled(box)) {
    state.SkipWithError("the formula did not load");
    return;
  }
  // Width 9, Height 8, Openings 0: only Length changes.
  SetDlgItemText(ShellGet()->pane, kPaneVarFirst + 1, "9");
  SetDlgItemText(ShellGet()->pane, kPaneVarFirst + 2, "8");
  Drain();
  FormulaRecord record;
  if (FormulaDbRead(kRoomWallArea, &record) != kDone) abort();
  FormulaView v = FormulaViewOfRecord(&record);
  double block[kFormulaEvalSlots] = {0, 0, 9, 8, 0, 0, 0};
  PairedRatio pairs;
  std::vector<double> added;
  int n = 0;
  char before[64], after[64];
  for (auto _ : state) {
    char digit = static_cast<char>('1' + n++ % 9);
    double ms = 0;
    double a = 0, b = 0;
    auto product = [&] {
      GetWindowText(result, before, sizeof before);
      SendMessage(box, EM_SETSEL, 0, -1);
      PostMessage(box, WM_CHAR, static_cast<unsigned char>(digit), 1);
      Drain();
      UpdateWindow(result);
      GetWindowText(result, after, sizeof after);
    };
    auto peer = [&] {
      block[1] = digit - '0';
      if (FormulaCheckAndEvaluate(v, block) != kDone) abort();
      benchmark::DoNotOptimize(block[0]);
    };
    if (n % 2) {
      a = PairedRatio::Time(product);
      b = PairedRatio::Time(peer);
    } else {
      b = PairedRatio::Time(peer);
      a = PairedRatio::Time(product);
    }
    pairs.Add(a, b);
    added.push_back(a - b);
    ms = a;
    state.SetIterationTime(ms / 1000);
  }
  if (std::strcmp(before, after) == 0 && n > 1) state.SkipWithError("the result did not change");
  pairs.Report(state);
  Added(state, added);
}
BENCHMARK(BM_TypeIntoAVariableBox)->UseManualTime()->Iterations(2000)->Unit(benchmark::kMillisecond);

void BM_ArrowMoveWithTheStatusBar(benchmark::State& state) {
  Start(kMoveItems);
  Shell* s = ShellGet();
  HWND grid = s->grid;
  int rows = static_cast<int>(SendMessage(grid, SPM_GETROWCOUNT, 0, 0));
  if (rows < kMoveItems) {
    state.SkipWithError("the items are not all shown");
    return;
  }
  int direction = 1;
  auto move = [&] {
    int row = static_cast<int16_t>(LOWORD(static_cast<uintptr_t>(SendMessage(grid, SPM_GETCURRENT, 0, 0))));
    if (row >= rows - 1) direction = -1;
    if (row <= 1) direction = 1;
    PostMessage(grid, WM_KEYDOWN, direction > 0 ? VK_DOWN : VK_UP, 1);
    Drain();
  };
  auto barShown = [&](bool on) {
    if ((s->statusBar != 0) != on) DispatchCommand(s->main, kCmdStatusBar, 0, 0);
    Drain();
  };
  PairedRatio pairs;
  std::vector<double> added;
  int n = 0;
  for (auto _ : state) {
    double withBar = 0, without = 0;
    if (n++ % 2) {
      barShown(true);
      withBar = PairedRatio::Time(move);
      barShown(false);
      without = PairedRatio::Time(move);
    } else {
      barShown(false);
      without = PairedRatio::Time(move);
      barShown(true);
      withBar = PairedRatio::Time(move);
    }
    pairs.Add(withBar, without);
    added.push_back(withBar - without);
    state.SetIterationTime(withBar / 1000);
  }
  barShown(true);
  pairs.Report(state);
  Added(state, added);
  state.counters["rows"] = rows;
}
BENCHMARK(BM_ArrowMoveWithTheStatusBar)->UseManualTime()->Iterations(1000)->Unit(benchmark::kMillisecond);

}  // namespace
