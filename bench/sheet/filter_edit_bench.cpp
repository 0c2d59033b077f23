// OK in the Edit Filter dialog on a full estimate (15,872 items): the edited
// sort section written back (three keys, Show Totals), the filter saved to
// Tarvik.cfg and applied to the sheet, whose sort table is built again, and
// the re-sorted sheet painted in a 1600 x 1000 grid (offscreen unless a
// platform is named). Its peer is the sorted view's own build of the same
// table (SortTableFor), paired in one loop with the order swapped every
// other pair; the goal is that the dialog's part and the paint add under 10%.
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "estimate/estimate_init.h"
#include "estimate/item.h"
#include "estimate/item_fields.h"
#include "estimate/sort_definition.h"
#include "estimate/sort_table.h"
#include "platform/os/core_init.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/window.h"
#include "sheet/filter.h"
#include "sheet/filter_cfg.h"
#include "sheet/filter_edit.h"
#include "sheet/sheet_content.h"
#include "sheet/sheet_filters.h"
#include "sheet/spread.h"
#include "store/est_file.h"
#include "store/record.h"
#include "store/table.h"
#include "support/paired_ratio.h"

namespace {

constexpr int kItems = 15872;
constexpr int16_t kEdited = 21;

// A name in the system's temporary folder.
std::string TempPath(const char* name) {
  return (std::filesystem::temp_directory_path() / (name + std::to_string(getpid()))).string();
}

EstFileHandle* g_h = nullptr;
std::string g_path;
SheetFilters g_filters;
SheetContent g_sheet;
SpreadLayout g_layout{};
HWND g_grid = 0;
SpreadCell g_cell;
SpreadRow g_row;

// 15,872 items over 300 minor sections with random item codes and descriptions.
void EstimateMake() {
  StoreOpenSlotsSet(0);
  SortHooksInstall();
  g_path = TempPath("tarvik-bench-filter-edit-") + ".est";
  unlink(g_path.c_str());
  if (EstFileOpen(g_path.c_str(), 0, OF_CREATE | OF_READWRITE, &g_h) != kDone || EstimateInitialize(g_h) != kDone)
    std::abort();
  std::mt19937 rng(7);
  std::vector<EstItem> items(kItems);
  for (EstItem& it : items) {
    std::memset(&it, 0, sizeof it);
    ItemClearSums(&it, kItemRecordType);
    it.minorSection = 1000 + static_cast<int32_t>(rng() % 300) * 10;
    std::snprintf(it.itemCode, sizeof it.itemCode, "%04u", static_cast<unsigned>(rng() % 10000));
    std::snprintf(it.description, sizeof it.description, "Item %u", static_cast<unsigned>(rng() % 5000));
    ItemSetField(&it, kOffLaborRate, 30);
    ItemSetField(&it, kOffLaborProd, 0.01 * static_cast<double>(rng() % 100));
    ItemSetField(&it, kOffQuantity, 1 + static_cast<double>(rng() % 100));
    it.flags = 0;
  }
  int32_t at = 0;
  if (RecordsAppend(g_h, 0, kTypeItem, kItems, items.data(), sizeof(EstItem), &at) != kDone) std::abort();
  std::atexit([] {
    (void)SheetFiltersShutdown(&g_filters);
    (void)EstFileClose(g_h, false);
    unlink(g_path.c_str());
  });
}

uint16_t Rows(SpreadProvider*) {
  int32_t n = SheetRowCount(&g_sheet);
  return static_cast<uint16_t>(n < 0 ? 0 : n > 32767 ? 32767 : n);
}
const SpreadCell* Cell(SpreadProvider*, uint16_t row, uint16_t column) {
  const char* text = SheetCellText(&g_sheet, row, column);
  g_cell = SpreadCell{text, static_cast<uint16_t>(std::strlen(text)), 0, 0, 0, 0};
  return &g_cell;
}
const SpreadRow* Row(SpreadProvider*, uint16_t row) {
  g_row = SpreadRow{SheetRowRecord(&g_sheet, row), kItemRecordSize, {0, 0, 0, 0}};
  return &g_row;
}
void Install(void*, Filter* f) {
  g_layout = SpreadLayout{static_cast<uint16_t>(f->header->columnCount), static_cast<uint16_t>(f->header->columnCount),
                          static_cast<uint16_t>(f->header->fixedColumns), reinterpret_cast<SpreadColumn*>(f->columns),
                          f->labels};
  SendMessage(g_grid, SPM_SETLAYOUT, 0, reinterpret_cast<LPARAM>(&g_layout));
}

void Setup() {
  if (g_grid) return;
  if (!getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  std::string home = TempPath("tarvik-bench-filter-edit-home-");
  mkdir(home.c_str(), 0700);
  setenv("TARVIK_HOME", home.c_str(), 1);
  CoreInit();
  UiStart();
  SpreadRegister(0);
  EstimateMake();
  g_grid = CreateWindow("Spread", "", WS_POPUP | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL | 0x517C, 0, 0, 1600, 1000, 0, 0,
                        0, nullptr);
  g_sheet.h = g_h;
  g_sheet.filters = &g_filters;
  SpreadProvider p{};
  p.GetRowCount = &Rows;
  p.GetCell = &Cell;
  p.GetRow = &Row;
  SendMessage(g_grid, SPM_SETPROVIDER, 0, reinterpret_cast<LPARAM>(&p));
  SheetLayoutSink sink{&Install, nullptr};
  if (SheetFilterApply(&g_filters, 1, nullptr, g_h, &sink) != kDone) std::abort();
  UpdateWindow(g_grid);
  QCoreApplication::processEvents();
}

// The edited filter: built-in 1 prepared, its keys and Show Totals chosen.
SortKey g_keys[3];
Filter* EditedCopy() {
  Filter* base = nullptr;
  Filter* copy = nullptr;
  if (FilterLoadResource(1, &base) != kDone || FilterPrepareEdit(base, &copy) != kDone) std::abort();
  FilterRelease(base);
  copy->header->number = kEdited;
  const Filter* cat = FilterCatalogueAcquire();
  SortEdit e = SortEditFrom(copy);
  SortEditKeySet(&e, 0, cat, 0);   // CSI Minor Section Code
  SortEditKeySet(&e, 1, cat, 44);  // Database Item Code
  SortEditKeySet(&e, 2, cat, 1);   // Item Description
  e.flags |= kSortTotals;
  std::memcpy(g_keys, e.keys, sizeof g_keys);
  SortEditStore(e, copy);
  FilterCatalogueRelease();
  return copy;
}

void DropSorted() {
  if (SortTablesDropStale(g_h, kTypeItem) != kDone) std::abort();
  for (int16_t t = kTableSortFirst; t <= 127; ++t)
    if (SortTableDrop(g_h, t, kTypeItem) != kDone) std::abort();
}

// OK: saved, applied (the sort table built), the sheet painted.
double Product() {
  Filter* copy = EditedCopy();
  DropSorted();
  return PairedRatio::Time([&] {
    int16_t n = kEdited;
    if (FilterSave(&n, copy) != kDone) std::abort();
    SheetLayoutSink sink{&Install, nullptr};
    if (SheetFilterApply(&g_filters, kEdited, copy, g_h, &sink) != kDone) std::abort();
    SendMessage(g_grid, SPM_REFRESHROWS, 0, 0);
    InvalidateRect(g_grid, nullptr, TRUE);
    UpdateWindow(g_grid);
    QCoreApplication::processEvents();
  });
}

double Peer() {
  DropSorted();
  return PairedRatio::Time([] {
    int16_t table = 0;
    if (SortTableFor(g_h, kTypeItem, 3, g_keys, kSortTotals, &table) != kDone) std::abort();
  });
}

void BM_EditFilterOk(benchmark::State& state) {
  Setup();
  (void)EditedCopy();  // the keys
  PairedRatio pairs;
  int i = 0;
  for (auto _ : state) {
    double a = 0, b = 0;
    if (i++ % 2 == 0) {
      a = Product();
      b = Peer();
    } else {
      b = Peer();
      a = Product();
    }
    pairs.Add(a, b);
    state.SetIterationTime(a / 1000);
  }
  pairs.Report(state);
}
BENCHMARK(BM_EditFilterOk)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(24);

}  // namespace
