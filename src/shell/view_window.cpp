/*
 * Turns the main window's requests into messages to the grid control and into provider installs.
 * Loading a layout and refilling both end in ViewProvidersInstall; the refill uses the caller's
 * estimate and also repaints. Positions travel as a GridPosition, with its size in wParam.
 */
#include "shell/view_window.h"

#include <strings.h>

#include <cstring>

#include "platform/ui/message_queue.h"
#include "sheet/spread.h"
#include "shell/main_window.h"
#include "shell/view_providers.h"

namespace {

// The main window's grid: current cell frame only with the focus, cells
// asked before editing, in-cell editing, sizable columns, row and column
// label selection, selections extended over rows and columns, lines.
constexpr DWORD kGridStyle = 0x517C;

// A null window or a failed name query counts as no match; case is ignored, as it is for window
// class names.
bool ClassIs(HWND hwnd, const char* name) {
  char cls[64];
  return hwnd && GetClassName(hwnd, cls, sizeof cls) > 0 && strcasecmp(cls, name) == 0;
}

}  // namespace

bool ViewGridRegister(HINSTANCE instance) { return SpreadRegister(instance) != 0; }

HWND ViewGridCreate(HWND parent, HFONT font) {
  HWND grid = CreateWindow(kSpreadClass, "", WS_CHILD | WS_HSCROLL | WS_VSCROLL | WS_TABSTOP | kGridStyle, 0, 0, 0, 0,
                           parent, static_cast<HMENU>(kGridId), 0, nullptr);
  if (grid && font) SendMessage(grid, WM_SETFONT, font, FALSE);
  return grid;
}

void ViewGridOwnerSet(HWND grid, HWND owner) { SendMessage(grid, kGridSetOwner, owner, 0); }

bool ViewGridLayoutLoad(HWND grid, int view, int filter) {
  if (!IsWindow(grid)) return false;
  // The sheet takes the number passed in, because ShowFilter calls this before storing the new one
  // in the Shell. The takeoff's 6 is not passed on; the Shell's number goes instead.
  ViewProvidersInstall(grid, &ShellGet()->doc, view, view == 0 ? filter : ShellGet()->filter);
  return true;
}

void ViewGridRefill(HWND grid, const EstimateDoc* doc, int view) {
  ViewProvidersInstall(grid, doc, view, ShellGet()->filter);
  InvalidateRect(grid, nullptr, TRUE);
}

void ViewGridPositionGet(HWND grid, GridPosition* out) {
  // Zeroed first, so a grid that does not answer leaves row 0, column 0.
  std::memset(out, 0, sizeof *out);
  SendMessage(grid, kGridGetPosition, sizeof *out, reinterpret_cast<LPARAM>(out));
}

void ViewGridPositionSet(HWND grid, const GridPosition& position) {
  SendMessage(grid, kGridSetPosition, sizeof position, reinterpret_cast<LPARAM>(&position));
}

bool ViewGridIsGrid(HWND hwnd) { return ClassIs(hwnd, kSpreadClass); }
bool ViewGridIsEditor(HWND hwnd) { return ClassIs(hwnd, kGridEditorClass); }
