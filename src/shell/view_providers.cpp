/*
 * Supplies the grid with its rows, cells, edits and clipboard operations for whichever view is
 * shown. ViewProvidersInstall chooses between two sets of callbacks: the Totals Page, whose cells
 * are formatted from the computed totals, and the sheet, which reads the estimate through the
 * current filter. The callbacks share file-level state: g_doc for the estimate, g_sheet for the
 * sheet's content and g_filters for its filters. Changes that affect the totals are reported by
 * posting kMainSubtotals to the main window. The ViewSheet functions give the rest of the shell
 * access to the same state.
 */
#include "shell/view_providers.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "estimate/estimate_file.h"
#include "estimate/estimate_info.h"
#include "estimate/item.h"
#include "estimate/totals.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/global_memory.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/window.h"
#include "sheet/number_format.h"
#include "sheet/sheet_clip.h"
#include "sheet/sheet_content.h"
#include "sheet/sheet_edit.h"
#include "sheet/sheet_filters.h"
#include "shell/main_window.h"
#include "shell/sheet_commands.h"
#include "shell/show_message.h"
#include "store/est_file.h"
#include "store/item_cache.h"
#include "store/record.h"
#include "store/store_hooks.h"
#include "store/table.h"

namespace {

// The estimate the providers read; the doc lives as long as the shell.
const EstimateDoc* g_doc = nullptr;
// Text and cell are shared by the callbacks, so a returned cell holds only until the next cell is
// asked for.
char g_text[256];
SpreadCell g_cell;

EstFileHandle* Handle() { return g_doc ? g_doc->handle : nullptr; }

const SpreadCell* Cell(const char* text, uint16_t align) {
  snprintf(g_text, sizeof g_text, "%s", text);
  g_cell = SpreadCell{g_text, static_cast<uint16_t>(strlen(g_text)), 0, align, SPF_ALIGN, 0};
  return &g_cell;
}

// ---- The Totals Page ----------------------------------------------------------------------------------------------

SpreadColumn g_totalsColumns[4] = {{80, 0, 0, 0}, {112, 0, 0, 8}, {240, 0, SPC_LEFT | SPC_TEXT, 22}, {96, 0, 0, 31}};
// The labels form one block, and the last number of each column above is the offset of its label:
// "Percent" and its terminator take 8 bytes, "Dollar Amount" 14 more, giving 22, and "Category" 9
// more, giving 31.
char g_totalsLabels[] = "Percent\0Dollar Amount\0Category\0Hours";
SpreadLayout g_totalsLayout{4, 4, 0, g_totalsColumns, g_totalsLabels};

uint16_t TotalsRowCount(SpreadProvider*) {
  EstFileHandle* h = Handle();
  Totals* t = TotalsCurrent();
  if (!h || !t) return 0;
  // The count also does the computing: cached items are flushed first so that the totals include
  // them, and the cells then read the result. A code from kFirstMessage upwards from either step
  // gives an empty page.
  if (ItemCacheFlush(h) >= kFirstMessage || TotalsCompute(h, t) >= kFirstMessage) return 0;
  return static_cast<uint16_t>(t->rowCount);
}

const SpreadCell* TotalsGetCell(SpreadProvider*, uint16_t row, uint16_t column) {
  char text[128];
  TotalsCellText(row, column, text, sizeof text);
  return Cell(text, column == 2 ? SPC_LEFT : 0);
}

// The grid paints a row only when its provider hands it the row's data; the
// cells here are made from the estimate, so every counted row has some.
const SpreadRow* AnyRow(SpreadProvider*, uint16_t row) {
  // Static, because the grid receives a pointer that must outlive the call. The row number serves
  // as the data, which makes the row neither null nor empty.
  static SpreadRow shown;
  static uint16_t number;
  number = row;
  shown = SpreadRow{&number, sizeof number, {}};
  return &shown;
}

uint16_t NoEdit(SpreadProvider*, uint16_t, uint16_t) { return 0; }
uint32_t NoSet(SpreadProvider*, uint16_t, uint16_t, const char*) { return 0; }

// ---- The estimate through a filter ----------------------------------------------------------------------------------

SheetFilters g_filters;
SheetContent g_sheet;
SpreadLayout g_sheetLayout{};
HWND g_sheetGrid = 0;

// Points the grid's layout at the filter's own column and label arrays without copying them. The
// filter must therefore live until another layout is installed. It is also the callback given to
// SheetFilterApply.
void LayoutInstall(void*, Filter* f) {
  g_sheetLayout.count = static_cast<uint16_t>(f->header->columnCount);
  g_sheetLayout.capacity = g_sheetLayout.count;
  g_sheetLayout.frozen = static_cast<uint16_t>(f->header->fixedColumns);
  g_sheetLayout.columns = reinterpret_cast<SpreadColumn*>(f->columns);
  g_sheetLayout.labels = f->labels;
  if (g_sheetGrid) SendMessage(g_sheetGrid, SPM_SETLAYOUT, 0, reinterpret_cast<LPARAM>(&g_sheetLayout));
}

uint16_t SheetRows(SpreadProvider*) {
  int32_t n = SheetRowCount(&g_sheet);
  // The grid counts rows in 16 bits, so 40000 rows are reported as 32767, and a negative count as
  // 0.
  return static_cast<uint16_t>(n < 0 ? 0 : n > 32767 ? 32767 : n);
}

const SpreadCell* SheetGetCell(SpreadProvider*, uint16_t row, uint16_t column) {
  CellValue value{};
  const char* text = SheetCellText(&g_sheet, row, column, &value);
  // The alignment counts only with SPF_ALIGN set; without the flag the cell leaves it to the
  // grid's column.
  g_cell = SpreadCell{
      text, static_cast<uint16_t>(strlen(text)), 0, value.align, static_cast<uint8_t>(value.aligned ? SPF_ALIGN : 0),
      0};
  return &g_cell;
}

SpreadRow g_row;

// Returns the shared g_row, which the next call overwrites. Its data points straight at the
// sheet's record, with no copy.
const SpreadRow* SheetGetRow(SpreadProvider*, uint16_t row) {
  g_row = SpreadRow{SheetRowRecord(&g_sheet, row), kItemRecordSize, {0, 0, 0, 0}};
  return &g_row;
}

// The grid asks only when an edit starts (typing, Enter, Space): while gross
// costs show, the refusal is told.
uint16_t SheetCanEdit(SpreadProvider* p, uint16_t row, uint16_t column) {
  if (g_sheet.grossShown) {
    SheetRefusalPost(p->grid, kRefuseTyping);
    return 0;
  }
  return SheetCellCanEdit(&g_sheet, row, column);
}

uint32_t SheetSetCell(SpreadProvider* p, uint16_t row, uint16_t column, const char* text) {
  bool post = false;
  uint32_t flags = SheetCellStore(&g_sheet, row, column, text, &post);
  // Posted, so the subtotals are handled after the grid has finished storing the cell.
  if (post && p->grid) PostMessage(GetParent(p->grid), kMainSubtotals, 0, 0);
  return flags;
}

// ---- The sheet's clipboard: whole item rows as "TarvikItem", cells as text
// ---------------------------------------------

UINT ItemFormat() {
  // Windows gives the same number for the same format name, so one registration serves the whole
  // run.
  static UINT format = RegisterClipboardFormat(kClipItemFormat);
  return format;
}

// Row values from 0xFF00 up are special marks and not rows, so they become -1; 0xFEFF is the last
// value taken as a row. WholeRow uses the same limit for columns.
int32_t RowOf(const SpreadCellAt* cell) { return cell->row >= 0xFF00 ? -1 : cell->row; }
bool WholeRow(const SpreadCellAt* cell) { return cell->column >= 0xFF00; }

// Gathers the facts about the selected row or cell into a ClipQuery, lets SheetClipFormats decide,
// and turns its answer into real clipboard format numbers. Returns how many were written, at most
// `size`.
uint16_t SheetQueryFormats(SpreadProvider* p, const SpreadCellAt* cell, UINT* formats, uint16_t size, UINT operation) {
  ClipQuery q{};
  q.estimate = g_sheet.h != nullptr;
  q.gross = g_sheet.grossShown;
  q.row = RowOf(cell);
  q.wholeRow = WholeRow(cell);
  const uint8_t* record = q.row >= 0 ? SheetRowRecord(&g_sheet, q.row) : nullptr;
  if (record) {
    EstItem item;
    // The record is a plain byte pointer, so it is copied into an EstItem before its fields are
    // read.
    memcpy(&item, record, sizeof item);
    q.rowIsItem = item.recordType == kItemRecordType;
    q.rowChanged = (item.flags & kItemChanged) != 0;
  }
  // The order of the tests matters: a marked row or a whole-row column must not reach
  // SheetCellCanEdit as an index.
  q.canEdit = q.row >= 0 && !q.wholeRow && SheetCellCanEdit(&g_sheet, q.row, cell->column) != 0;
  uint8_t kinds[2];
  int n = SheetClipFormats(q, operation, kinds);
  // Of the operations only a cut asks before it acts without the menu state
  // asking too; clear and undo are refused where they act.
  if (q.gross && q.estimate && q.row >= 0 && operation == WM_CUT) SheetRefusalPost(p->grid, kRefuseCut);
  uint16_t out = 0;
  for (int i = 0; i < n && out < size; ++i) formats[out++] = kinds[i] == kClipFormatItem ? ItemFormat() : CF_TEXT;
  return out;
}

// Copies the bytes into a new movable memory block and returns it unlocked, or 0 when there is no
// memory. The block is not freed here; it belongs to whoever receives the handle.
HGLOBAL GlobalOf(const void* bytes, size_t size) {
  HGLOBAL h = GlobalAlloc(GHND | GMEM_SHARE, size);
  if (void* p = h ? GlobalLock(h) : nullptr) {
    memcpy(p, bytes, size);
    GlobalUnlock(h);
  }
  return h;
}

// Carries out one clipboard operation. The result has two meanings: for a copy it is the memory
// handle, for the others the SPR_ flags that tell the grid what to refresh. 0 means that nothing
// was copied or needs a refresh.
uint32_t SheetDoOperation(SpreadProvider* p, const SpreadCellAt* cell, UINT* slot, const SpreadData* data,
                          UINT operation) {
  int32_t row = RowOf(cell);
  if (row < 0 || !g_sheet.h) return 0;
  if (g_sheet.grossShown && (operation == WM_CLEAR || operation == WM_UNDO)) {
    SheetRefusalPost(p->grid, operation == WM_CLEAR ? kRefuseDelete : kRefuseUndo);
    return 0;
  }
  bool post = false;
  uint32_t flags = 0;
  switch (operation) {
    case WM_COPY:
      if (slot && *slot == ItemFormat()) {
        uint8_t bytes[kClipItemSize];
        if (!SheetRowCopy(&g_sheet, row, bytes)) return 0;
        return GlobalOf(bytes, sizeof bytes);
      } else {
        // Copying a whole row as text takes the text of column 0 only.
        const char* text = SheetCellText(&g_sheet, row, WholeRow(cell) ? 0 : cell->column);
        // The terminator is copied too, since CF_TEXT data must end with one.
        return GlobalOf(text, strlen(text) + 1);
      }
    case WM_PASTE:
      if (!data || !slot) return 0;
      if (*slot == ItemFormat()) {
        if (SheetRowPaste(&g_sheet, data->data, data->size) != kDone) return 0;
        // Adding or removing a row shifts the others, so the grid must count its rows again and
        // not just repaint one cell.
        flags = SPR_REFRESHROWS | SPR_ROW | SPR_COLUMN;
      } else if (!WholeRow(cell)) {
        // The data may have no terminator within its size, so the length is bounded and the string
        // object adds one. Text pasted onto a whole row matches neither branch and changes
        // nothing.
        std::string text(static_cast<const char*>(data->data),
                         strnlen(static_cast<const char*>(data->data), data->size));
        flags = SheetCellStore(&g_sheet, row, cell->column, text.c_str(), &post);
      }
      break;
    case WM_CLEAR:
      if (WholeRow(cell)) {
        if (SheetRowRemove(&g_sheet, row, &post) != kDone) return 0;
        flags = SPR_REFRESHROWS | SPR_ROW | SPR_COLUMN;
      } else {
        // Clearing a cell is storing empty text, so it goes through the same store as typing.
        flags = SheetCellStore(&g_sheet, row, cell->column, "", &post);
      }
      break;
    case WM_UNDO:
      flags = SheetRowUndo(&g_sheet, row);
      break;
    default:
      return 0;
  }
  if (post && p->grid) PostMessage(GetParent(p->grid), kMainSubtotals, 0, 0);
  return flags;
}

// The sheet's filter applied for `view` on the open estimate.
void SheetInstall(HWND grid, EstFileHandle* h, int view, int filter) {
  // The grid and sheet are recorded before the filter is applied, because LayoutInstall sends to
  // g_sheetGrid while that runs.
  g_sheetGrid = grid;
  g_sheet.h = h;
  g_sheet.filters = &g_filters;
  g_sheet.takeoffView = view == 2;
  SheetLayoutSink sink{&LayoutInstall, nullptr};
  int number = SheetFilterForView(view, filter);
  Code c = SheetFilterApply(&g_filters, number, nullptr, h, &sink);
  // A filter that could not be had is told once; the sheet then shows the
  // system default (number 0).
  if (CodeIsFailure(c)) ShowMessage(GetParent(grid), MB_OK | MB_ICONINFORMATION, c);
  // Installs the current filter's layout whether or not SheetFilterApply called the sink, since
  // the grid may still have the Totals Page columns.
  if (g_filters.current) LayoutInstall(nullptr, g_filters.current);
}

}  // namespace

namespace {

// A Totals Page number with `decimals` decimals (0 to 4): the number text of
// the sheet and the reports, so the page and the printed totals agree.
void TotalsNumber(double v, int decimals, char* out, size_t size) {
  // The format number runs against the decimals: 1 decimal gives format 3 and 2 give format 2.
  // Whole numbers use kNumberFormatMax instead of the formula.
  NumberText(v, decimals == 0 ? kNumberFormatMax : 4 - decimals, out, size);
}

}  // namespace

void TotalsCellText(int row, int column, char* out, size_t size) {
  // An unknown row, a column without a value or missing totals leave this empty string, so `size`
  // must be at least 1.
  out[0] = '\0';
  Totals* t = TotalsCurrent();
  if (!t || row < 0 || row >= t->rowCount) return;
  static const char* const kCategory[] = {"  Labor", "  Material", "  Subcontractor", "  Equipment", "  Other"};
  const TotalsRow& r = t->rows[row];
  char a[64];
  auto amount = [&](double v) { TotalsNumber(v, 0, out, size); };
  // Takes a value already in percent: a share of 0.125 is multiplied by 100 by the caller and
  // shows as 12.5 followed by " %".
  auto percent = [&](double p) {
    TotalsNumber(p, 1, a, sizeof a);
    snprintf(out, size, "%s %%", a);
  };
  // Stays 0 when no estimate or info record can be read, which blanks the size and cost-per-unit
  // cells of the total rows.
  double jobSize = 0;
  char unit[8] = "";
  if (EstFileHandle* h = Handle())
    if (const uint8_t* info = EstimateInfoRead(h)) {
      char full[64];
      jobSize = EstimateInfoBuildingSize(info, full, sizeof full);
      snprintf(unit, sizeof unit, "%.4s", full);
    }
  switch (r.type) {
    case kTotalsRowCategory:
      if (column == 0) percent(t->share[r.index] * 100);
      if (column == 1) amount(t->category[r.index]);
      if (column == 2) snprintf(out, size, "%s", kCategory[r.index]);
      // Only Labor (0) and Equipment (3) have hours; the other categories leave the column blank.
      if (column == 3 && (r.index == 0 || r.index == 3)) TotalsNumber(t->hours[r.index], 1, out, size);
      return;
    case kTotalsRowNetCosts:
    case kTotalsRowAfterNet:
    case kTotalsRowAfterGross: {
      double v = r.type == kTotalsRowNetCosts   ? t->netCosts
                 : r.type == kTotalsRowAfterNet ? t->afterNet
                                                : t->afterGross;
      if (column == 1) amount(v);
      if (column == 2) snprintf(out, size, "%s", r.type == kTotalsRowNetCosts ? "  Net Costs Subtotal" : "  SubTotal");
      return;
    }
    case kTotalsRowNetMarkup:
    case kTotalsRowGrossMarkup:
    case kTotalsRowTax: {
      const MarkupRecord& m = t->markups[r.index];
      double rate = m.rate, amt = m.amount;
      if (column == 0) {
        // Taxes are measured against the subtotal after gross markups, the other markups against
        // the one after net markups.
        double base = r.type == kTotalsRowTax ? t->afterGross : t->afterNet;
        // A markup given as an amount gets its percentage worked out: 500 on a base of 10000 shows
        // 5. A base of 0 gives 0, which the next test leaves blank instead of dividing by zero.
        double shown = m.percent ? rate : base != 0 ? amt / base * 100 : 0;
        if (shown != 0 && std::isfinite(shown)) percent(shown);
      }
      if (column == 1) amount(amt);
      // The precision stops at 35 characters, so a name that fills its field needs no terminator.
      if (column == 2) snprintf(out, size, "%.35s", m.name);
      return;
    }
    case kTotalsRowBond: {
      double amt = t->bonds[r.index].amount;
      if (column == 1) amount(amt);
      if (column == 2) snprintf(out, size, "%.35s", t->bonds[r.index].name);
      return;
    }
    case kTotalsRowTotal:
    case kTotalsRowWithTaxes: {
      double total = r.type == kTotalsRowTotal ? t->total : t->totalWithTaxes;
      if (column == 0 && jobSize != 0) {
        TotalsNumber(jobSize, 0, a, sizeof a);
        snprintf(out, size, "%s %s", a, unit);
      }
      if (column == 1) amount(total);
      if (column == 2)
        snprintf(out, size, "%s", r.type == kTotalsRowTotal ? "  Total Estimate" : "  Total Estimate with Taxes");
      if (column == 3 && jobSize != 0) {
        // Cost per unit of building size: a total of 150000 over a size of 2000 gives 75. The test
        // for 0 above prevents the division by zero.
        TotalsNumber(total / jobSize, 2, a, sizeof a);
        snprintf(out, size, "$%s/%s", a, unit);
      }
      return;
    }
    default:
      return;
  }
}

// Switches the grid to a view by installing its layout first and its provider second, so the
// provider is asked for cells only once its own columns are in place. Without an open estimate the
// grid gets the totals layout and a provider with no callbacks.
void ViewProvidersInstall(HWND grid, const EstimateDoc* doc, int view, int filter) {
  // The same view of the same estimate only counts its rows again, so the
  // grid keeps its position.
  static HWND lastGrid = 0;
  static const EstFileHandle* lastHandle = nullptr;
  static int lastView = -1, lastFilter = -1;
  const EstFileHandle* handle = doc ? doc->handle : nullptr;
  // IsWindow matters because a destroyed grid still compares equal to the remembered handle.
  if (grid == lastGrid && handle == lastHandle && view == lastView && filter == lastFilter && IsWindow(grid)) {
    SendMessage(grid, SPM_REFRESHROWS, 0, 0);
    return;
  }
  lastGrid = grid;
  lastHandle = handle;
  lastView = view;
  lastFilter = filter;
  g_doc = doc;
  // A closed estimate's handle is gone: nothing may read rows through it
  // while the new layout makes the grid notify its owner.
  if (!handle) g_sheet.h = nullptr;
  SpreadProvider p{};
  if (doc && doc->handle) {
    if (view == 1) {
      p.GetRowCount = &TotalsRowCount;
      p.GetCell = &TotalsGetCell;
      p.GetRow = &AnyRow;
      p.CanEdit = &NoEdit;
      p.SetCell = &NoSet;
    } else {
      p.GetRowCount = &SheetRows;
      p.GetCell = &SheetGetCell;
      p.GetRow = &SheetGetRow;
      p.CanEdit = &SheetCanEdit;
      p.SetCell = &SheetSetCell;
      p.QueryFormats = &SheetQueryFormats;
      p.DoOperation = &SheetDoOperation;
    }
  }
  if (view == 1 || !doc || !doc->handle)
    SendMessage(grid, SPM_SETLAYOUT, 0, reinterpret_cast<LPARAM>(&g_totalsLayout));
  else
    SheetInstall(grid, doc->handle, view, filter);
  SendMessage(grid, SPM_SETPROVIDER, 0, reinterpret_cast<LPARAM>(&p));
}

void ViewSheetDeferredUpdate(HWND grid) {
  if (!g_sheet.h) return;
  (void)SheetDeferredUpdate(&g_sheet);
  if (grid) InvalidateRect(grid, nullptr, TRUE);
}

const Filter* ViewSheetFilter() { return g_filters.current; }

// The row is passed to SheetRowsChanged before `main` is tested, so the change is noted even when
// there is no window to post to.
void ViewSheetRowChanged(HWND main, int row) {
  if (g_sheet.h && SheetRowsChanged(&g_sheet.changed, row) && main) PostMessage(main, kMainSubtotals, 0, 0);
}

SheetFilters* ViewSheetFilters() { return &g_filters; }

// Applies a filter the caller has already prepared under `number`. The grid is repainted whatever
// the result, and the code goes back to the caller.
Code ViewSheetFilterReady(Filter* ready, int number) {
  SheetLayoutSink sink{&LayoutInstall, nullptr};
  Code c = SheetFilterApply(&g_filters, number, ready, g_sheet.h, &sink);
  if (g_sheetGrid) InvalidateRect(g_sheetGrid, nullptr, TRUE);
  return c;
}

// Scrolls the sheet back to its first columns. The position is read first and only its column
// fields are changed, so the row stays. With 2 fixed columns, scrolling starts at column 2, since
// 0 and 1 are in view anyway.
void ViewSheetColumnsHome() {
  if (!g_sheetGrid || !IsWindow(g_sheetGrid) || !g_filters.current) return;
  SpreadPosition at{};
  SendMessage(g_sheetGrid, SPM_GETPOSITION, sizeof at, reinterpret_cast<LPARAM>(&at));
  at.firstColumn = static_cast<uint16_t>(g_filters.current->header->fixedColumns);
  at.column = at.selColumn = 0;
  SendMessage(g_sheetGrid, SPM_SETPOSITION, sizeof at, reinterpret_cast<LPARAM>(&at));
  InvalidateRect(g_sheetGrid, nullptr, TRUE);
}

Code ViewSheetRowsRebuild() {
  // Having no estimate or no filter is not a failure: there are no rows to build, so the answer is
  // kDone.
  if (!g_sheet.h || !g_sheet.filters || !g_sheet.filters->current) return kDone;
  return SheetFilterRows(g_sheet.filters, g_sheet.h);
}

void ViewSheetGrossSet(bool shown) {
  // The flag is set even without an estimate, so SheetCanEdit and ViewSheetGrossShown agree with
  // the shell; the sheet itself is only told when it has a handle.
  g_sheet.grossShown = shown;
  if (g_sheet.h) (void)SheetGrossSet(&g_sheet, shown);
}

SheetContent* ViewSheetContent() { return &g_sheet; }
int ViewSheetFilterShown() { return g_filters.number; }

bool ViewSheetGrossShown() { return g_sheet.grossShown; }

int ViewSheetColumnOffset(int column) { return SheetColumnOffset(&g_sheet, column); }

Code ViewSheetRowConvert(HWND grid, int row, int column, int system) {
  bool post = false;
  Code c = SheetRowConvert(&g_sheet, row, column, system, &post);
  // Only kTrue means that the row changed; any other code goes back to the caller without a
  // repaint or new subtotals.
  if (c == kTrue && grid) {
    SendMessage(grid, SPM_INVALIDATE, static_cast<WPARAM>(row), MAKELONG(0xFFFF, 1));
    if (post) PostMessage(GetParent(grid), kMainSubtotals, 0, 0);
  }
  return c;
}

void ViewProvidersStore() { (void)SheetFiltersStore(&g_filters); }

void ViewProvidersShutdown() {
  (void)SheetFiltersShutdown(&g_filters);
  // Resetting the content clears its estimate handle, so later calls that test g_sheet.h return
  // early instead of using filters that were shut down.
  g_sheet = SheetContent{};
}
