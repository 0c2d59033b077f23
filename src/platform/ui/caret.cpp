// The caret: one for the program, an inverted overlay over its window that
// blinks by the toolkit's timer while its hide count is 0.
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "platform/ui/message_queue.h"
#include "platform/ui/window.h"
#include "platform/ui/window_widget.h"
#include "platform/ui/wnd.h"

namespace {

// Keeps one Caret record for the whole program and shows it as a small child widget over the
// owner's widget. The public calls change the record and then go through Place, directly or by
// Restart, which is where position and visibility are applied. The overlay shows while the hide
// count is 0 and the blink phase is on, so a caret made by CreateCaret needs ShowCaret before it
// appears.
class CaretOverlay : public QWidget {
 public:
  explicit CaretOverlay(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
  }
  bool gray = false;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    // Inverts the pixels below, so the fill colour has no effect.
    p.setCompositionMode(QPainter::RasterOp_NotDestination);
    if (!gray) {
      p.fillRect(rect(), Qt::black);
      return;
    }
    // A checkerboard: even rows start at x = 0, odd rows at x = 1.
    for (int y = 0; y < height(); ++y)
      for (int x = (y & 1); x < width(); x += 2) p.fillRect(x, y, 1, 1, Qt::black);
  }
};

struct Caret {
  HWND owner = 0;
  // Turns null by itself when the owner's widget deletes its children, hence the tests before use.
  QPointer<CaretOverlay> overlay;
  QTimer* blink = nullptr;
  int hide = 1;  // a new caret is hidden
  bool on = false;
  QPoint pos;
  QSize size;
  UINT blinkMs = 530;
};

Caret& The() {
  static auto* c = new Caret();
  return *c;
}

void Place() {
  Caret& c = The();
  Wnd* w = WndGet(c.owner);
  if (!c.overlay || !w) return;
  // The overlay's parent is the whole window, so the client origin is added: origin (3, 22) and
  // position (10, 5) give (13, 27).
  c.overlay->setGeometry(QRect(w->client.topLeft() + c.pos, c.size));
  c.overlay->raise();
  bool visible = c.hide == 0 && c.on;
  c.overlay->setVisible(visible);
}

void Restart() {
  Caret& c = The();
  // Starting a new on phase keeps the caret solid while it is being moved.
  c.on = true;
  if (c.blink) c.blink->start(static_cast<int>(c.blinkMs));
  Place();
}

}  // namespace

BOOL CreateCaret(HWND hwnd, HBITMAP bitmap, int cx, int cy) {
  UiStart();
  Wnd* w = WndGet(hwnd);
  // Checked before DestroyCaret, so a failed call leaves the existing caret alone.
  if (!w || !w->widget) return FALSE;
  DestroyCaret();
  Caret& c = The();
  c.owner = hwnd;
  c.size = QSize(cx > 0 ? cx : 1, cy > 0 ? cy : 1);
  c.pos = QPoint(0, 0);
  c.hide = 1;
  c.overlay = new CaretOverlay(w->widget);
  c.overlay->gray = bitmap == 1;
  c.overlay->hide();
  // The timer outlives each caret: DestroyCaret only stops it, so it is connected once.
  if (!c.blink) {
    c.blink = new QTimer();
    QObject::connect(c.blink, &QTimer::timeout, [] {
      Caret& k = The();
      k.on = !k.on;
      Place();
    });
  }
  Restart();
  return TRUE;
}

BOOL DestroyCaret() {
  Caret& c = The();
  if (!c.owner) return FALSE;
  if (c.overlay) delete c.overlay.data();
  if (c.blink) c.blink->stop();
  c.owner = 0;
  return TRUE;
}

BOOL ShowCaret(HWND hwnd) {
  Caret& c = The();
  if (!c.owner || (hwnd && hwnd != c.owner)) return FALSE;
  // Stops at 0, so extra calls are not saved up. Two HideCaret calls on a new caret make 3, and it
  // takes three ShowCaret calls to show it.
  if (c.hide > 0) --c.hide;
  Restart();
  return TRUE;
}

BOOL HideCaret(HWND hwnd) {
  Caret& c = The();
  if (!c.owner || (hwnd && hwnd != c.owner)) return FALSE;
  ++c.hide;
  Place();
  return TRUE;
}

BOOL SetCaretPos(int x, int y) {
  Caret& c = The();
  if (!c.owner) return FALSE;
  c.pos = QPoint(x, y);
  Restart();
  return TRUE;
}

BOOL GetCaretPos(POINT* out) {
  Caret& c = The();
  if (!c.owner || !out) return FALSE;
  *out = POINT{c.pos.x(), c.pos.y()};
  return TRUE;
}

void SetCaretBlinkTime(UINT ms) {
  The().blinkMs = ms ? ms : 530;
  if (The().owner) Restart();
}

UINT GetCaretBlinkTime() { return The().blinkMs; }

// The caret goes with its window.
void CaretWindowGone(HWND hwnd) {
  if (The().owner == hwnd) DestroyCaret();
}
