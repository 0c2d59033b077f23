/*
 * Runs fill down and modify on the current cell's column of the grid, and turns edits away while
 * gross costs show. Both commands go the same way: find the grid, refuse if gross costs show, read
 * the selection, then hand the row range and a pair of cell callbacks to the shared edit routines,
 * or convert row by row here. Refusals raised inside the grid's own work take a detour through a
 * posted message, with one flag keeping a second from queuing behind the first.
 */
#include "shell/sheet_commands.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "platform/os/message_ids.h"
#include "platform/os/text.h"
#include "platform/ui/message_queue.h"
#include "sheet/modify_cells_dialog.h"
#include "sheet/sheet_edit.h"
#include "sheet/spread.h"
#include "shell/main_window.h"
#include "shell/show_message.h"
#include "shell/status_bar_main.h"
#include "shell/view_providers.h"
#include "shell/view_window.h"

namespace {

// True from a successful post until SheetRefusalShow runs. It covers every grid and reason, so a
// refusal of another kind raised in between is dropped.
bool g_refusalPosted = false;

const char* RefusalWords(int what) {
  static const char* const kWords[] = {"edit the spreadsheet", "cut", "copy", "paste", "delete", "undo", "fill down",
                                       "modify cells"};
  // The table is indexed by the kRefuse values, so its order must follow theirs: 6 gives "fill
  // down". A number outside it falls back to the typing words.
  return what >= 0 && what < static_cast<int>(std::size(kWords)) ? kWords[what] : kWords[0];
}

Code Refuse(HWND main, int what) {
  ShowMessage(main, MB_OK | MB_ICONINFORMATION, kMsgGrossCostsRefused, RefusalWords(what));
  StatusBarMainGrossNote();
  return kMsgGrossCostsRefused;
}

// The grid of a view that shows the estimate's items (the sheet and the
// takeoff), or 0.
HWND SheetGrid() {
  Shell* s = ShellGet();
  if (!s->doc.handle || !s->grid || !IsWindow(s->grid) || s->view == kViewTotals) return 0;
  return s->grid;
}

// The grid's current cell and selection end; false unless the current cell is
// a real cell (neither a whole row nor a whole column) of a counted row.
struct Selection {
  int32_t row, column, endRow, rowCount;
};
// On false only rowCount has been set; the other fields must not be read.
bool SelectionGet(HWND grid, Selection* out) {
  auto current = static_cast<uintptr_t>(SendMessage(grid, SPM_GETCURRENT, 0, 0));
  auto end = static_cast<uintptr_t>(SendMessage(grid, SPM_GETSELEND, 0, 0));
  const uint16_t row = LOWORD(current), column = HIWORD(current), endRow = LOWORD(end);
  out->rowCount = static_cast<int32_t>(SendMessage(grid, SPM_GETROWCOUNT, 0, 0));
  // Values from 0xFF00 up mark a whole row or column. With 40 counted rows, rows 0 to 39 pass.
  if (row >= 0xFF00 || column >= 0xFF00 || row >= out->rowCount) return false;
  out->row = row;
  out->column = column;
  // The end row is not checked against rowCount here, so whoever walks the range has to clip it.
  out->endRow = endRow >= 0xFF00 ? -1 : endRow;
  return true;
}

// The cells of one column of the grid, read as shown and stored as typed.
struct ColumnCells {
  HWND grid;
  int32_t column;
};

void CellGet(void* ctx, int32_t row, char* out, size_t size) {
  auto* c = static_cast<ColumnCells*>(ctx);
  SpreadCellRequest r{};
  r.row = static_cast<uint16_t>(row);
  r.column = static_cast<uint16_t>(c->column);
  SendMessage(c->grid, SPM_GETCELLINFO, 0, reinterpret_cast<LPARAM>(&r));
  // The text is copied by its reported length, cut to leave room for the NUL; a cell without text
  // gives an empty string.
  size_t n = r.text ? std::min<size_t>(r.length, size - 1) : 0;
  if (n) std::memcpy(out, r.text, n);
  out[n] = '\0';
}

Code CellPut(void* ctx, int32_t row, const char* text) {
  auto* c = static_cast<ColumnCells*>(ctx);
  SpreadCellRequest r{};
  r.row = static_cast<uint16_t>(row);
  r.column = static_cast<uint16_t>(c->column);
  r.text = text;
  SendMessage(c->grid, SPM_PUTCELL, 0, reinterpret_cast<LPARAM>(&r));
  return kDone;
}

// A text as the dialog's field shows it: without the leading blanks that
// right-aligned numbers carry.
void Trimmed(const char* text, char* out, size_t size) {
  while (*text == ' ') ++text;
  TextCopy(out, size, text);
}

// The conversions, row by row, each repainted at once.
Code ConvertRows(HWND grid, const Selection& sel, int system) {
  // The selection may run upwards or past the counted rows. Current row 3 with end row 9 and 8
  // rows gives 3 to 7; row 5 with end row 2 gives 2 to 5.
  const int32_t lo = std::max<int32_t>(0, std::min(sel.row, sel.endRow));
  const int32_t hi = std::min(sel.rowCount - 1, std::max(sel.row, sel.endRow));
  for (int32_t row = lo; row <= hi; ++row) {
    Code c = ViewSheetRowConvert(grid, row, sel.column, system);
    // Stopping here leaves the rows already converted as they are.
    if (c == kCancelled || CodeIsFailure(c)) return c;
  }
  return kDone;
}

}  // namespace

Code SheetFillDownCommand(HWND main) {
  HWND grid = SheetGrid();
  if (!grid) return kNotDone;
  // Checked before the selection, so the refusal appears even when no usable cell is current.
  if (ViewSheetGrossShown()) return Refuse(main, kRefuseFillDown);
  Selection sel;
  if (!SelectionGet(grid, &sel)) return kNotDone;
  ColumnCells cells{grid, sel.column};
  char text[kSpreadEditBufferSize];
  CellGet(&cells, sel.row, text, sizeof text);
  UiBusyBegin();
  Code c = SheetFillDown(sel.row, sel.endRow, sel.rowCount, text, SheetCellAccess{&CellGet, &CellPut, &cells});
  UiBusyEnd();
  return c;
}

Code SheetModifyCommand(HWND main) {
  HWND grid = SheetGrid();
  if (!grid) return kNotDone;
  if (ViewSheetGrossShown()) return Refuse(main, kRefuseModify);
  Selection sel;
  if (!SelectionGet(grid, &sel)) return kNotDone;
  ColumnCells cells{grid, sel.column};
  ModifyRequest request{};
  char shown[kModifyTextSize];
  CellGet(&cells, sel.row, shown, sizeof shown);
  Trimmed(shown, request.text, sizeof request.text);
  request.canConvert = SheetModifyCanConvert(ViewSheetColumnOffset(sel.column));
  if (!ModifyCellsDialogRun(main, &request)) return kCancelled;
  Code c = kDone;
  if (request.mode == kModifyConvert) {
    // A custom unit makes the conversion ask, so this runs without the busy pump.
    c = ConvertRows(grid, sel, request.system);
  } else {
    UiBusyBegin();
    c = SheetModifyRows(request.mode, request.text, request.skipEmpty, sel.row, sel.endRow, sel.rowCount,
                        SheetCellAccess{&CellGet, &CellPut, &cells});
    UiBusyEnd();
  }
  if (CodeIsFailure(c)) ShowMessage(main, MB_OK | MB_ICONINFORMATION, c);
  return c;
}

bool SheetEditRefused(HWND main, UINT command) {
  HWND grid = SheetGrid();
  if (!grid || !ViewSheetGrossShown()) return false;
  HWND focus = GetFocus();
  // While a cell is being edited the focus is on the grid's editor child, not the grid, so both
  // count. With the focus elsewhere the command goes on.
  if (focus != grid && !(ViewGridIsEditor(focus) && GetParent(focus) == grid)) return false;
  static constexpr int kByCommand[] = {kRefuseCut, kRefuseCopy, kRefusePaste, kRefuseDelete, kRefuseUndo};
  if (command < 200 || command > 204) return false;
  Refuse(main, kByCommand[command - 200]);
  return true;
}

void SheetRefusalPost(HWND grid, int what) {
  if (g_refusalPosted || !grid) return;
  HWND owner = GetParent(grid);
  if (!owner) return;
  // A failed post leaves the flag clear, so the next refusal tries again.
  g_refusalPosted = PostMessage(owner, kMainGrossRefused, static_cast<WPARAM>(what), 0) != 0;
}

void SheetRefusalShow(HWND main, int what) {
  // Cleared before showing, so a refusal raised while the message is up can be posted; left set,
  // it would block all later ones.
  g_refusalPosted = false;
  Refuse(main, what);
}
