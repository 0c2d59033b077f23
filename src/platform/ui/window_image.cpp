#include "platform/ui/window_image.h"

#include <QPixmap>
#include <QString>

#include "platform/ui/window_widget.h"
#include "platform/ui/wnd.h"

Code WindowSaveImage(HWND hwnd, const char* path) {
  Wnd* w = WndGet(hwnd);
  if (!w || !w->widget || !path) return 2;
  // Rendering through the widgets paints each window's retained image.
  QPixmap pm = w->widget->grab();
  return pm.save(QString::fromUtf8(path), "PNG") ? 0 : 8;
}
