#include "platform/ui/screen_flush.h"

#include <QCoreApplication>

#include "platform/ui/window.h"
#include "platform/ui/window_widget.h"
#include "platform/ui/wnd.h"

void UiScreenFlush(HWND hwnd) {
  if (!IsWindow(hwnd)) return;
  UpdateWindow(hwnd);
  if (Wnd* w = WndGet(hwnd); w && w->widget) w->widget->repaint();
  // A window shown just now is mapped by the display server; let the toolkit
  // finish that and flush, leaving input where it waits.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
