/*
 * Converts control text between Windows-1252 and Qt strings, sends control events and colour
 * requests to the parent window, and binds a Qt widget to a control. CtlAttach stores the widget
 * in the control's Wnd record, and CtlWidget reads it back from there. Conversion goes one
 * character at a time, so one byte gives one character and the reverse.
 */
#include "platform/ui/control_common.h"

#include <QWidget>

#include "platform/os/text.h"
#include "platform/ui/gdi.h"
#include "platform/ui/gdi_object.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/window_widget.h"
#include "platform/ui/wnd.h"

QString CtlToQt(const char* text, size_t n) {
  QString out;
  if (!text) return out;
  for (size_t i = 0; i < n && text[i]; ++i)
    out += QChar(static_cast<char32_t>(TextCharToUnicode(static_cast<unsigned char>(text[i]))));
  return out;
}

std::string CtlFromQt(const QString& text) {
  std::string out;
  out.reserve(static_cast<size_t>(text.size()));
  // Walking code points instead of UTF-16 units turns a character beyond the BMP into one '?', not
  // two. A result of 0 becomes '?' as well, so the string holds no embedded NUL.
  for (char32_t cp : text.toUcs4()) {
    int c = TextCharFromUnicode(cp);
    out += c > 0 ? static_cast<char>(c) : '?';
  }
  return out;
}

void CtlNotify(HWND control, UINT code) {
  HWND parent = GetParent(control);
  if (!parent) return;
  SendMessage(parent, WM_COMMAND, CommandWParam(static_cast<UINT>(GetDlgCtrlID(control))),
              CommandLParam(control, code));
}

void CtlAttach(HWND control, QWidget* widget) {
  Wnd* w = WndGet(control);
  if (!w || !widget) return;
  widget->setParent(w->widget);
  widget->setFocusPolicy(Qt::NoFocus);
  widget->setContextMenuPolicy(Qt::NoContextMenu);
  widget->setGeometry(w->client);
  widget->setEnabled(!(w->style & WS_DISABLED));
  CtlApplyFont(widget, w->font);
  w->native = widget;
}

QWidget* CtlWidget(HWND control) {
  Wnd* w = WndGet(control);
  return w ? w->native : nullptr;
}

void CtlApplyFont(QWidget* widget, HFONT font) {
  if (!widget) return;
  if (GdiFont* f = FontResolve(font)) widget->setFont(f->font);
}

HBRUSH CtlColor(HWND control, HDC dc, UINT type) {
  HWND parent = GetParent(control);
  LRESULT r = parent ? SendMessage(parent, WM_CTLCOLOR, dc, CtlColorLParam(control, type))
                     : DefWindowProc(control, WM_CTLCOLOR, dc, CtlColorLParam(control, type));
  // A zero answer, from the parent or the default procedure, falls back to the window colour's
  // brush.
  return r ? static_cast<HBRUSH>(r) : GetSysColorBrush(COLOR_WINDOW);
}
