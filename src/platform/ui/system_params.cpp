// What the program asks of the system besides windows: the screen and its
// work area, the system metrics, the tick, the double-click time, keyboard
// parameters.
#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QStyleHints>

#include "platform/os/tick.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/ui_internal.h"
#include "platform/ui/window.h"

// Answers questions about the system from the toolkit's primary screen, style and hints, and from
// fixed numbers where those are not asked. GetSystemMetrics and GetDoubleClickTime call UiStart
// first, since style and hints need the application object; the two rectangle functions leave that
// to their caller. Without a screen both rectangles fall back to 1024 x 768, so sizes derived from
// them never become zero for that reason.
QRect UiScreenRect() {
  QScreen* s = QGuiApplication::primaryScreen();
  return s ? s->geometry() : QRect(0, 0, 1024, 768);
}

// The screen less what the desktop reserves, such as panels and docks.
QRect UiWorkRect() {
  QScreen* s = QGuiApplication::primaryScreen();
  return s ? s->availableGeometry() : QRect(0, 0, 1024, 768);
}

int GetSystemMetrics(int index) {
  UiStart();
  QStyle* st = QApplication::style();
  // One extent serves the scroll bars' thickness, arrows and thumbs alike, so they stay in
  // proportion.
  int sb = st ? st->pixelMetric(QStyle::PM_ScrollBarExtent) : 16;
  QRect scr = UiScreenRect();
  switch (index) {
    case SM_CXSCREEN:
      return scr.width();
    case SM_CYSCREEN:
      return scr.height();
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL:
    case SM_CYVTHUMB:
    case SM_CXHTHUMB:
      return sb;
    case SM_CYCAPTION:
      return st ? st->pixelMetric(QStyle::PM_TitleBarHeight) : 20;
    case SM_CXBORDER:
    case SM_CYBORDER:
      return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME:
      return 3;
    case SM_CXFRAME:
    case SM_CYFRAME:
      return 4;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR:
      return 32;
    case SM_CYMENU:
      return 22;
    case SM_CXFULLSCREEN:
      return UiWorkRect().width();
    case SM_CYFULLSCREEN:
      return UiWorkRect().height();
    case SM_MOUSEPRESENT:
      return 1;
    case SM_SWAPBUTTON:
    case SM_DEBUG:
    case SM_CYKANJIWINDOW:
      return 0;
    case SM_CXMIN:
      return 100;
    case SM_CYMIN:
      return 28;
    case SM_CXSIZE:
    case SM_CYSIZE:
      return 18;
    case SM_CXMINTRACK:
      return 100;
    case SM_CYMINTRACK:
      return 28;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
      return 4;
    case SM_CXICONSPACING:
    case SM_CYICONSPACING:
      return 75;
    // An unknown index gives 0, which a caller cannot tell from a real answer of 0.
    default:
      return 0;
  }
}

DWORD GetTickCount() { return TickGet(); }

UINT GetDoubleClickTime() {
  UiStart();
  return static_cast<UINT>(QGuiApplication::styleHints()->mouseDoubleClickInterval());
}

// Answers only the two keyboard queries, each written as an int, so `out` must point to room for
// one. For other actions it returns FALSE and leaves `out` untouched.
BOOL SystemParametersInfo(UINT action, UINT, void* out, UINT) {
  if (!out) return FALSE;
  switch (action) {
    case SPI_GETKEYBOARDSPEED:
      *static_cast<int*>(out) = 31;
      return TRUE;  // about 30 repeats a second
    case SPI_GETKEYBOARDDELAY:
      *static_cast<int*>(out) = 1;
      return TRUE;  // about 500 ms
    default:
      return FALSE;
  }
}
