// Calls between the files of the window layer that nothing above the layer
// uses, grouped by the file that defines them. A file of the layer that
// needs another file's function includes this header (or that file's own
// header) and never declares it itself.
#pragma once

#include "platform/ui/window.h"

class QRect;

// button.cpp, edit.cpp, static_control.cpp, scrollbar_control.cpp,
// listbox.cpp, combobox.cpp: the procedures of the built-in control classes,
// registered by control_common.cpp.
WNDPROC ButtonClassProc();
WNDPROC EditClassProc();
WNDPROC StaticClassProc();
WNDPROC ScrollBarClassProc();
WNDPROC ListBoxClassProc();
WNDPROC ComboBoxClassProc();

// cursor.cpp
// Moves a pointer position into the clip rectangle; true when it was outside.
bool CursorConfine(POINT* p);
// Shows (or ends) the hourglass of the busy pump.
void CursorBusy(bool on);

// font.cpp
// The stock fonts (SYSTEM_FONT and the other font indexes of GetStockObject),
// made the first time each is asked for.
HFONT FontStock(int index);

// system_params.cpp
// The primary screen's rectangle, and its work area (without panels).
QRect UiScreenRect();
QRect UiWorkRect();

// session_signals.cpp
// Turns SIGTERM and SIGHUP into the end-of-session messages.
void SessionSignalsInstall();
