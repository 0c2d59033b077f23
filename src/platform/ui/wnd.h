// The window record behind a window handle, for the files of the window
// layer (windows, painting, input, menus, dialogs, controls). Code above the
// layer sees only handles.
#pragma once

#include <QImage>
#include <QPointer>
#include <QRect>
#include <QRegion>
#include <string>
#include <vector>

#include "platform/ui/surface.h"
#include "platform/ui/window.h"

class QWidget;
class QScrollBar;
class WndWidget;

struct WndClassRec {
  std::string name;
  UINT style = 0;
  WNDPROC proc = nullptr;
  int wndExtra = 0;
  HINSTANCE instance = 0;
  HICON icon = 0;
  HCURSOR cursor = 0;
  HBRUSH background = 0;
  std::string menuName;  // the class menu by name, or
  uintptr_t menuId = 0;  // by number (a name given as a number below 0x10000)
  std::vector<uint8_t> extra;
  // Built-in control classes make a toolkit widget for each window; input the
  // procedure does not handle goes back to that widget. Null for our own
  // classes, whose windows paint into their retained image.
  QWidget* (*makeWidget)(HWND hwnd, QWidget* parent) = nullptr;
};

struct WndScrollBar {
  int min = 0, max = 100, pos = 0;
  UINT page = 0;
  UINT disabled = 0;  // ESB_* arrows
  int trackPos = 0;
  bool tracking = false;
  QScrollBar* bar = nullptr;
};

struct Wnd {
  HWND hwnd = 0;
  WndClassRec* cls = nullptr;
  WNDPROC proc = nullptr;
  DWORD style = 0, exStyle = 0;
  int id = 0;
  HMENU menu = 0;  // a top-level window's menu bar
  HWND parent = 0, owner = 0;
  std::vector<HWND> children;  // creation order; earlier is higher in z-order
  std::string text;
  std::vector<uint8_t> extra;
  LONG_PTR userData = 0;
  HINSTANCE instance = 0;

  // Window rectangle: a child's in its parent's client coordinates, a
  // top-level window's on the screen. `client` is the client rectangle
  // relative to the window rectangle's top-left corner.
  QRect rect;
  QRect client;
  QRect normalRect;       // the restored rectangle of a minimized or maximized window
  int menuBarHeight = 0;  // non-client strip at the top for the menu bar
  QWidget* menuBar = nullptr;

  WndWidget* widget = nullptr;
  QWidget* native = nullptr;  // the built-in control's own widget, if any
  SurfaceRef surface;         // the retained client image

  QRegion update;  // client coordinates
  bool erase = false;
  bool internalPaint = false;

  HFONT font = 0;
  // Shown and disabled are the WS_VISIBLE and WS_DISABLED bits of `style`.
  bool minimized = false, maximized = false;
  bool destroying = false, topmost = false, noActivate = false;
  bool created = false;  // WM_NCCREATE has been answered: layout may send messages
  HWND lastFocus = 0;    // a top-level window's focus while it is not active
  WndScrollBar sb[2];    // SB_HORZ, SB_VERT
  uint32_t serial = 0;   // creation order, for painting parents first
};

// The record of a live window, else null.
Wnd* WndGet(HWND hwnd);
// Every live window, in creation order.
const std::vector<HWND>& WndAll();
// The window a toolkit widget belongs to (the widget or its nearest ancestor
// that stands for a window), else 0.
HWND WndFromWidget(const QObject* widget);
// The client area's origin inside the toolkit widget.
QPoint WndClientOrigin(const Wnd* w);
// Recomputes the non-client layout (WM_NCCALCSIZE, scroll bars, menu bar) and
// sends WM_SIZE when the client size changed.
void WndRelayout(HWND hwnd, bool sendSize);
// The menu bar's strip: the widget placed there and its height (0 removes it).
void WndSetMenuBar(HWND hwnd, QWidget* bar, int height);
// Asks the screen to show the changed part of the retained image.
void WndShowImage(Wnd* w, const QRect& clientRect);
// Queues a message that comes from the toolkit (a scroll bar action, a close
// request) behind the input already queued.
void WndQueueInput(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Puts a scroll bar's thumb back to the stored position.
void WndSyncScrollBar(HWND hwnd, int bar);

// The class record of a name (matched without regard to case), else null.
WndClassRec* WndClassFind(const char* name);
// Whether input may reach the window: it and every ancestor enabled.
bool WndAcceptsInput(HWND hwnd);
// Pieces of DefWindowProc that need the window layer's state.
void WndStoreText(Wnd* w, const char* text);
void WndPosChanged(HWND hwnd, const WINDOWPOS* wp);
void WndActivated(HWND hwnd, bool active);
// Destroys the caret when its window goes.
void CaretWindowGone(HWND hwnd);
// Frees the widgets and records of destroyed windows (loop depth 0 only).
void WndFreeDead();
// Stops every timer of a window being destroyed and drops its queued messages.
void QueueForgetWindow(HWND hwnd);

// Whether the window's border is ours to draw: children, and pop-ups without
// a caption (a window with a caption has the window manager's frame).
inline bool WndDrawsOwnFrame(const Wnd* w) {
  if (w->style & WS_CHILD) return true;
  return (w->style & WS_POPUP) && (w->style & WS_CAPTION) != WS_CAPTION;
}
// A left, right or middle button-down message.
bool IsButtonDownMessage(UINT msg);

// Hooks for the menu layer, null until it sets them.
// Alt+character, Alt alone or F10 in a top-level window: opens its menu bar.
// Returns true when handled.
extern bool (*g_wndMenuKey)(HWND top, UINT msg, WPARAM wParam, LPARAM lParam);
// The menu of a class's menu name (`menuId` when the name is a number).
extern HMENU (*g_wndClassMenu)(HINSTANCE instance, const char* name, uintptr_t menuId);
// A top-level window gets its menu bar, while it is created (before any
// message; WndSetMenuBar then only records the strip) or later.
extern void (*g_wndMenuAttach)(HWND hwnd, HMENU menu);
// A window with a menu is destroyed (after WM_NCDESTROY, while its record
// still answers).
extern void (*g_wndMenuDetach)(HWND hwnd, HMENU menu);
