/*
 * Shows an inverted frame over a window: WindowTrackRect finds or makes the one overlay widget
 * kept for that window, fits it to the client area and gives it a band, which its paint handler
 * then inverts.
 */
#include "platform/ui/tracking_line.h"

#include <QPainter>
#include <QPointer>
#include <QWidget>
#include <map>

#include "platform/ui/window_widget.h"
#include "platform/ui/wnd.h"

namespace {

class TrackOverlay : public QWidget {
 public:
  explicit TrackOverlay(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
  }
  QRect band;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    // The black passed to fillRect has no effect on the result: this mode flips the pixels already
    // there.
    p.setCompositionMode(QPainter::RasterOp_NotDestination);
    p.fillRect(band, Qt::black);
  }
};

std::map<HWND, QPointer<TrackOverlay>>& Overlays() {
  static auto* m = new std::map<HWND, QPointer<TrackOverlay>>();
  return *m;
}

}  // namespace

BOOL WindowTrackRect(HWND hwnd, const RECT* r) {
  Wnd* w = WndGet(hwnd);
  auto& all = Overlays();
  if (!w || !w->widget) {
    // Forgets the entry, so the map does not keep handles of dead windows.
    all.erase(hwnd);
    return FALSE;
  }
  QPointer<TrackOverlay>& o = all[hwnd];
  if (!r || r->right <= r->left || r->bottom <= r->top) {
    if (o) o->hide();
    return TRUE;
  }
  if (!o) o = new TrackOverlay(w->widget);
  QRect band(r->left, r->top, r->right - r->left, r->bottom - r->top);
  o->setGeometry(w->client);
  o->band = band;
  o->raise();
  o->show();
  o->update();
  return TRUE;
}
