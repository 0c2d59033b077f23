/*
 * Brings the program's windows to the front by raising them in order, the given one first and an
 * active modal one last, since a raised widget goes above those raised before it.
 */
#include "platform/ui/window_raise.h"

#include <QApplication>
#include <QWidget>

#include "platform/ui/window.h"
#include "platform/ui/window_widget.h"
#include "platform/ui/wnd.h"

void UiWindowRaise(HWND top) {
  Wnd* w = WndGet(top);
  if (!w || !w->widget) return;
  if (IsIconic(top)) ShowWindow(top, SW_RESTORE);
  QWidget* main = w->widget;
  main->raise();
  for (QWidget* other : QApplication::topLevelWidgets()) {
    if (other != main && other->isVisible() && other->isWindow()) other->raise();
  }
  QWidget* modal = QApplication::activeModalWidget();
  if (modal) {
    modal->raise();
    modal->activateWindow();
  } else {
    SetActiveWindow(top);
  }
}
