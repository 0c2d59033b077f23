// The current cell and the selection end, and notifying the owner.
#include "platform/ui/gdi.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/window.h"
#include "sheet/spread_state.h"

namespace {

// In whole-row or whole-column mode the other coordinate is always -1.
void ApplyLabelMode(const SpreadState* s, int* row, int* column) {
  uint16_t mode = s->style & SPS_LABELMODEMASK;
  if (mode == SPS_ROWLABELSELECT) *column = -1;
  if (mode == SPS_COLLABELSELECT) *row = -1;
}

uint16_t Word(int v) { return v < 0 ? kSpreadWhole : static_cast<uint16_t>(v); }

}  // namespace

LRESULT SpreadNotifyAnswer(HWND hwnd, SpreadState* s, UINT code) {
  if (!IsWindow(s->owner)) return 0;
  return SendMessage(s->owner, WM_COMMAND, CommandWParam(static_cast<UINT>(GetDlgCtrlID(hwnd))),
                     CommandLParam(hwnd, code));
}

void SpreadNotify(HWND hwnd, SpreadState* s, UINT code) { SpreadNotifyAnswer(hwnd, s, code); }

void SpreadSetCurrent(HWND hwnd, SpreadState* s, int row, int column) {
  if (s->editMode == SPEDIT_EDITING) SpreadEditAccept(hwnd, s);
  s = SpreadStateOf(hwnd);  // the owner may have destroyed the grid
  if (!s) return;
  if (SpreadHasSelection(s)) {
    SpreadMarksInvalidate(hwnd, s);
    s->selRow = s->curRow;
    s->selCol = s->curCol;
    s->editMode = SPEDIT_NONE;
    SpreadMarksInvalidate(hwnd, s);
  }
  ApplyLabelMode(s, &row, &column);
  if (Word(row) == s->curRow && Word(column) == s->curCol) return;
  SpreadScrollIntoView(hwnd, s, row, column);
  SpreadMarksInvalidate(hwnd, s);
  s->curRow = s->selRow = Word(row);
  s->curCol = s->selCol = Word(column);
  if (s->editMode == SPEDIT_SELECTION) s->editMode = SPEDIT_NONE;
  SpreadMarksInvalidate(hwnd, s);
  SpreadNotify(hwnd, s, SPN_CURRENTCHANGED);
}

void SpreadSetSelEnd(HWND hwnd, SpreadState* s, int row, int column) {
  if (s->editMode == SPEDIT_EDITING) SpreadEditAccept(hwnd, s);
  s = SpreadStateOf(hwnd);
  if (!s) return;
  ApplyLabelMode(s, &row, &column);
  if (Word(row) == s->selRow && Word(column) == s->selCol) return;
  SpreadScrollIntoView(hwnd, s, row, column);
  // Only what changed between the old and the new selection is drawn again.
  RECT before{}, after{};
  bool had = SpreadMarksRect(hwnd, s, &before);
  s->selRow = Word(row);
  s->selCol = Word(column);
  s->editMode = SpreadHasSelection(s) ? SPEDIT_SELECTION : SPEDIT_NONE;
  bool has = SpreadMarksRect(hwnd, s, &after);
  HRGN a = CreateRectRgn(had ? before.left : 0, had ? before.top : 0, had ? before.right : 0, had ? before.bottom : 0);
  HRGN b = CreateRectRgn(has ? after.left : 0, has ? after.top : 0, has ? after.right : 0, has ? after.bottom : 0);
  CombineRgn(a, a, b, RGN_XOR);
  InvalidateRgn(hwnd, a, FALSE);
  DeleteObject(a);
  DeleteObject(b);
  SpreadNotify(hwnd, s, SPN_SELCHANGED);
}
