#include "takeoff/takeoff_digitizer.h"

#include "estimate/item.h"
#include "takeoff/takeoff_add.h"
#include "takeoff/takeoff_pane_internal.h"

bool TakeoffPaneCurrentTakesQuantity(HWND pane) {
  if (!pane || !IsWindow(pane)) return false;
  EstItem item;
  return PaneRowItem(pane, PaneCurrentRow(pane), &item) && TakeoffItemTakesQuantity(item);
}
