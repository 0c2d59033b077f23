// Exporting a view of an open estimate.
#include "exchange/export_view.h"

#include <cstdio>
#include <memory>
#include <new>

#include "estimate/estimate_info.h"
#include "estimate/totals.h"
#include "exchange/export_file.h"
#include "exchange/export_sheet.h"
#include "exchange/export_totals.h"
#include "sheet/sheet_filters.h"
#include "store/est_derived.h"
#include "store/est_file.h"
#include "store/est_format.h"
#include "store/item_cache.h"
#include "store/table.h"

Code ExportSheetView(EstFileHandle* h, const Filter* f, const ExportRowSource* rows, const char* title,
                     const char* path, int format) {
  // On the heap because the struct holds a text buffer for up to 64 columns.
  std::unique_ptr<ExportSheet> s(new (std::nothrow) ExportSheet);
  if (!s) return kOutOfMemory;
  // Comes before the rows are built, since they are then read from the file and not through the
  // item cache.
  if (Code c = ItemCacheFlush(h); CodeIsFailure(c)) return c;
  // From here on no path may return early: `was` has to go back through EstDerivedEnd, after a
  // failure too.
  const uint16_t was = EstDerivedBegin(h);
  s->h = h;
  s->filter = f;
  // The 0 is a placeholder; SheetFilterRows puts in the number of the table it built, and
  // ExportTableRowRead gets it through `readCtx`.
  ExportTableRows table{h, 0};
  Code c = kDone;
  if (rows) {
    s->rowCount = rows->count;
    s->read = rows->read;
    s->readCtx = rows->ctx;
  } else {
    SheetFilters view;
    view.current = const_cast<Filter*>(f);
    c = SheetFilterRows(&view, h, &table.table);
    // The filter belongs to the caller, so `view` gives it up before it goes out of scope.
    view.current = nullptr;
    s->rowCount = CodeIsFailure(c) ? 0 : TableCount(h, table.table, kTypeItem);
    s->read = &ExportTableRowRead;
    s->readCtx = &table;
  }
  if (!CodeIsFailure(c)) {
    ExportTable t;
    ExportSheetTable(s.get(), title, &t);
    c = ExportFileWrite(path, format, t);
  }
  EstDerivedEnd(h, was);
  return c;
}

// Totals passed in stay the caller's. Totals computed here live in `own` and are released through
// TotalsFree once the file is written, because the table's cells point into them.
Code ExportTotalsView(EstFileHandle* h, const Totals* totals, const char* title, const char* path, int format) {
  std::unique_ptr<Totals> own;
  if (!totals) {
    own.reset(new (std::nothrow) Totals{});
    if (!own) return kOutOfMemory;
  }
  if (Code c = ItemCacheFlush(h); CodeIsFailure(c)) return c;
  const uint16_t was = EstDerivedBegin(h);
  Code c = kDone;
  if (!totals) {
    c = TotalsCompute(h, own.get());
    totals = own.get();
  }
  if (!CodeIsFailure(c)) {
    ExportTotals s;
    s.totals = totals;
    // Without estimate information the job size stays 0, which leaves the size and per-unit cells
    // empty.
    if (const uint8_t* info = EstimateInfoRead(h)) {
      char unit[64] = "";
      s.jobSize = EstimateInfoBuildingSize(info, unit, sizeof unit);
      std::snprintf(s.unit, sizeof s.unit, "%.4s", unit);
    }
    ExportTable t;
    ExportTotalsTable(&s, title, &t);
    c = ExportFileWrite(path, format, t);
  }
  if (own) TotalsFree(own.get());
  EstDerivedEnd(h, was);
  return c;
}
