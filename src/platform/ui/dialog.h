// Dialogs from templates: modal (DialogBox, with our own nested loop and the
// owner disabled) and modeless (CreateDialog, for panes beside a window),
// the dialog procedure, the calls on a dialog's items and the keyboard of
// the dialog manager (IsDialogMessage).
//
// A dialog procedure returns TRUE for a message it handled, FALSE to let the
// default dialog handling run. WM_INITDIALOG returns TRUE to have the focus
// put on the control in wParam (the first tab stop), FALSE when it set the
// focus itself. For WM_CTLCOLOR the procedure returns the brush.
// Plain C++ without the toolkit: the resource compiler takes its constants
// from here.
#pragma once

#include "platform/os/resource.h"
#include "platform/ui/controls.h"
#include "platform/ui/window.h"

using DLGPROC = LRESULT (*)(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam);

// clang-format off
enum : int { IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7 };
constexpr int IDC_STATIC = -1;  // the id of controls nobody asks for
constexpr DWORD DS_ABSALIGN = 0x01; constexpr DWORD DS_SYSMODAL = 0x02; constexpr DWORD DS_3DLOOK = 0x04;
constexpr DWORD DS_LOCALEDIT = 0x20;
constexpr DWORD DS_SETFONT = 0x40; constexpr DWORD DS_MODALFRAME = 0x80;
constexpr DWORD DS_NOIDLEMSG = 0x100; constexpr DWORD DS_CENTER = 0x800;
enum : UINT {
  WM_NEXTDLGCTL = 0x0028,   // wParam control (lParam TRUE) or direction (lParam FALSE: 0 next, 1 previous)
  DM_GETDEFID = WM_USER,    // MAKELONG(id, DC_HASDEFID), or 0 without a default push button
  DM_SETDEFID = WM_USER + 1,
};
enum : WORD { DC_HASDEFID = 0x534B };
// Slots of a dialog window (GetWindowLongPtr): the result of the message
// being handled, the procedure, and one for the program.
enum : int { DWL_MSGRESULT = 0, DWL_DLGPROC = 8, DWL_USER = 16 };
constexpr int DLGWINDOWEXTRA = 24;
// clang-format on

// The class of dialogs made without a class of their own.
constexpr const char* kDialogClass = "#32770";

// Modal dialogs: builds the dialog from template `name` (MAKEINTRESOURCE or
// a name), disables `owner`, runs until EndDialog and returns its result.
// -1 when the dialog cannot be made (no such template, an unknown control
// class). WM_QUIT ends the dialog with IDCANCEL and is posted again.
LRESULT DialogBox(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC proc);
LRESULT DialogBoxParam(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC proc, LPARAM param);
// The same from a template block (the layout the resource compiler writes).
LRESULT DialogBoxIndirectParam(HINSTANCE instance, const void* block, size_t size, HWND owner, DLGPROC proc,
                               LPARAM param);
// Modeless dialogs: returns the dialog (shown when the template says
// WS_VISIBLE), or 0. The caller's loop passes its messages through
// IsDialogMessage and destroys the dialog with DestroyWindow.
HWND CreateDialog(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC proc);
HWND CreateDialogParam(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC proc, LPARAM param);
HWND CreateDialogIndirectParam(HINSTANCE instance, const void* block, size_t size, HWND owner, DLGPROC proc,
                               LPARAM param);
// Ends a modal dialog with `result` once its procedure returns (the dialog
// is hidden, the owner enabled again, then the dialog destroyed). For a
// modeless dialog it only hides it. FALSE when `dlg` is not a dialog.
BOOL EndDialog(HWND dlg, LRESULT result);
// The default handling of a dialog's messages, for dialogs of the program's
// own classes (their class procedure passes what it does not handle here).
LRESULT DefDlgProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam);

// The keyboard of a dialog: when `msg` is for the dialog or one of its
// controls, handles Tab and Shift+Tab (tab stops in template order, skipping
// hidden and disabled controls), the arrows inside a WS_GROUP range,
// mnemonics (Alt+letter, or the letter alone when the focus control does not
// want characters), Enter (the focus push button, else the default id) and
// Esc (IDCANCEL); anything else is translated (TranslateMessage) and
// dispatched. Returns TRUE when it took the message, FALSE when the message
// is for another window.
BOOL IsDialogMessage(HWND dlg, MSG* msg);

// Items.
BOOL SetDlgItemText(HWND dlg, int id, LPCSTR text);
UINT GetDlgItemText(HWND dlg, int id, LPSTR out, int size);
BOOL SetDlgItemInt(HWND dlg, int id, UINT value, BOOL isSigned);
// The item's text as a number (spaces around it allowed); *ok (may be null)
// is FALSE and 0 returned for no number, junk or a value out of range.
UINT GetDlgItemInt(HWND dlg, int id, BOOL* ok, BOOL isSigned);
BOOL CheckDlgButton(HWND dlg, int id, UINT check);
UINT IsDlgButtonChecked(HWND dlg, int id);
// Checks `check` and clears every other radio button with an id in [first, last].
BOOL CheckRadioButton(HWND dlg, int first, int last, int check);
LRESULT SendDlgItemMessage(HWND dlg, int id, UINT msg, WPARAM wParam, LPARAM lParam);
// The next (or previous) tab stop after `control` in template order, visible
// and enabled, wrapping around; `control` 0 starts at the beginning.
HWND GetNextDlgTabItem(HWND dlg, HWND control, BOOL previous);
// The next (or previous) visible, enabled control of `control`'s WS_GROUP range, wrapping.
HWND GetNextDlgGroupItem(HWND dlg, HWND control, BOOL previous);
// Dialog units to pixels by the dialog's font: x * base width / 4, y * base height / 8.
BOOL MapDialogRect(HWND dlg, RECT* r);
// MAKELONG(base width, base height) of the system font.
LONG GetDialogBaseUnits();
