// Pieces the built-in controls share: text between Windows-1252 and the
// toolkit, notifications to the parent, the control's widget.
#pragma once

#include <QString>
#include <string>

#include "platform/ui/window.h"

class QWidget;

// Windows-1252 bytes (up to `n` or the NUL) as toolkit text.
QString CtlToQt(const char* text, size_t n = static_cast<size_t>(-1));
// Toolkit text as Windows-1252; a character without a form becomes '?'.
std::string CtlFromQt(const QString& text);
// Sends WM_COMMAND(id, MAKELONG(control, code)) to the control's parent.
void CtlNotify(HWND control, UINT code);
// Makes `widget` the control's own widget: it fills the client area, takes
// no focus and no context menu of its own, and shows the control's font.
void CtlAttach(HWND control, QWidget* widget);
// The control's widget, else null.
QWidget* CtlWidget(HWND control);
// Shows a font on a widget (0: the system font).
void CtlApplyFont(QWidget* widget, HFONT font);
// The brush and colours the parent asks for (WM_CTLCOLOR), set on `dc`.
HBRUSH CtlColor(HWND control, HDC dc, UINT type);
// Tells the dialog manager that a control took the focus (it moves the
// default push button's look). Does nothing outside dialogs.
void DlgControlFocused(HWND control);
// Whether `hwnd` is a dialog made by the dialog calls.
bool DlgIsDialog(HWND hwnd);
