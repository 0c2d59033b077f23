#include "shell/view_window.h"

#include <strings.h>

#include <cstring>

#include "platform/ui/gdi.h"
#include "platform/ui/message_queue.h"

namespace {

// The stand-in grid's state, in its window's extra bytes.
struct GridState {
  GridPosition position;
  HWND owner;
  HFONT font;
  int view;
  int filter;
};
constexpr int kStateSlot = 0;

GridState* State(HWND hwnd) { return reinterpret_cast<GridState*>(GetWindowLongPtr(hwnd, kStateSlot)); }

LRESULT GridProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  GridState* s = State(hwnd);
  switch (msg) {
    case WM_CREATE:
      SetWindowLongPtr(hwnd, kStateSlot, reinterpret_cast<LONG_PTR>(new GridState{}));
      return 0;
    case WM_NCDESTROY:
      delete s;
      SetWindowLongPtr(hwnd, kStateSlot, 0);
      return DefWindowProc(hwnd, msg, wp, lp);
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      RECT r;
      GetClientRect(hwnd, &r);
      FillRect(dc, &r, static_cast<HBRUSH>(COLOR_WINDOW + 1));
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_SETFONT:
      if (s) s->font = static_cast<HFONT>(wp);
      if (lp) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_GETFONT:
      return s ? s->font : 0;
    case WM_LBUTTONDOWN:
      SetFocus(hwnd);
      return 0;
    case kGridGetCurrent:
      return s ? static_cast<LRESULT>(
                     MAKELONG(static_cast<uint16_t>(s->position.row), static_cast<uint16_t>(s->position.column)))
               : 0;
    case kGridGetSelEnd:
      return s ? static_cast<LRESULT>(
                     MAKELONG(static_cast<uint16_t>(s->position.endRow), static_cast<uint16_t>(s->position.endColumn)))
               : 0;
    case kGridGetEditState:
      return 0;
    case kGridSetOwner: {
      if (!s) return 0;
      HWND old = s->owner;
      if (IsWindow(static_cast<HWND>(wp))) s->owner = static_cast<HWND>(wp);
      return old;
    }
    case kGridGetPosition: {
      if (!s || !lp) return 0;
      size_t n = wp < sizeof(GridPosition) ? wp : sizeof(GridPosition);
      std::memset(reinterpret_cast<void*>(lp), 0, wp);
      std::memcpy(reinterpret_cast<void*>(lp), &s->position, n);
      return sizeof(GridPosition);
    }
    case kGridSetPosition:
      if (!s || !lp || wp < sizeof(GridPosition)) return 0;
      std::memcpy(&s->position, reinterpret_cast<const void*>(lp), sizeof(GridPosition));
      return sizeof(GridPosition);
    default:
      return DefWindowProc(hwnd, msg, wp, lp);
  }
}

bool ClassIs(HWND hwnd, const char* name) {
  char cls[64];
  return hwnd && GetClassName(hwnd, cls, sizeof cls) > 0 && strcasecmp(cls, name) == 0;
}

}  // namespace

bool ViewGridRegister(HINSTANCE instance) {
  WNDCLASS probe;
  if (GetClassInfo(instance, kGridClass, &probe)) return true;
  WNDCLASS wc{};
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = &GridProc;
  wc.cbWndExtra = 8;
  wc.hInstance = instance;
  wc.hCursor = LoadCursor(0, IDC_ARROW);
  wc.hbrBackground = static_cast<HBRUSH>(COLOR_WINDOW + 1);
  wc.lpszClassName = kGridClass;
  return RegisterClass(&wc) != 0;
}

HWND ViewGridCreate(HWND parent, HFONT font) {
  HWND grid = CreateWindow(kGridClass, "", WS_CHILD | WS_HSCROLL | WS_VSCROLL | WS_TABSTOP, 0, 0, 0, 0, parent,
                           static_cast<HMENU>(kGridId), 0, nullptr);
  if (grid && font) SendMessage(grid, WM_SETFONT, font, FALSE);
  return grid;
}

void ViewGridOwnerSet(HWND grid, HWND owner) { SendMessage(grid, kGridSetOwner, owner, 0); }

bool ViewGridLayoutLoad(HWND grid, int view, int filter) {
  GridState* s = State(grid);
  if (!s) return false;
  s->view = view;
  s->filter = filter;
  return true;
}

void ViewGridRefill(HWND grid, const EstimateDoc*, int) { InvalidateRect(grid, nullptr, TRUE); }

void ViewGridPositionGet(HWND grid, GridPosition* out) {
  std::memset(out, 0, sizeof *out);
  SendMessage(grid, kGridGetPosition, sizeof *out, reinterpret_cast<LPARAM>(out));
}

void ViewGridPositionSet(HWND grid, const GridPosition& position) {
  SendMessage(grid, kGridSetPosition, sizeof position, reinterpret_cast<LPARAM>(&position));
}

bool ViewGridIsGrid(HWND hwnd) { return ClassIs(hwnd, kGridClass) || ClassIs(hwnd, kSpreadClass); }
bool ViewGridIsEditor(HWND hwnd) { return ClassIs(hwnd, kGridEditorClass); }
