#include "platform/ui/window_widget.h"

#include <QCloseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QString>

#include "platform/ui/gdi_object.h"
#include "platform/ui/window_image.h"
#include "platform/ui/wnd.h"

WndWidget::WndWidget(HWND hwnd, QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags), hwnd_(hwnd) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_NoSystemBackground);
  setAutoFillBackground(false);
  setFocusPolicy(Qt::NoFocus);
  setMouseTracking(true);
  setContextMenuPolicy(Qt::NoContextMenu);
}

void WndWidget::PlaceQuietly(const QRect& r) {
  ++quiet_;
  setGeometry(r);
  --quiet_;
}

void WndWidget::paintEvent(QPaintEvent* e) {
  Wnd* w = WndGet(hwnd_);
  if (!w) return;
  QPainter p(this);
  QRect all = rect();
  QRect client = w->client;
  // Non-client parts not covered by child widgets: the border in the frame
  // colour, the rest (the corner between two scroll bars) in button face.
  QRegion nc = QRegion(all) - QRegion(client);
  if (!nc.isEmpty()) {
    bool border = (w->style & WS_BORDER) && WndDrawsOwnFrame(w);
    p.setClipRegion(nc & e->region());
    p.fillRect(all, SysColorQ(COLOR_BTNFACE));
    if (border) {
      p.setPen(QColor(Qt::black));
      p.drawRect(all.adjusted(0, 0, -1, -1));
    }
    p.setClipping(false);
  }
  if (w->surface && !client.isEmpty()) {
    SurfaceFlush(w->surface.get());
    // Rectangle by rectangle: the event's region leaves out the children, so
    // what they cover is neither copied here nor copied twice.
    for (const QRect& target : e->region() & client)
      p.drawImage(target, w->surface->image, target.translated(-client.topLeft()));
  }
}

void WndWidget::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  if (quiet_) return;
  // A size given by the window manager (or the toolkit, for a maximized
  // window): take it over and tell the window.
  Wnd* w = WndGet(hwnd_);
  if (!w || (w->style & WS_CHILD)) return;
  if (w->rect.size() == size()) return;
  SetWindowPos(hwnd_, 0, 0, 0, width(), height(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void WndWidget::moveEvent(QMoveEvent* e) {
  QWidget::moveEvent(e);
  if (quiet_) return;
  Wnd* w = WndGet(hwnd_);
  if (!w || (w->style & WS_CHILD) || !isWindow()) return;
  QPoint p = geometry().topLeft();
  if (w->rect.topLeft() == p) return;
  SetWindowPos(hwnd_, 0, p.x(), p.y(), 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void WndWidget::closeEvent(QCloseEvent* e) {
  // The window decides: the close box becomes SC_CLOSE in the queue.
  e->ignore();
  if (WndGet(hwnd_)) WndQueueInput(hwnd_, WM_SYSCOMMAND, SC_CLOSE, 0);
}

void WndWidget::changeEvent(QEvent* e) {
  QWidget::changeEvent(e);
  if (e->type() != QEvent::WindowStateChange || quiet_) return;
  Wnd* w = WndGet(hwnd_);
  if (!w || !isWindow()) return;
  Qt::WindowStates s = windowState();
  if ((s & Qt::WindowMinimized) && !w->minimized)
    WndQueueInput(hwnd_, WM_SYSCOMMAND, SC_MINIMIZE, 0);
  else if ((s & Qt::WindowMaximized) && !w->maximized)
    WndQueueInput(hwnd_, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
  else if (!(s & (Qt::WindowMinimized | Qt::WindowMaximized)) && (w->minimized || w->maximized))
    WndQueueInput(hwnd_, WM_SYSCOMMAND, SC_RESTORE, 0);
}

Code WindowSaveImage(HWND hwnd, const char* path) {
  Wnd* w = WndGet(hwnd);
  if (!w || !w->widget || !path) return 2;
  // Rendering through the widgets paints each window's retained image.
  QPixmap pm = w->widget->grab();
  return pm.save(QString::fromUtf8(path), "PNG") ? 0 : 8;
}
