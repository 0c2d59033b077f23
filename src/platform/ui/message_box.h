// Message boxes and beeps.
//
// MessageBox shows `text` (Windows-1252, line breaks kept, '&' shown as it
// is) under `caption` with a set of buttons and an icon, runs our modal loop
// with `owner`'s top-level window disabled, and returns the id of the button
// pressed (IDOK, IDCANCEL, IDYES, ...). Esc and the close box give IDCANCEL
// only where there is a Cancel button (an OK-only box gives IDOK); Enter
// presses the default button. A WM_QUIT met by the loop ends the box with
// the Cancel button's answer (IDNO, or the last button, where there is none)
// and is posted again. MB_TASKMODAL and MB_SYSTEMMODAL disable every
// top-level window of the program while the box is up; a system-modal box
// also stays on top. 0 when the box cannot be shown.
#pragma once

#include "platform/os/hook.h"
#include "platform/ui/dialog.h"

// clang-format off
enum : UINT {
  MB_OK = 0x0000, MB_OKCANCEL = 0x0001, MB_ABORTRETRYIGNORE = 0x0002, MB_YESNOCANCEL = 0x0003,
  MB_YESNO = 0x0004, MB_RETRYCANCEL = 0x0005, MB_TYPEMASK = 0x000F,
  MB_ICONHAND = 0x0010, MB_ICONSTOP = 0x0010, MB_ICONQUESTION = 0x0020, MB_ICONEXCLAMATION = 0x0030,
  MB_ICONASTERISK = 0x0040, MB_ICONINFORMATION = 0x0040, MB_ICONMASK = 0x00F0,
  MB_DEFBUTTON1 = 0x0000, MB_DEFBUTTON2 = 0x0100, MB_DEFBUTTON3 = 0x0200, MB_DEFMASK = 0x0F00,
  MB_APPLMODAL = 0x0000, MB_SYSTEMMODAL = 0x1000, MB_TASKMODAL = 0x2000, MB_MODEMASK = 0x3000,
  MB_NOFOCUS = 0x8000,
};
// clang-format on

int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT style);

// The sound of a style's icon (MB_ICONHAND ... MB_ICONASTERISK, MB_OK the
// default sound, 0xFFFFFFFF the plain speaker beep). Goes through the hook
// below, whose default rings the display's bell; tests record the calls.
// void MessageBeep(UINT type) is declared in window.h.
extern Hook<void(UINT type)> g_hookMessageBeep;
