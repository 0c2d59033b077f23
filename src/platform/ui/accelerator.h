// Accelerator tables: keys that run commands, looked up before a message is
// translated and dispatched.
#pragma once

#include "platform/os/resource.h"  // MAKEINTRESOURCE
#include "platform/ui/win_types.h"

// One entry: a virtual key with FVIRTKEY (and the modifiers that must be
// held, exactly), otherwise a character (with FALT when Alt must be held).
struct ACCEL {
  BYTE fVirt;
  WORD key;
  WORD cmd;
};
enum : BYTE { FVIRTKEY = 0x01, FNOINVERT = 0x02, FSHIFT = 0x04, FCONTROL = 0x08, FALT = 0x10 };

// The accelerator table `name` (MAKEINTRESOURCE or a name) of the program's
// resources, or 0.
HACCEL LoadAccelerators(HINSTANCE instance, LPCSTR name);
// A table of `count` entries (1..32767), or 0.
HACCEL CreateAcceleratorTable(const ACCEL* entries, int count);
BOOL DestroyAcceleratorTable(HACCEL table);
// Copies up to `count` entries; with a null `out`, returns the table's size.
int CopyAcceleratorTable(HACCEL table, ACCEL* out, int count);

// When `msg` is a key-down (virtual keys) or character message (characters)
// of an entry, runs the entry's command and returns TRUE; the message must
// then not be translated or dispatched. Otherwise returns 0.
//
// Running the command: when the command is an item of `hwnd`'s menu, the
// window gets WM_INITMENU and WM_INITMENUPOPUP for each popup down to the one
// that holds the item (so the item's state is set), then WM_COMMAND (wParam
// the command, lParam MAKELONG(0, 1)) unless the item or a popup above it is
// grayed or disabled. Commands not in the menu are sent directly. Nothing is
// sent while the window is disabled or minimized, or the mouse is captured;
// the key is used up all the same.
int TranslateAccelerator(HWND hwnd, HACCEL table, MSG* msg);
