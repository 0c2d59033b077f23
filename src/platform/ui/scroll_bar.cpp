// A window's own scroll bars: non-client toolkit scroll bars whose actions
// come back as WM_HSCROLL/WM_VSCROLL through the queue, and whose thumb
// always shows the stored position.
#include <QScrollBar>
#include <algorithm>

#include "platform/ui/controls.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/scroll_bar_thumb.h"
#include "platform/ui/window.h"
#include "platform/ui/window_widget.h"
#include "platform/ui/wnd.h"

namespace {

// Keeps a window's own scroll bars in step with the WndScrollBar records in its Wnd. The Set calls
// change the record and WndSyncScrollBar copies it to the QScrollBar, which MakeBar creates when
// first needed. The other way, OnAction and OnRelease queue messages for what the user does and
// leave the stored position alone; the window answers with SetScrollPos or SetScrollInfo. Calls
// with SB_CTL are passed as messages to the control, which holds its own state.
int Clamp16(int v) { return std::clamp(v, -32768, 32767); }
// Guards the index into sb; SB_CTL and SB_BOTH have to be dealt with before this test.
bool BarOk(int bar) { return bar == SB_HORZ || bar == SB_VERT; }
// The largest position: with a page, the last page ends at the maximum.
int TopPos(const WndScrollBar& s) {
  // A range of 0 to 99 with a page of 10 gives 90, so the last page shows 90 to 99. A page larger
  // than the range falls back to the minimum.
  int top = s.page > 0 ? s.max - static_cast<int>(s.page) + 1 : s.max;
  return std::max(s.min, top);
}
DWORD BarStyle(int bar) { return bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL; }

void OnAction(HWND h, int bar, int action) {
  Wnd* w = WndGet(h);
  if (!w) return;
  WndScrollBar& s = w->sb[bar];
  UINT msg = bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL;
  UINT code;
  switch (action) {
    case QAbstractSlider::SliderSingleStepAdd:
      code = SB_LINEDOWN;
      break;
    case QAbstractSlider::SliderSingleStepSub:
      code = SB_LINEUP;
      break;
    case QAbstractSlider::SliderPageStepAdd:
      code = SB_PAGEDOWN;
      break;
    case QAbstractSlider::SliderPageStepSub:
      code = SB_PAGEUP;
      break;
    case QAbstractSlider::SliderToMinimum:
      code = SB_TOP;
      break;
    case QAbstractSlider::SliderToMaximum:
      code = SB_BOTTOM;
      break;
    case QAbstractSlider::SliderMove:
      s.tracking = true;
      // Kept for the release and for SIF_TRACKPOS. SB_ENDSCROLL is not queued here, as the drag
      // goes on until OnRelease.
      s.trackPos = Clamp16(s.bar->sliderPosition());
      WndQueueInput(h, msg, SB_THUMBTRACK, ScrollLParam(s.trackPos, 0));
      return;
    default:
      return;
  }
  // The window moves the thumb itself (SetScrollPos); until then it stays.
  s.bar->setSliderPosition(s.pos);
  WndQueueInput(h, msg, code, ScrollLParam(s.pos, 0));
  WndQueueInput(h, msg, SB_ENDSCROLL, ScrollLParam(s.pos, 0));
}

void OnRelease(HWND h, int bar) {
  Wnd* w = WndGet(h);
  // A release without a SliderMove before it was no drag and queues nothing.
  if (!w || !w->sb[bar].tracking) return;
  WndScrollBar& s = w->sb[bar];
  // While this is set WndSyncScrollBar leaves the bar alone, so it must be cleared for the
  // window's answer to move the thumb.
  s.tracking = false;
  UINT msg = bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL;
  WndQueueInput(h, msg, SB_THUMBPOSITION, ScrollLParam(s.trackPos, 0));
  WndQueueInput(h, msg, SB_ENDSCROLL, ScrollLParam(s.trackPos, 0));
}

void MakeBar(Wnd* w, int bar) {
  // Without a widget no bar is made yet; the next WndSyncScrollBar tries again.
  if (w->sb[bar].bar || !w->widget) return;
  auto* sb = new QScrollBar(bar == SB_VERT ? Qt::Vertical : Qt::Horizontal, w->widget);
  sb->setFocusPolicy(Qt::NoFocus);
  sb->setContextMenuPolicy(Qt::NoContextMenu);
  sb->setTracking(true);
  // The handlers hold the handle and not the Wnd pointer, so they look the window up each time and
  // do nothing once it is gone.
  HWND h = w->hwnd;
  QObject::connect(sb, &QAbstractSlider::actionTriggered, [h, bar](int a) { OnAction(h, bar, a); });
  QObject::connect(sb, &QAbstractSlider::sliderReleased, [h, bar] { OnRelease(h, bar); });
  w->sb[bar].bar = sb;
}

// Shows or hides the bar; the client area changes and WM_SIZE goes out now.
void SetShown(HWND h, int bar, bool show) {
  Wnd* w = WndGet(h);
  if (!w) return;
  DWORD bit = BarStyle(bar);
  // Nothing changes, so there is no layout and no WM_SIZE.
  if (!!(w->style & bit) == show) return;
  if (show)
    w->style |= bit;
  else
    w->style &= ~bit;
  WndRelayout(h, true);
}

}  // namespace

void WndSyncScrollBar(HWND h, int bar) {
  Wnd* w = WndGet(h);
  if (!w || !BarOk(bar)) return;
  MakeBar(w, bar);
  WndScrollBar& s = w->sb[bar];
  if (!s.bar || s.tracking) return;
  // Without this, a change made by the program could come back through OnAction as if the user had
  // made it.
  QSignalBlocker block(s.bar);
  int page = static_cast<int>(s.page);
  s.bar->setRange(s.min, TopPos(s));
  // With no page set, a page step is a tenth of the range and at least 1: 0 to 100 steps by 10, 0
  // to 5 by 1.
  s.bar->setPageStep(page > 0 ? page : std::max(1, (s.max - s.min) / 10));
  s.bar->setSingleStep(1);
  if (ScrollBarThumbMoves(s.bar, s.pos)) {  // a thumb that stays put is not drawn again
    s.bar->setValue(s.pos);
    s.bar->setSliderPosition(s.pos);
  }
  // The toolkit bar is enabled or disabled as a whole, so one disabled arrow leaves it enabled.
  s.bar->setEnabled(s.disabled != ESB_DISABLE_BOTH);
}

// Returns the position before the call; 0 is also the answer for an unknown window or bar.
int SetScrollPos(HWND h, int bar, int pos, BOOL) {
  // A scroll bar control keeps its own state.
  if (bar == SB_CTL) return static_cast<int>(SendMessage(h, SBM_SETPOS, static_cast<WPARAM>(pos), TRUE));
  Wnd* w = WndGet(h);
  if (!w || !BarOk(bar)) return 0;
  WndScrollBar& s = w->sb[bar];
  int old = s.pos;
  s.pos = Clamp16(std::clamp(pos, s.min, TopPos(s)));
  WndSyncScrollBar(h, bar);
  return old;
}

int GetScrollPos(HWND h, int bar) {
  if (bar == SB_CTL) return static_cast<int>(SendMessage(h, SBM_GETPOS, 0, 0));
  Wnd* w = WndGet(h);
  return w && BarOk(bar) ? w->sb[bar].pos : 0;
}

BOOL SetScrollRange(HWND h, int bar, int minPos, int maxPos, BOOL redraw) {
  if (bar == SB_CTL) {
    SendMessage(h, SBM_SETRANGE, static_cast<WPARAM>(minPos), maxPos);
    return IsWindow(h);
  }
  Wnd* w = WndGet(h);
  if (!w) return FALSE;
  if (bar == SB_BOTH)
    return SetScrollRange(h, SB_HORZ, minPos, maxPos, redraw) && SetScrollRange(h, SB_VERT, minPos, maxPos, redraw);
  if (!BarOk(bar)) return FALSE;
  WndScrollBar& s = w->sb[bar];
  // A reversed range is not swapped: with 10 and 0 the position becomes 10 and the bar is hidden.
  s.min = Clamp16(minPos);
  s.max = Clamp16(maxPos);
  s.pos = std::clamp(s.pos, s.min, std::max(s.min, s.max));
  // An empty range hides the bar.
  SetShown(h, bar, s.min < s.max);
  WndSyncScrollBar(h, bar);
  return TRUE;
}

BOOL GetScrollRange(HWND h, int bar, int* minPos, int* maxPos) {
  if (bar == SB_CTL) {
    SendMessage(h, SBM_GETRANGE, reinterpret_cast<WPARAM>(minPos), reinterpret_cast<LPARAM>(maxPos));
    return IsWindow(h);
  }
  Wnd* w = WndGet(h);
  if (!w || !BarOk(bar)) return FALSE;
  if (minPos) *minPos = w->sb[bar].min;
  if (maxPos) *maxPos = w->sb[bar].max;
  return TRUE;
}

int SetScrollInfo(HWND h, int bar, const SCROLLINFO* info, BOOL redraw) {
  if (bar == SB_CTL) return static_cast<int>(SendMessage(h, SBM_SETSCROLLINFO, redraw, reinterpret_cast<LPARAM>(info)));
  Wnd* w = WndGet(h);
  if (!w || !BarOk(bar) || !info) return 0;
  WndScrollBar& s = w->sb[bar];
  if (info->fMask & SIF_RANGE) {
    s.min = Clamp16(info->nMin);
    s.max = Clamp16(info->nMax);
  }
  // The cap keeps the value within int for the cast in TopPos.
  if (info->fMask & SIF_PAGE) s.page = std::min<UINT>(info->nPage, 32768);
  if (info->fMask & SIF_POS) s.pos = Clamp16(info->nPos);
  // Runs after the new range and page are in, and without SIF_POS too, so a smaller range pulls
  // the old position back inside.
  s.pos = std::clamp(s.pos, s.min, TopPos(s));
  if (info->fMask & SIF_RANGE) {
    // The bar is needed while the page does not cover the range: 0 to 99 is 100 positions, so a
    // page of 99 needs it and a page of 100 does not.
    bool needed = s.min < s.max && (s.page == 0 || static_cast<int>(s.page) <= s.max - s.min);
    if (info->fMask & SIF_DISABLENOSCROLL) {
      // The bar stays visible and is greyed, so the client area keeps its width or height.
      s.disabled = needed ? ESB_ENABLE_BOTH : ESB_DISABLE_BOTH;
      SetShown(h, bar, true);
    } else {
      SetShown(h, bar, needed);
    }
  }
  WndSyncScrollBar(h, bar);
  return s.pos;
}

BOOL GetScrollInfo(HWND h, int bar, SCROLLINFO* info) {
  if (bar == SB_CTL) return static_cast<BOOL>(SendMessage(h, SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(info)));
  Wnd* w = WndGet(h);
  if (!w || !BarOk(bar) || !info) return FALSE;
  const WndScrollBar& s = w->sb[bar];
  if (info->fMask & SIF_RANGE) {
    info->nMin = s.min;
    info->nMax = s.max;
  }
  if (info->fMask & SIF_PAGE) info->nPage = s.page;
  if (info->fMask & SIF_POS) info->nPos = s.pos;
  if (info->fMask & SIF_TRACKPOS) info->nTrackPos = s.tracking ? s.trackPos : s.pos;
  return TRUE;
}

BOOL ShowScrollBar(HWND h, int bar, BOOL show) {
  if (!WndGet(h)) return FALSE;
  if (bar == SB_BOTH) {
    Wnd* w = WndGet(h);
    DWORD bits = WS_HSCROLL | WS_VSCROLL;
    DWORD next = show ? (w->style | bits) : (w->style & ~bits);
    // Both bits change together, so the window is laid out once and not once for each bar.
    if (next != w->style) {
      w->style = next;
      WndRelayout(h, true);
    }
    return TRUE;
  }
  if (!BarOk(bar)) return FALSE;
  SetShown(h, bar, show != 0);
  return TRUE;
}

BOOL EnableScrollBar(HWND h, int bar, UINT arrows) {
  if (bar == SB_CTL) return static_cast<BOOL>(SendMessage(h, SBM_ENABLE_ARROWS, arrows, 0));
  Wnd* w = WndGet(h);
  if (!w) return FALSE;
  if (bar == SB_BOTH) return EnableScrollBar(h, SB_HORZ, arrows) && EnableScrollBar(h, SB_VERT, arrows);
  if (!BarOk(bar)) return FALSE;
  // FALSE here means that the arrows were already in this state.
  if (w->sb[bar].disabled == arrows) return FALSE;
  w->sb[bar].disabled = arrows;
  WndSyncScrollBar(h, bar);
  return TRUE;
}
