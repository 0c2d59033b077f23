// In-cell editing: the SpreadEdit class (a superclass of EDIT) and starting,
// accepting and cancelling an edit. One edit buffer serves every grid; only
// one grid is edited at a time.
#include <algorithm>
#include <cstring>

#include "platform/ui/controls.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/window.h"
#include "sheet/spread_state.h"

namespace {

char g_editBuffer[kSpreadEditBufferSize];
WNDPROC g_editProc = nullptr;  // the EDIT class's own procedure

bool IsExtended(LPARAM lp) { return (HIWORD(static_cast<uintptr_t>(lp)) & KF_EXTENDED) != 0; }

// Whether the current cell may be edited: a real cell, and the column (or
// the provider, when asked) says so.
bool CellEditable(SpreadState* s) {
  if (s->curRow == kSpreadWhole || s->curCol == kSpreadWhole) return false;
  if (s->curRow >= s->rowCount || s->curCol >= s->colCount) return false;
  uint16_t flags = s->columns[s->curCol].flags;
  if ((flags & SPC_ASKEDIT) || (s->style & SPS_ASKEDIT))
    return s->provider.CanEdit(&s->provider, s->curRow, s->curCol) == 1;
  return (flags & SPC_EDITABLE) != 0;
}

// Over the current cell, one pixel inside its frame.
bool PlaceEditor(HWND hwnd, SpreadState* s) {
  RECT r;
  if (!SpreadCellRect(s, s->curRow, s->curCol, &r)) return false;
  s->current = r;
  s->currentBottom = static_cast<int16_t>(r.bottom);
  MoveWindow(s->editor, r.left + 1, r.top + 1, std::max<LONG>(r.right - r.left - 2, 1),
             std::max<LONG>(r.bottom - r.top - 2, 1), TRUE);
  return true;
}

void HideEditor(HWND hwnd, SpreadState* s, bool takeFocus) {
  if (takeFocus && GetFocus() == s->editor) SetFocus(hwnd);
  if ((s = SpreadStateOf(hwnd)) == nullptr) return;
  ShowWindow(s->editor, SW_HIDE);
  RECT r = s->current;
  InflateRect(&r, 2, 2);
  InvalidateRect(hwnd, &r, TRUE);
}

// Stores the editor's text through SetCell.
void Accept(HWND hwnd, SpreadState* s, bool takeFocus) {
  if (s->editMode != SPEDIT_EDITING) return;
  s->editMode = SPEDIT_NONE;
  GetWindowText(s->editor, g_editBuffer, kSpreadEditBufferSize);
  uint16_t row = s->curRow, col = s->curCol;
  uint32_t flags = s->provider.SetCell(&s->provider, row, col, g_editBuffer);
  if ((s = SpreadStateOf(hwnd)) == nullptr) return;
  SpreadRepaintByFlags(hwnd, s, SpreadSigned(row), SpreadSigned(col), flags);
  SpreadNotify(hwnd, s, SPN_CELLEDITED);
  if ((s = SpreadStateOf(hwnd)) == nullptr) return;
  HideEditor(hwnd, s, takeFocus);
}

LRESULT SpreadEditProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  HWND grid = GetParent(h);
  SpreadState* s = SpreadStateOf(grid);
  if (!s || s->editor != h) return CallWindowProc(g_editProc, h, msg, wp, lp);
  switch (msg) {
    case WM_GETDLGCODE:
      return DLGC_WANTALLKEYS | DLGC_WANTCHARS | DLGC_WANTARROWS;
    case WM_KEYDOWN:
      switch (wp) {
        case VK_RETURN: {
          Accept(grid, s, true);
          // Enter of the numeric keypad also moves down a row.
          if (IsExtended(lp) && (s = SpreadStateOf(grid)) != nullptr)
            SpreadSetCurrent(grid, s, std::min(SpreadSigned(s->curRow) + 1, SpreadRowLimit(s)),
                             SpreadSigned(s->curCol));
          return 0;
        }
        case VK_ESCAPE:
          SpreadEditCancel(grid, s);
          return 0;
        case VK_TAB:
        case VK_PRIOR:
        case VK_NEXT:
        case VK_UP:
        case VK_DOWN:
          return SendMessage(grid, WM_KEYDOWN, wp, lp);
        case VK_HOME:
        case VK_END:
        case VK_LEFT:
        case VK_RIGHT:
          if (!IsWindowVisible(h)) return SendMessage(grid, WM_KEYDOWN, wp, lp);
          break;
        default:
          break;
      }
      break;
    case WM_KEYUP:
      if (wp == VK_RETURN || wp == VK_ESCAPE) return 0;
      break;
    case WM_CHAR:
      if (wp == '\r' || wp == 27 || wp == '\t') return 0;
      break;
    case WM_KILLFOCUS: {
      LRESULT r = CallWindowProc(g_editProc, h, msg, wp, lp);
      HWND to = static_cast<HWND>(wp);
      if (to != grid) SpreadEditFocusLost(grid, s, to);
      return r;
    }
    default:
      break;
  }
  return CallWindowProc(g_editProc, h, msg, wp, lp);
}

}  // namespace

char* SpreadEditBuffer() { return g_editBuffer; }

BOOL SpreadEditRegister(HINSTANCE instance) {
  UiControlsRegister();
  WNDCLASS wc{};
  if (GetClassInfo(instance, "SpreadEdit", &wc)) return TRUE;
  if (!GetClassInfo(0, "EDIT", &wc)) return FALSE;
  g_editProc = wc.lpfnWndProc;
  wc.lpfnWndProc = SpreadEditProc;
  wc.hInstance = instance;
  wc.lpszClassName = "SpreadEdit";
  return RegisterClass(&wc) ? TRUE : FALSE;
}

HWND SpreadEditCreate(HWND grid, SpreadState* s) {
  HWND e = CreateWindow("SpreadEdit", "", WS_CHILD | ES_AUTOHSCROLL | ES_WANTRETURN, 0, 0, 10, 10, grid,
                        static_cast<HMENU>(kSpreadEditId), 0, nullptr);
  if (e) SendMessage(e, EM_LIMITTEXT, kSpreadEditBufferSize - 1, 0);
  return e;
}

bool SpreadEditStart(HWND hwnd, SpreadState* s) {
  if (!s->editor) return false;
  if (s->editMode == SPEDIT_EDITING) return true;
  if (!CellEditable(s)) return false;
  if ((s = SpreadStateOf(hwnd)) == nullptr) return false;
  if (SpreadHasSelection(s)) {
    SpreadMarksInvalidate(hwnd, s);
    s->selRow = s->curRow;
    s->selCol = s->curCol;
    s->editMode = SPEDIT_NONE;
  }
  SpreadScrollIntoView(hwnd, s, s->curRow, s->curCol);
  if (!PlaceEditor(hwnd, s)) return false;
  s->provider.GetRow(&s->provider, s->curRow);
  const SpreadCell* c = s->provider.GetCell(&s->provider, s->curRow, s->curCol);
  if ((s = SpreadStateOf(hwnd)) == nullptr) return false;
  size_t n = c && c->text ? std::min<size_t>(c->length, kSpreadEditBufferSize - 1) : 0;
  if (n) memcpy(g_editBuffer, c->text, n);
  g_editBuffer[n] = 0;
  SetWindowText(s->editor, g_editBuffer);
  SendMessage(s->editor, EM_EMPTYUNDOBUFFER, 0, 0);
  SendMessage(s->editor, EM_SETSEL, 0, -1);
  s->editMode = SPEDIT_EDITING;
  ShowWindow(s->editor, SW_SHOW);
  SetFocus(s->editor);
  return true;
}

void SpreadEditAccept(HWND hwnd, SpreadState* s) { Accept(hwnd, s, true); }

void SpreadEditCancel(HWND hwnd, SpreadState* s) {
  if (s->editMode != SPEDIT_EDITING) return;
  s->editMode = SPEDIT_NONE;
  HideEditor(hwnd, s, true);
}

void SpreadEditShow(HWND hwnd, SpreadState* s) {
  if (s->editMode != SPEDIT_EDITING || IsWindowVisible(s->editor)) return;
  SpreadScrollIntoView(hwnd, s, s->curRow, s->curCol);
  if ((s = SpreadStateOf(hwnd)) == nullptr || !PlaceEditor(hwnd, s)) return;
  ShowWindow(s->editor, SW_SHOW);
  SetFocus(s->editor);
}

void SpreadEditFocusLost(HWND hwnd, SpreadState* s, HWND) {
  // Leaving the grid keeps nothing half-typed: the edit is stored. No
  // successor (hidden, disabled, destroyed) counts as another window.
  if (s->editMode == SPEDIT_EDITING) Accept(hwnd, s, false);
  if ((s = SpreadStateOf(hwnd)) == nullptr || GetFocus() == hwnd) return;
  SpreadMarksInvalidate(hwnd, s);
  s->flagsA &= static_cast<uint16_t>(~SPA_FOCUS);
  SpreadMarksInvalidate(hwnd, s);
  SpreadNotify(hwnd, s, SPN_KILLFOCUS);
}
