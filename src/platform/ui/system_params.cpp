// What the program asks of the system besides windows: the tick, the
// double-click time, keyboard parameters.
#include <QGuiApplication>
#include <QStyleHints>

#include "platform/os/tick.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/window.h"

DWORD GetTickCount() { return TickGet(); }

UINT GetDoubleClickTime() {
  UiStart();
  return static_cast<UINT>(QGuiApplication::styleHints()->mouseDoubleClickInterval());
}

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
