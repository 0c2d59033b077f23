// The status bar (window class "Tarvik:StatusBar"): a strip of up to ten
// text panes drawn sunken on the button face, in its own font (made from a
// built-in description when none is given with WM_SETFONT).
//
// Error mode: one text over the whole bar, shown with a beep; while it is on,
// pane texts sent to the bar are dropped, and clearing it shows the panes as
// they were. A note also covers the panes, without a beep, and goes by itself
// after its time; pane texts set meanwhile are kept and show then. An error
// covers a note.
//
// Pressing a pane shows it pressed while the pointer stays inside; releasing
// inside reports WM_COMMAND to the parent (wParam the bar's id, lParam
// MAKELONG(bar, pane), 256 added to the pane after a double click). A pane
// with a popup position opens that popup of the parent's menu above itself
// instead, after sending the parent WM_INITMENUPOPUP.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/ui/win_types.h"

inline constexpr char kStatusBarClass[] = "Tarvik:StatusBar";
inline constexpr int kStatusPanesMax = 10;
// Added to the pane number in the release report after a double click.
inline constexpr int kStatusDoubleClick = 256;

// The bar's messages (WM_USER + n).
// clang-format off
enum : UINT {
  SBM_SETPANES = 1025,   // wParam count (at most 10), lParam const StatusPaneSpec*: TRUE
  SBM_SETTEXT = 1026,    // wParam MAKELONG(pane, paint now), lParam text: TRUE when kept
  SBM_GETTEXT = 1027,    // wParam MAKELONG(pane, buffer size), lParam buffer: the length copied
  SBM_SETERROR = 1028,   // lParam text, null or "" ends error mode: TRUE
  SBM_GETERROR = 1029,   // wParam buffer size, lParam buffer (may be null): TRUE in error mode
  SBM_GETPRESSED = 1030, // the pane shown pressed, -1 none
  SBM_GETHEIGHT = 1031,  // the height the bar wants for its font
  SBM_GETPANERECT = 1032,// wParam pane, lParam RECT*: TRUE when the pane exists
  SBM_SETNOTE = 1033,    // wParam milliseconds, lParam text: shown over the panes, quietly, for that long
  SBM_GETNOTE = 1034,    // wParam buffer size, lParam buffer (may be null): TRUE while a note shows
};
// clang-format on

// One pane as the owner lays it out, left to right.
struct StatusPaneSpec {
  int16_t width;     // pixels; -1 takes the rest of the bar
  int16_t textSize;  // the text buffer's size with its NUL (1..256)
  int16_t popup;     // position of a popup in the parent's menu bar; -1 none
};

// Registers the class (once; later calls succeed without doing anything).
bool StatusBarRegister(HINSTANCE instance);
// Creates a bar as child `id` of `parent` (hidden until placed). 0 on failure.
HWND StatusBarCreate(HWND parent, int id);

// Wrappers of the messages above.
bool StatusBarPanesSet(HWND bar, int count, const StatusPaneSpec* panes);
bool StatusBarTextSet(HWND bar, int pane, const char* text, bool paintNow);
void StatusBarText(HWND bar, int pane, char* out, size_t size);
void StatusBarErrorSet(HWND bar, const char* text);
void StatusBarNoteSet(HWND bar, const char* text, unsigned ms);
bool StatusBarInError(HWND bar);
int StatusBarHeight(HWND bar);
