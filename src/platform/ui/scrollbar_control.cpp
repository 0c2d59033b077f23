// The SCROLLBAR class: a toolkit scroll bar whose actions become
// WM_HSCROLL/WM_VSCROLL to the parent (through the queue, behind the input
// that caused them). The thumb stays where the program puts it: after each
// action it returns to the stored position, except while it is dragged.
#include <QScrollBar>
#include <algorithm>
#include <unordered_map>

#include "platform/ui/control_common.h"
#include "platform/ui/controls.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/ui_internal.h"
#include "platform/ui/wnd.h"

namespace {

// Runs the SCROLLBAR window class on top of a QScrollBar. ScrollProc creates a BarState and the
// widget at WM_NCCREATE and drops the state at WM_NCDESTROY; in between, the SBM_ messages change
// the state and Sync copies it to the widget. The widget's signals go the other way, through Send
// to the parent's queue, and do not change the stored position.
struct BarState {
  int min = 0, max = 100, pos = 0;
  UINT page = 0;
};
std::unordered_map<HWND, BarState>& States() {
  // Allocated once and never destroyed, so windows that go away during program exit can still
  // reach it.
  static auto& m = *new std::unordered_map<HWND, BarState>();
  return m;
}

bool Vertical(HWND h) { return (GetWindowLong(h, GWL_STYLE) & SBS_VERT) != 0; }
QScrollBar* Bar(HWND h) { return dynamic_cast<QScrollBar*>(CtlWidget(h)); }

void Sync(HWND h) {
  QScrollBar* bar = Bar(h);
  if (!bar) return;
  const BarState& s = States()[h];
  // setRange may pull the value in and emit valueChanged, whose handler would call Sync again
  // halfway through.
  QSignalBlocker block(bar);
  int page = static_cast<int>(s.page);
  // The last page ends at the maximum: 0 to 100 with a page of 11 gives a top value of 90.
  bar->setRange(s.min, std::max(s.min, s.max - std::max(0, page - 1)));
  bar->setPageStep(std::max(1, page));
  // During a drag the thumb stays under the pointer; the release handler syncs afterwards.
  if (!bar->isSliderDown()) bar->setValue(s.pos);
}

// The bar's handle travels with the position, so a parent can tell its bars apart. Without a
// parent nothing is queued.
void Send(HWND h, UINT code, int pos) {
  HWND parent = GetParent(h);
  if (parent) WndQueueInput(parent, Vertical(h) ? WM_VSCROLL : WM_HSCROLL, code, ScrollLParam(pos, h));
}

void MakeWidget(HWND h) {
  auto* bar = new QScrollBar(Vertical(h) ? Qt::Vertical : Qt::Horizontal);
  CtlAttach(h, bar);
  QObject::connect(bar, &QAbstractSlider::actionTriggered, [h, bar](int action) {
    switch (action) {
      case QAbstractSlider::SliderSingleStepAdd:
        Send(h, SB_LINEDOWN, 0);
        break;
      case QAbstractSlider::SliderSingleStepSub:
        Send(h, SB_LINEUP, 0);
        break;
      case QAbstractSlider::SliderPageStepAdd:
        Send(h, SB_PAGEDOWN, 0);
        break;
      case QAbstractSlider::SliderPageStepSub:
        Send(h, SB_PAGEUP, 0);
        break;
      case QAbstractSlider::SliderToMinimum:
        Send(h, SB_TOP, 0);
        break;
      case QAbstractSlider::SliderToMaximum:
        Send(h, SB_BOTTOM, 0);
        break;
      case QAbstractSlider::SliderMove:
        Send(h, SB_THUMBTRACK, bar->sliderPosition());
        break;
      default:
        break;
    }
  });
  QObject::connect(bar, &QAbstractSlider::sliderReleased, [h, bar] {
    // Read before Sync, which puts the thumb back at the stored position.
    Send(h, SB_THUMBPOSITION, bar->sliderPosition());
    Sync(h);
  });
  QObject::connect(bar, &QAbstractSlider::valueChanged, [h, bar](int value) {
    // Takes back the value the toolkit sets by itself after an action, so the thumb waits for the
    // program's answer.
    if (!bar->isSliderDown() && value != States()[h].pos) Sync(h);
  });
  Sync(h);
}

// Limits the position to the range less the page, stores it and returns the old one. A page larger
// than the range leaves only the minimum.
int SetPos(HWND h, int pos) {
  BarState& s = States()[h];
  int old = s.pos;
  int hi = s.page ? s.max - static_cast<int>(s.page) + 1 : s.max;
  s.pos = std::clamp(pos, s.min, std::max(s.min, hi));
  Sync(h);
  return old;
}

LRESULT ScrollProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_NCCREATE: {
      LRESULT r = DefWindowProc(h, msg, wp, lp);
      // Assigned and not just looked up, so the window starts with the default range of 0 to 100.
      States()[h] = BarState{};
      MakeWidget(h);
      return r;
    }
    case WM_NCDESTROY:
      States().erase(h);
      return DefWindowProc(h, msg, wp, lp);
    case SBM_SETPOS:
      return SetPos(h, static_cast<int>(static_cast<intptr_t>(wp)));
    case SBM_GETPOS:
      return States()[h].pos;
    case SBM_SETRANGE: {
      BarState& s = States()[h];
      s.min = static_cast<int>(static_cast<intptr_t>(wp));
      s.max = static_cast<int>(lp);
      if (s.max < s.min) std::swap(s.min, s.max);
      // Applies the old position again, which brings it inside the new range and updates the
      // widget.
      SetPos(h, s.pos);
      return 0;
    }
    case SBM_GETRANGE: {
      const BarState& s = States()[h];
      if (auto* lo = reinterpret_cast<int*>(wp)) *lo = s.min;
      if (auto* hi = reinterpret_cast<int*>(lp)) *hi = s.max;
      return 0;
    }
    case SBM_SETSCROLLINFO: {
      auto* si = reinterpret_cast<const SCROLLINFO*>(lp);
      if (!si) return 0;
      BarState& s = States()[h];
      // A reversed range collapses to its minimum here: 10 and 0 give 10 to 10, where SBM_SETRANGE
      // swaps them.
      if (si->fMask & SIF_RANGE) s.min = si->nMin, s.max = std::max(si->nMin, si->nMax);
      if (si->fMask & SIF_PAGE) s.page = si->nPage;
      SetPos(h, (si->fMask & SIF_POS) ? si->nPos : s.pos);
      // The position after limiting, not the previous one that SBM_SETPOS returns.
      return s.pos;
    }
    case SBM_GETSCROLLINFO: {
      auto* si = reinterpret_cast<SCROLLINFO*>(lp);
      if (!si) return FALSE;
      const BarState& s = States()[h];
      QScrollBar* bar = Bar(h);
      if (si->fMask & SIF_RANGE) si->nMin = s.min, si->nMax = s.max;
      if (si->fMask & SIF_PAGE) si->nPage = s.page;
      if (si->fMask & SIF_POS) si->nPos = s.pos;
      if (si->fMask & SIF_TRACKPOS) si->nTrackPos = bar && bar->isSliderDown() ? bar->sliderPosition() : s.pos;
      return TRUE;
    }
    case SBM_ENABLE_ARROWS:
      // Enabling the arrows does not enable the bar of a disabled window.
      if (QScrollBar* bar = Bar(h)) bar->setEnabled(wp != ESB_DISABLE_BOTH && IsWindowEnabled(h));
      return TRUE;
    case WM_LBUTTONUP: {
      // Goes first, so that whatever it queues for the parent stands ahead of SB_ENDSCROLL.
      LRESULT r = DefWindowProc(h, msg, wp, lp);
      Send(h, SB_ENDSCROLL, 0);
      return r;
    }
    case WM_GETDLGCODE:
      return 0;
    default:
      return DefWindowProc(h, msg, wp, lp);
  }
}

}  // namespace

WNDPROC ScrollBarClassProc() { return &ScrollProc; }
