// Window classes and windows: registration, creation and destruction, show
// states and geometry, parent, owner, ids, text, styles, slots, enabling,
// focus, capture, invalidation, scrolling, a window's own scroll bars,
// timers and cursors.
//
// Every call refuses a handle that is not a live window (0, a handle of
// another kind, or one whose window was destroyed): it returns 0/FALSE and
// does nothing.
#pragma once

#include "platform/ui/win_keys.h"
#include "platform/ui/win_messages.h"
#include "platform/ui/win_styles.h"
#include "platform/ui/win_types.h"

using LONG_PTR = intptr_t;

// Classes. A class name is matched without regard to case. Registering a
// name twice fails (returns 0). The class procedure receives every message.
ATOM RegisterClass(const WNDCLASS* wc);
BOOL UnregisterClass(LPCSTR className, HINSTANCE instance);
BOOL GetClassInfo(HINSTANCE instance, LPCSTR className, WNDCLASS* out);
// Copies the class name (cut to `size` with its NUL); returns its length.
int GetClassName(HWND hwnd, LPSTR out, int size);

// Class slots: negative GCL_* indices (pointer-sized values), or byte offsets
// into the class extra bytes (GetClassWord 2 bytes, GetClassLong 4 bytes,
// GetClassLongPtr 8 bytes). An offset outside the extra bytes returns 0.
WORD GetClassWord(HWND hwnd, int index);
WORD SetClassWord(HWND hwnd, int index, WORD value);
LONG_PTR GetClassLong(HWND hwnd, int index);
LONG_PTR SetClassLong(HWND hwnd, int index, LONG_PTR value);
LONG_PTR GetClassLongPtr(HWND hwnd, int index);
LONG_PTR SetClassLongPtr(HWND hwnd, int index, LONG_PTR value);

// Creation. Sends WM_GETMINMAXINFO (top-level), WM_NCCREATE, WM_NCCALCSIZE,
// WM_CREATE (-1 fails the creation: the window is destroyed and 0 returned),
// then WM_SIZE and WM_MOVE; WS_VISIBLE shows the window at the end. For a
// child, `menuOrId` is its id. CW_USEDEFAULT places and sizes a top-level
// window. Returns 0 for an unknown class or a bad parent.
HWND CreateWindowEx(DWORD exStyle, LPCSTR className, LPCSTR text, DWORD style, int x, int y, int cx, int cy,
                    HWND parent, HMENU menuOrId, HINSTANCE instance, LPVOID param);
HWND CreateWindow(LPCSTR className, LPCSTR text, DWORD style, int x, int y, int cx, int cy, HWND parent, HMENU menuOrId,
                  HINSTANCE instance, LPVOID param);
// Destroys the window, its owned windows and its children: WM_DESTROY goes to
// the window before its children, WM_NCDESTROY to the children first. The
// handle is refused from then on; the toolkit widget is deleted when the
// outermost loop runs again. Destroying a window from inside one of its own
// messages is safe: the procedure returns normally, later calls are refused.
BOOL DestroyWindow(HWND hwnd);
BOOL IsWindow(HWND hwnd);

// Show states. ShowWindow returns whether the window was visible before.
BOOL ShowWindow(HWND hwnd, int cmd);
BOOL IsWindowVisible(HWND hwnd);  // the window and every ancestor shown
BOOL IsIconic(HWND hwnd);
BOOL IsZoomed(HWND hwnd);
BOOL OpenIcon(HWND hwnd);
BOOL CloseWindow(HWND hwnd);  // minimizes, as the old call did

// Geometry. Window rectangles are in screen coordinates; a child's position
// in MoveWindow/SetWindowPos is in its parent's client coordinates.
BOOL MoveWindow(HWND hwnd, int x, int y, int cx, int cy, BOOL repaint);
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
BOOL GetWindowRect(HWND hwnd, RECT* out);
BOOL GetClientRect(HWND hwnd, RECT* out);
BOOL ClientToScreen(HWND hwnd, POINT* pt);
BOOL ScreenToClient(HWND hwnd, POINT* pt);
// Maps `count` points from one window's client coordinates to another's
// (0 = the screen).
int MapWindowPoints(HWND from, HWND to, POINT* pts, UINT count);
BOOL AdjustWindowRect(RECT* rect, DWORD style, BOOL menu);
int GetSystemMetrics(int index);
BOOL BringWindowToTop(HWND hwnd);
// The deepest visible, enabled child under a point (client coordinates of
// `parent`), the parent itself, or 0 outside it.
HWND ChildWindowFromPoint(HWND parent, POINT pt);
HWND WindowFromPoint(POINT screenPt);

// Rectangles.
BOOL SetRect(RECT* r, int left, int top, int right, int bottom);
BOOL SetRectEmpty(RECT* r);
BOOL CopyRect(RECT* dst, const RECT* src);
BOOL IsRectEmpty(const RECT* r);
BOOL PtInRect(const RECT* r, POINT pt);
BOOL OffsetRect(RECT* r, int dx, int dy);
BOOL InflateRect(RECT* r, int dx, int dy);
BOOL IntersectRect(RECT* dst, const RECT* a, const RECT* b);  // FALSE and empty when they do not meet
BOOL UnionRect(RECT* dst, const RECT* a, const RECT* b);
BOOL EqualRect(const RECT* a, const RECT* b);

// Parent, owner and relatives. A top-level window's "parent" argument at
// creation is its owner: owner links stay out of the toolkit's parent tree.
HWND GetParent(HWND hwnd);  // the parent of a child, else the owner
HWND SetParent(HWND hwnd, HWND newParent);
HWND GetWindow(HWND hwnd, UINT cmd);
HWND GetTopWindow(HWND hwnd);
BOOL IsChild(HWND parent, HWND hwnd);
HWND GetDesktopWindow();
// The first window (children of the desktop, in creation order) of the class
// and with the text given; a null argument matches anything.
HWND FindWindow(LPCSTR className, LPCSTR text);
// Calls `proc` for each top-level window (creation order), or each child and
// grandchild of `parent`, until it returns FALSE. Returns FALSE when stopped.
using WNDENUMPROC = BOOL (*)(HWND hwnd, LPARAM lParam);
BOOL EnumWindows(WNDENUMPROC proc, LPARAM lParam);
BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lParam);
int GetDlgCtrlID(HWND hwnd);
HWND GetDlgItem(HWND parent, int id);
// The top-level window a window belongs to (itself for a top-level window).
HWND WindowTopLevel(HWND hwnd);

// Text. Windows-1252; WM_SETTEXT/WM_GETTEXT reach the procedure, whose
// DefWindowProc keeps the text.
BOOL SetWindowText(HWND hwnd, LPCSTR text);
int GetWindowText(HWND hwnd, LPSTR out, int size);
int GetWindowTextLength(HWND hwnd);

// Window slots: negative GWL_* indices, or byte offsets into the extra bytes
// (Word 2, Long 4 sign-extended, LongPtr 8). Setting GWL_WNDPROC replaces the
// procedure and returns the previous one (subclassing); GWL_STYLE changes the
// style bits only.
WORD GetWindowWord(HWND hwnd, int index);
WORD SetWindowWord(HWND hwnd, int index, WORD value);
LONG_PTR GetWindowLong(HWND hwnd, int index);
LONG_PTR SetWindowLong(HWND hwnd, int index, LONG_PTR value);
LONG_PTR GetWindowLongPtr(HWND hwnd, int index);
LONG_PTR SetWindowLongPtr(HWND hwnd, int index, LONG_PTR value);
LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// What a procedure passes on: the default handling of every message.
LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// Enabling. Disabling a window stops input to it and its children (never to
// the top-level windows it owns), sends WM_ENABLE, and takes the focus away
// from it. Returns whether the window was disabled before.
BOOL EnableWindow(HWND hwnd, BOOL enable);
BOOL IsWindowEnabled(HWND hwnd);

// Focus, activation, capture. SetFocus sends WM_KILLFOCUS to the window that
// loses it, then WM_SETFOCUS; it returns the previous focus. A focus change
// asked for inside WM_SETFOCUS/WM_KILLFOCUS runs after the current one.
HWND SetFocus(HWND hwnd);
HWND GetFocus();
HWND SetActiveWindow(HWND hwnd);
HWND GetActiveWindow();
HWND SetCapture(HWND hwnd);
BOOL ReleaseCapture();
HWND GetCapture();

// Invalidation and painting. The update region of a window collects
// invalidated client areas; one WM_PAINT serves it all.
BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase);  // null rect: the whole client area
BOOL ValidateRect(HWND hwnd, const RECT* rect);
BOOL InvalidateRgn(HWND hwnd, HRGN rgn, BOOL erase);
BOOL ValidateRgn(HWND hwnd, HRGN rgn);
BOOL UpdateWindow(HWND hwnd);  // sends WM_PAINT at once when the update region is not empty
BOOL RedrawWindow(HWND hwnd, const RECT* rect, HRGN rgn, UINT flags);
// The bounding box of the update region; FALSE when it is empty.
BOOL GetUpdateRect(HWND hwnd, RECT* out, BOOL erase);
// Moves the pixels of `scroll` (null: the client area) by dx, dy, clipped to
// `clip`; the uncovered part joins the update region, and the update region
// inside moves along. With a null `scroll` the children move too.
BOOL ScrollWindow(HWND hwnd, int dx, int dy, const RECT* scroll, const RECT* clip);

// A window's own scroll bars (WS_HSCROLL/WS_VSCROLL; SB_HORZ, SB_VERT). They
// are non-client: showing one shrinks the client area and sends WM_SIZE at
// once. Positions are 16-bit. The bar sends WM_HSCROLL/WM_VSCROLL; its thumb
// returns to the stored position after each action.
int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw);  // returns the previous position
int GetScrollPos(HWND hwnd, int bar);
BOOL SetScrollRange(HWND hwnd, int bar, int minPos, int maxPos, BOOL redraw);
BOOL GetScrollRange(HWND hwnd, int bar, int* minPos, int* maxPos);
int SetScrollInfo(HWND hwnd, int bar, const SCROLLINFO* info, BOOL redraw);
BOOL GetScrollInfo(HWND hwnd, int bar, SCROLLINFO* info);
BOOL ShowScrollBar(HWND hwnd, int bar, BOOL show);
BOOL EnableScrollBar(HWND hwnd, int bar, UINT arrows);

// Timers. A timer sends WM_TIMER (or calls its procedure) when it is due and
// nothing else waits; missed periods coalesce into one message. SetTimer with
// the id of a running timer restarts it. With a null window the id is made up
// and returned.
UINT SetTimer(HWND hwnd, UINT id, UINT elapse, TIMERPROC proc);
BOOL KillTimer(HWND hwnd, UINT id);

// Cursors. LoadCursor(0, IDC_*) gives the standard shapes; other cursors come
// from the resources. SetCursor shows the shape at once and returns the
// previous one; DefWindowProc's WM_SETCURSOR sets the class cursor in the
// client area.
HCURSOR LoadCursor(HINSTANCE instance, uintptr_t idOrName);
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();
BOOL DestroyCursor(HCURSOR cursor);
BOOL GetCursorPos(POINT* out);
BOOL SetCursorPos(int x, int y);
int ShowCursor(BOOL show);
// Confines the pointer to a screen rectangle (null frees it): mouse messages
// report positions inside it, and on a real display the pointer is put back.
BOOL ClipCursor(const RECT* r);
BOOL GetClipCursor(RECT* out);

// The caret: one for the program, owned by a window. It blinks inverted over
// the window (on a raised overlay, so drawing never has to hide it) while its
// hide count is 0. `bitmap` 0 makes it solid, 1 gray; width 0 is a border's
// width.
BOOL CreateCaret(HWND hwnd, HBITMAP bitmap, int cx, int cy);
BOOL DestroyCaret();
BOOL ShowCaret(HWND hwnd);  // 0: the caret's own window
BOOL HideCaret(HWND hwnd);
BOOL SetCaretPos(int x, int y);
BOOL GetCaretPos(POINT* out);
void SetCaretBlinkTime(UINT ms);
UINT GetCaretBlinkTime();

// The colour of a system colour index, from the pinned palette.
COLORREF GetSysColor(int index);

void MessageBeep(UINT type);

// The milliseconds of the system tick (the platform tick).
DWORD GetTickCount();
UINT GetDoubleClickTime();
// System parameters the program reads: SPI_GETKEYBOARDSPEED (0 slow to 31
// fast) and SPI_GETKEYBOARDDELAY (0 short to 3 long) into *(int*)out.
enum : UINT { SPI_GETKEYBOARDSPEED = 10, SPI_GETKEYBOARDDELAY = 22 };
BOOL SystemParametersInfo(UINT action, UINT param, void* out, UINT winIni);
