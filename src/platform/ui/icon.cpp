// Icons: the standard ones from the style, drawing one, and the class icon
// as a top-level window's icon.
#include <QApplication>
#include <QIcon>
#include <QPainter>
#include <QStyle>
#include <map>

#include "platform/ui/gdi_object.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/window.h"

// Makes icons as drawing objects in the shared handle table, draws them and frees them. LoadIcon
// builds each standard icon from the application style once and then hands out the same handle,
// while DrawIcon and DestroyIcon look the handle up again on each call.
HICON IconFromImage(const QImage& image) {
  if (image.isNull()) return 0;
  auto* i = new GdiIcon();
  i->image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  return GdiAdd(i);
}

HICON LoadIcon(HINSTANCE instance, uintptr_t id) {
  UiStart();
  if (instance != 0) return 0;
  static auto* standard = new std::map<uintptr_t, HICON>();
  auto it = standard->find(id);
  if (it != standard->end()) return it->second;
  QStyle::StandardPixmap sp;
  // An id outside these five returns 0 before anything is cached.
  switch (id) {
    case IDI_HAND:
      sp = QStyle::SP_MessageBoxCritical;
      break;
    case IDI_QUESTION:
      sp = QStyle::SP_MessageBoxQuestion;
      break;
    case IDI_EXCLAMATION:
      sp = QStyle::SP_MessageBoxWarning;
      break;
    case IDI_ASTERISK:
      sp = QStyle::SP_MessageBoxInformation;
      break;
    case IDI_APPLICATION:
      sp = QStyle::SP_DesktopIcon;
      break;
    default:
      return 0;
  }
  QImage img = QApplication::style()->standardIcon(sp).pixmap(32, 32).toImage();
  HICON h = IconFromImage(img);
  // The cached handle is shared by later callers, so it is marked stock and DestroyIcon refuses
  // it.
  if (GdiObj* o = GdiGet(h)) o->stock = true;
  (*standard)[id] = h;
  return h;
}

BOOL DrawIcon(HDC hdc, int x, int y, HICON icon) {
  GdiDc* d = GdiGetDc(hdc);
  GdiIcon* i = GdiGetIcon(icon);
  if (!d || !i) return FALSE;
  QPainter* p = DcPainter(d);
  // The context's origin is added to the position: origin (10, 20) with x = 5, y = 5 passes (15,
  // 25). The image keeps its own size.
  p->drawImage(QPoint(x, y) + d->st.org, i->image);
  return TRUE;
}

BOOL DestroyIcon(HICON icon) {
  GdiIcon* i = GdiGetIcon(icon);
  if (!i || i->stock) return FALSE;
  GdiFree(icon);
  return TRUE;
}
