// Spin: a value field with up and down arrows (window class "Spin"), used
// as a record counter ("3 of 05") and for small counts. It shows the value
// and, after it, its text; the arrows and the Up and Down keys change the
// value by one, repeating while held (first after ten times the keyboard
// speed, then at the speed). It reports to its parent with WM_COMMAND:
// code 1 when the focused part changes, code 2 when the value changes.
#pragma once

#include "platform/ui/win_types.h"

// clang-format off
enum : UINT {
  SPIN_SETTEXT = 1025,     // lParam text (copied)
  SPIN_GETTEXT = 1026,     // wParam size, lParam buffer: the length copied
  SPIN_SETTEXT2 = 1027,  SPIN_GETTEXT2 = 1028,   // a further text, kept for the owner
  SPIN_SETTEXT3 = 1029,  SPIN_GETTEXT3 = 1030,
  SPIN_SETVALUE = 1031,    // wParam value: clamped to the range, repainted, code 2 sent
  SPIN_GETVALUE = 1032,
  SPIN_SETFOCUSPART = 1033,  // wParam part: code 1 sent
  SPIN_GETFOCUSPART = 1034,
  SPIN_SETRANGE = 1035,    // lParam MAKELONG(minimum, maximum): the previous range; the value is pulled in
  SPIN_GETRANGE = 1036,
  SPIN_SETWORD = 1037,     // wParam: the owner's word
  SPIN_GETWORD = 1038,
};
enum : WORD { SPINN_FOCUSPART = 1, SPINN_VALUE = 2 };
// Focused parts.
enum : int { kSpinPartNone = 0, kSpinPartUp = 1, kSpinPartDown = 2 };
// clang-format on

inline constexpr char kSpinClass[] = "Spin";

// Registers the class (once; later calls do nothing). FALSE when it cannot.
BOOL SpinRegister(HINSTANCE instance);
