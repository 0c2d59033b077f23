// The grid's keyboard: movement of the current cell or the selection end,
// editing keys, and the edit commands.
#include <algorithm>

#include "platform/ui/message_queue.h"
#include "platform/ui/window.h"
#include "sheet/spread_state.h"

namespace {

int g_swallowChar = -1;  // the character of the key that just started editing

// Keys that make a character or a dead key: start editing, never navigate.
bool StartsEditing(WPARAM vk) { return (vk >= 0x30 && vk <= 0x6F) || (vk >= 0x80 && vk <= 0xEF); }

struct Move {
  int row, col;
};

// Where a movement key goes from (row, col); false for keys that move nothing.
bool MoveFor(const SpreadState* s, WPARAM vk, bool shift, Move* m) {
  int page = std::max<int>(s->vs.page, 1);
  bool rowLabels = (s->style & SPS_ROWLABELSELECT) != 0, colLabels = (s->style & SPS_COLLABELSELECT) != 0;
  switch (vk) {
    case VK_TAB:
      if (shift) {
        m->col = std::max(m->col - 1, 0);
      } else if (m->col >= s->colCount - 1) {
        m->col = 0;
        m->row = std::min(m->row + 1, std::max(s->rowCount - 1, 0));
      } else {
        m->col += 1;
      }
      return true;
    case VK_PRIOR:
      if (m->row < page)
        m->row = rowLabels ? -1 : 0;
      else
        m->row -= page;
      return true;
    case VK_NEXT:
      m->row = std::min(m->row + page, SpreadRowLimit(s));
      return true;
    case VK_END:
      m->row = std::max(s->rowCount - 1, 0);
      m->col = std::max(s->colCount - 1, 0);
      return true;
    case VK_HOME:
      m->row = m->col = 0;
      return true;
    case VK_LEFT:
      if (m->col == 0)
        m->col = colLabels ? -1 : 0;
      else if (m->col > 0)
        m->col -= 1;
      return true;
    case VK_UP:
      if (m->row == 0)
        m->row = rowLabels ? -1 : 0;
      else if (m->row > 0)
        m->row -= 1;
      return true;
    case VK_RIGHT:
      m->col = std::min(m->col + 1, SpreadColLimit(s));
      return true;
    case VK_DOWN:
      m->row = std::min(m->row + 1, SpreadRowLimit(s));
      return true;
    default:
      return false;
  }
}

}  // namespace

LRESULT SpreadOnKeyDown(HWND hwnd, SpreadState* s, WPARAM vk, LPARAM lp) {
  bool shift = GetKeyState(VK_SHIFT) < 0, ctrl = GetKeyState(VK_CONTROL) < 0;
  g_swallowChar = -1;
  switch (vk) {
    case VK_INSERT:
      if (shift) return SpreadEditCommand(hwnd, s, WM_PASTE);
      if (ctrl) return SpreadEditCommand(hwnd, s, WM_COPY);
      return 0;
    case VK_DELETE:
      if (ctrl) return 0;
      return SpreadEditCommand(hwnd, s, shift ? WM_CUT : WM_CLEAR);
    case VK_RETURN:
    case VK_SPACE:
      if (s->editMode == SPEDIT_EDITING) {
        SpreadEditAccept(hwnd, s);
      } else if (SpreadEditStart(hwnd, s)) {
        // Its character (a space, a return) must not replace the text.
        g_swallowChar = vk == VK_SPACE ? ' ' : '\r';
      }
      return 0;
    default:
      break;
  }
  if (ctrl) {
    switch (vk) {
      case 'C':
        return SpreadEditCommand(hwnd, s, WM_COPY);
      case 'X':
        return SpreadEditCommand(hwnd, s, WM_CUT);
      case 'V':
        return SpreadEditCommand(hwnd, s, WM_PASTE);
      case 'Z':
        return SpreadEditCommand(hwnd, s, WM_UNDO);
      default:
        break;
    }
  }
  bool extend = shift && vk != VK_TAB && (s->style & (SPS_EXTENDROWS | SPS_EXTENDCOLS));
  Move m{SpreadSigned(extend ? s->selRow : s->curRow), SpreadSigned(extend ? s->selCol : s->curCol)};
  if (MoveFor(s, vk, shift, &m)) {
    if (extend) {
      // A dimension that may not be extended stays the current cell's.
      if (!(s->style & SPS_EXTENDROWS)) m.row = SpreadSigned(s->curRow);
      if (!(s->style & SPS_EXTENDCOLS)) m.col = SpreadSigned(s->curCol);
      SpreadSetSelEnd(hwnd, s, m.row, m.col);
    } else {
      SpreadSetCurrent(hwnd, s, m.row, m.col);
    }
    return 0;
  }
  if (StartsEditing(vk) && !ctrl && (s->style & SPS_EDITABLE)) {
    // The character this key makes follows as WM_CHAR, which the grid
    // forwards to the editor: it replaces the fully selected cell text.
    if (s->editMode != SPEDIT_EDITING) SpreadEditStart(hwnd, s);
    return 0;
  }
  return DefWindowProc(hwnd, WM_KEYDOWN, vk, lp);
}

LRESULT SpreadOnChar(HWND hwnd, SpreadState* s, WPARAM ch, LPARAM lp) {
  int swallow = g_swallowChar;
  g_swallowChar = -1;
  if (static_cast<int>(ch) == swallow) return 0;
  if (s->editMode == SPEDIT_EDITING && s->editor) {
    SpreadEditShow(hwnd, s);
    return SendMessage(s->editor, WM_CHAR, ch, lp);
  }
  return 0;
}
