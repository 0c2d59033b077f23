// Cut, copy, paste, clear and undo between the grid, the clipboard and the
// provider. While a cell is being edited they act on the editor's text.
#include "platform/ui/clipboard.h"
#include "platform/ui/controls.h"
#include "platform/ui/global_memory.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/window.h"
#include "sheet/spread_state.h"

namespace {

constexpr uint16_t kMaxFormats = 10;

bool Editing(const SpreadState* s) { return s->editMode == SPEDIT_EDITING && s->editor; }

uint16_t Formats(SpreadState* s, const SpreadCellAt& cell, UINT* formats, UINT operation) {
  uint16_t n = s->provider.QueryFormats(&s->provider, &cell, formats, kMaxFormats, operation);
  return n > kMaxFormats ? kMaxFormats : n;
}

void Repaint(HWND hwnd, const SpreadCellAt& cell, uint32_t flags) {
  if (SpreadState* s = SpreadStateOf(hwnd))
    SpreadRepaintByFlags(hwnd, s, SpreadSigned(cell.row), SpreadSigned(cell.column), flags);
}

void Paste(HWND hwnd, SpreadState* s, const SpreadCellAt& cell) {
  UINT formats[kMaxFormats] = {};
  uint16_t n = Formats(s, cell, formats, WM_PASTE);
  if (n == 0 || !OpenClipboard(hwnd)) return;
  uint32_t flags = 0;
  for (uint16_t i = 0; i < n; ++i) {
    if (!IsClipboardFormatAvailable(formats[i])) continue;
    HGLOBAL h = GetClipboardData(formats[i]);
    const void* p = h ? GlobalLock(h) : nullptr;
    if (!p) continue;
    SpreadData data{p, GlobalSize(h)};
    flags = s->provider.DoOperation(&s->provider, &cell, &formats[i], &data, WM_PASTE);
    GlobalUnlock(h);
    break;  // only the first format present
  }
  CloseClipboard();
  Repaint(hwnd, cell, flags);
}

// Renders every format from the last slot to the first onto the clipboard;
// true when anything was placed.
bool Copy(HWND hwnd, SpreadState* s, const SpreadCellAt& cell, UINT operation) {
  UINT formats[kMaxFormats] = {};
  uint16_t n = Formats(s, cell, formats, operation);
  if (n == 0 || !OpenClipboard(hwnd)) return false;
  bool placed = false;
  for (int i = n - 1; i >= 0; --i) {
    UINT slot = formats[i];
    auto h = static_cast<HGLOBAL>(s->provider.DoOperation(&s->provider, &cell, &slot, nullptr, WM_COPY));
    if (!h) continue;
    if (!placed) EmptyClipboard();
    placed = true;
    if (!SetClipboardData(slot, h)) GlobalFree(h);  // refused: still ours
  }
  CloseClipboard();
  return placed;
}

}  // namespace

LRESULT SpreadEditCommand(HWND hwnd, SpreadState* s, UINT operation) {
  if (Editing(s)) return SendMessage(s->editor, operation, 0, 0);
  SpreadCellAt cell{s->curRow, s->curCol};
  switch (operation) {
    case WM_PASTE:
      Paste(hwnd, s, cell);
      return 0;
    case WM_COPY:
      Copy(hwnd, s, cell, WM_COPY);
      return 0;
    case WM_CUT:
      if (Copy(hwnd, s, cell, WM_CUT) && (s = SpreadStateOf(hwnd)) != nullptr)
        Repaint(hwnd, cell, s->provider.DoOperation(&s->provider, &cell, nullptr, nullptr, WM_CLEAR));
      return 0;
    case WM_CLEAR:
    case WM_UNDO:
      Repaint(hwnd, cell, s->provider.DoOperation(&s->provider, &cell, nullptr, nullptr, operation));
      return 0;
    default:
      return 0;
  }
}

UINT SpreadEditState(HWND hwnd, SpreadState* s) {
  UINT bits = 0;
  if (Editing(s)) {
    if (SendMessage(s->editor, EM_CANUNDO, 0, 0)) bits |= SPE_UNDO;
    DWORD start = 0, end = 0;
    SendMessage(s->editor, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    if (start != end) bits |= SPE_DELETE | SPE_COPY;
    if (IsClipboardFormatAvailable(CF_TEXT)) bits |= SPE_PASTE;
    return bits;
  }
  SpreadCellAt cell{s->curRow, s->curCol};
  UINT formats[kMaxFormats];
  if (Formats(s, cell, formats, WM_UNDO)) bits |= SPE_UNDO;
  if (Formats(s, cell, formats, WM_CLEAR)) bits |= SPE_DELETE;
  if (Formats(s, cell, formats, WM_COPY)) bits |= SPE_COPY;
  uint16_t n = Formats(s, cell, formats, WM_PASTE);
  for (uint16_t i = 0; i < n; ++i)
    if (IsClipboardFormatAvailable(formats[i])) {
      bits |= SPE_PASTE;
      break;
    }
  return bits;
}

LRESULT SpreadCanUndo(HWND hwnd, SpreadState* s) {
  if (Editing(s)) return SendMessage(s->editor, EM_CANUNDO, 0, 0);
  SpreadCellAt cell{s->curRow, s->curCol};
  UINT formats[kMaxFormats];
  return Formats(s, cell, formats, WM_UNDO);
}
