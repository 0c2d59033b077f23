/*
 * Switches the one grid that the views share and keeps the Shell's fields, the menu checks and the
 * toolbar in step with it. ShowView takes the old position out of the grid, installs the new
 * layout, puts the saved position back and refills. For the sheet the layout comes through
 * ShowFilter, which reads the view from the Shell, so the order in which those fields are set
 * matters.
 */
#include "shell/view_show.h"

#include "platform/ui/menu.h"
#include "platform/ui/message_queue.h"
#include "shell/command_dispatch.h"
#include "shell/main_window.h"
#include "shell/view_providers.h"
#include "shell/takeoff_view.h"
#include "shell/toolbar_command.h"

namespace {

// Filter of the item takeoff view's grid.
constexpr int kTakeoffFilter = 6;
constexpr int kFilterMenuCount = 20;

void MenuCheck(UINT command, bool on) {
  Shell* s = ShellGet();
  if (HMENU menu = GetMenu(s->main)) CheckMenuItem(menu, command, MF_BYCOMMAND | (on ? MF_CHECKED : MF_UNCHECKED));
}

}  // namespace

void ViewRefill() {
  Shell* s = ShellGet();
  if (s->grid) ViewGridRefill(s->grid, &s->doc, s->view);
}

bool ShowFilter(int number) {
  Shell* s = ShellGet();
  if (number < 0) return false;
  if (s->view == kViewSheet && s->grid) {
    if (!ViewGridLayoutLoad(s->grid, kViewSheet, number)) return false;
    if (s->doc.handle) number = ViewSheetFilterShown();  // 0 when it could not be had
  }
  // The old check is cleared before s->filter is overwritten, since that number finds its menu
  // item. Going from filter 3 to 25 clears item 3 and checks nothing.
  if (s->filter < kFilterMenuCount) MenuCheck(kCmdFilterFirst + static_cast<UINT>(s->filter), false);
  s->filter = number;
  if (number < kFilterMenuCount) MenuCheck(kCmdFilterFirst + static_cast<UINT>(number), true);
  ToolbarFilterTell(number);
  if (s->started && s->view == kViewSheet) PostMessage(s->main, kMainStatusRefresh, 0, 0);
  return true;
}

bool ShowView(int view) {
  Shell* s = ShellGet();
  if (view < kViewSheet || view > kViewTakeoff) return false;
  int old = s->view;
  // Read before the new layout is installed, while the grid still stands where the user left it.
  if (s->grid && old >= kViewSheet && old <= kViewTakeoff) ViewGridPositionGet(s->grid, &s->positions[old]);
  if (!s->grid) {
    s->grid = ViewGridCreate(s->main, s->sheetFont);
    if (!s->grid) return false;
  }
  // Set ahead of the switch: ShowFilter loads a layout only when s->view is already the sheet.
  s->view = view;
  switch (view) {
    case kViewSheet:
      ShowFilter(s->filter);
      break;
    case kViewTotals:
      ViewGridLayoutLoad(s->grid, kViewTotals, 0);
      break;
    case kViewTakeoff:
      ViewGridLayoutLoad(s->grid, kViewTakeoff, kTakeoffFilter);
      TakeoffViewPane(s->main);
      break;
  }
  ViewGridOwnerSet(s->grid, s->main);
  s->fill = s->grid;
  s->above = view == kViewTakeoff ? s->pane : 0;
  if (s->started) ViewGridPositionSet(s->grid, s->positions[view]);
  if (old >= kViewSheet && old <= kViewTakeoff) MenuCheck(kCmdViewFirst + static_cast<UINT>(old), false);
  MenuCheck(kCmdViewFirst + static_cast<UINT>(view), true);
  ToolbarViewTell(view);
  MainLayout();
  // Focus held by a window outside the main one is left alone.
  if (HWND f = GetFocus(); !f || f == s->main || IsChild(s->main, f)) SetFocus(s->fill);
  ViewRefill();
  if (s->started) PostMessage(s->main, kMainStatusRefresh, 0, 0);
  return true;
}
