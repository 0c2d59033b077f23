// The window layer against plain Qt, in the same run:
// - SendMessage to a window procedure against QCoreApplication::sendEvent to
//   a QObject's event handler;
// - one frame of a 1600 x 1000 window of 50 rows x 40 columns of text cells,
//   painted through our device context into the retained image and shown,
//   against a plain QWidget painting the same cells with QPainter.
// The side-by-side rows pair both in one loop and report the per-pair ratio.
// Runs offscreen unless a platform is named.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "paired.h"
#include "platform/ui/gdi.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/window.h"
#include "platform/ui/window_widget.h"
#include "platform/ui/wnd.h"

namespace {

// Times one window procedure and one QObject handler on the same message, and one window and one
// widget on the same grid of cells. CellsWindow and PeerCells each build their window once, on
// first use, and keep it for the rest of the run, so setup costs stay out of the timed loops.
// CellsWindow has to come first in every benchmark, since it starts the UI layer and creates the
// font. The side-by-side versions alternate both peers within an iteration and report their ratio.
constexpr int kRows = 50, kCols = 40, kCellW = 40, kCellH = 20;

// Built once, row by row, so cell (r, c) is entry r * kCols + c; both painters index it that way.
// Row 1, column 2 gives 1 * 7 + 2 = 9 and (13 + 2) % 100 = 15, so "9.15".
std::vector<std::string>& CellTexts() {
  static std::vector<std::string> t = [] {
    std::vector<std::string> v;
    for (int r = 0; r < kRows; ++r)
      for (int c = 0; c < kCols; ++c) {
        char buf[16];
        snprintf(buf, sizeof buf, "%d.%02d", r * 7 + c, (r * 13 + c) % 100);
        v.emplace_back(buf);
      }
    return v;
  }();
  return t;
}

// Set by CellsWindow before the window is created, so the first WM_PAINT already finds it.
HFONT g_font = 0;

LRESULT CellsOnPaint(HWND h) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(h, &ps);
  HGDIOBJ old = SelectObject(dc, g_font);
  SetBkColor(dc, RGB(255, 255, 255));
  SetTextColor(dc, RGB(0, 0, 0));
  const auto& texts = CellTexts();
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kCols; ++c) {
      // Neighbouring cells share edges and together cover the whole client area. ETO_OPAQUE fills
      // each one, so no separate background erase is needed.
      RECT cell{c * kCellW, r * kCellH, (c + 1) * kCellW, (r + 1) * kCellH};
      const std::string& s = texts[static_cast<size_t>(r * kCols + c)];
      ExtTextOut(dc, cell.left + 2, cell.top + 2, ETO_OPAQUE | ETO_CLIPPED, &cell, s.data(),
                 static_cast<UINT>(s.size()), nullptr);
    }
  // The old font goes back before EndPaint releases the device context.
  SelectObject(dc, old);
  EndPaint(h, &ps);
  return 0;
}

LRESULT CellsProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  switch (m) {
    case WM_PAINT:
      return CellsOnPaint(h);
    // Nonzero claims the erase is done; otherwise the background would be painted once more under
    // the opaque cells.
    case WM_ERASEBKGND:
      return 1;
    case WM_USER:
      // The least work that still depends on the argument, so the send benchmarks time the
      // dispatch and not the handler.
      return static_cast<LRESULT>(w + 1);
    default:
      return DefWindowProc(h, m, w, l);
  }
}

HWND CellsWindow() {
  static HWND h = [] {
    // Must precede UiStart: Qt picks its platform plugin when the application object is
    // constructed. A value already in the environment wins.
    if (!getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    UiStart();
    WNDCLASS wc{};
    wc.lpfnWndProc = &CellsProc;
    wc.lpszClassName = "BenchCells";
    RegisterClass(&wc);
    // A negative height asks for a character height of 12 pixels, the size the Qt peer sets with
    // setPixelSize.
    g_font = CreateFont(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "MS Sans Serif");
    HWND w = CreateWindow("BenchCells", "Cells", WS_POPUP | WS_VISIBLE, 0, 0, kCols * kCellW, kRows * kCellH, 0, 0, 0,
                          nullptr);
    // Drains what creating the window queued, so the first timed iteration does not pay for it.
    MSG m;
    while (PeekMessage(&m, 0, 0, 0, PM_REMOVE)) DispatchMessage(&m);
    return w;
  }();
  return h;
}

// The peer: the same cells with QPainter in a plain widget.
class QtCells : public QWidget {
 public:
  QtCells() {
    // Qt then skips its own background fill, matching the WM_ERASEBKGND answer on the other side;
    // paintEvent has to cover every pixel itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    font_.setFamily("Liberation Sans");
    font_.setPixelSize(12);
    // Converted here so that a timed repaint does not include Latin-1 to QString conversion.
    for (const std::string& s : CellTexts())
      texts_.push_back(QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size())));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setFont(font_);
    p.setPen(Qt::black);
    for (int r = 0; r < kRows; ++r)
      for (int c = 0; c < kCols; ++c) {
        QRect cell(c * kCellW, r * kCellH, kCellW, kCellH);
        p.fillRect(cell, Qt::white);
        // Only the left and top edges move, by 2 pixels, which puts the text at the same offset as
        // ExtTextOut above.
        p.drawText(cell.adjusted(2, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop, texts_[static_cast<size_t>(r * kCols + c)]);
      }
  }

 private:
  QFont font_;
  std::vector<QString> texts_;
};

QtCells* PeerCells();

class Receiver : public QObject {
 public:
  bool event(QEvent* e) override {
    if (e->type() == QEvent::User) {
      ++count;
      return true;
    }
    return QObject::event(e);
  }
  long count = 0;
};

void BM_SendMessage(benchmark::State& state) {
  HWND h = CellsWindow();
  WPARAM i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(SendMessage(h, WM_USER, i++, 0));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SendMessage);

void BM_QtSendEvent(benchmark::State& state) {
  // Called for its side effect: the UI must be running before Qt events are sent.
  CellsWindow();
  Receiver r;
  QEvent e(QEvent::User);
  // sendEvent does not take ownership, so one event on the stack serves all iterations.
  for (auto _ : state) benchmark::DoNotOptimize(QCoreApplication::sendEvent(&r, &e));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_QtSendEvent);

// One frame: the cells painted into the retained image, then shown.
void BM_PaintCells_Ours(benchmark::State& state) {
  HWND h = CellsWindow();
  QWidget* w = WndGet(h)->widget;
  for (auto _ : state) {
    // UpdateWindow paints only when something is invalid, so each frame must invalidate the whole
    // client area again.
    InvalidateRect(h, nullptr, FALSE);
    UpdateWindow(h);
    // repaint draws before it returns; update would only queue a paint and let frames merge.
    w->repaint();
  }
  state.SetItemsProcessed(state.iterations() * kRows * kCols);
}
BENCHMARK(BM_PaintCells_Ours)->Unit(benchmark::kMillisecond);

void BM_PaintCells_Qt(benchmark::State& state) {
  CellsWindow();
  QtCells* cells = PeerCells();
  for (auto _ : state) cells->repaint();
  state.SetItemsProcessed(state.iterations() * kRows * kCols);
}
BENCHMARK(BM_PaintCells_Qt)->Unit(benchmark::kMillisecond);

QtCells* PeerCells() {
  static QtCells* cells = [] {
    auto* c = new QtCells();
    c->setGeometry(0, 0, kCols * kCellW, kRows * kCellH);
    c->show();
    // Delivers the events caused by show, so the first measured repaint is an ordinary one.
    QCoreApplication::processEvents();
    return c;
  }();
  return cells;
}

// Both sides paired in one loop, frame after frame, with the ratio ours / Qt
// of each pair.
void BM_PaintCells_SideBySide(benchmark::State& state) {
  HWND h = CellsWindow();
  QWidget* w = WndGet(h)->widget;
  QtCells* peer = PeerCells();
  PairedTimes pairs;
  for (auto _ : state)
    pairs.Run(
        [&] {
          InvalidateRect(h, nullptr, FALSE);
          UpdateWindow(h);
          w->repaint();
        },
        [&] { peer->repaint(); });
  pairs.Report(state, "ms", 1e3);
}
BENCHMARK(BM_PaintCells_SideBySide)->Unit(benchmark::kMillisecond);

// A pair is a batch of 1,000 sends on each side; times are per send.
void BM_Send_SideBySide(benchmark::State& state) {
  HWND h = CellsWindow();
  Receiver r;
  QEvent e(QEvent::User);
  constexpr int kBatch = 1000;
  PairedTimes pairs;
  for (auto _ : state)
    pairs.Run(
        [&] {
          for (int i = 0; i < kBatch; ++i) benchmark::DoNotOptimize(SendMessage(h, WM_USER, static_cast<WPARAM>(i), 0));
        },
        [&] {
          for (int i = 0; i < kBatch; ++i) benchmark::DoNotOptimize(QCoreApplication::sendEvent(&r, &e));
        });
  pairs.Report(state, "ns", 1e9, kBatch);
}
BENCHMARK(BM_Send_SideBySide);

}  // namespace
