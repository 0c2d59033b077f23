/*
 * Connects the takeoff pane to the shell in both directions. The pane asks and reports through
 * hooks that read the Shell at the time of each call, so they follow a change of estimate without
 * being set again. The shell reaches the pane through its window handle in Shell, which
 * TakeoffViewPane fills in on first use.
 */
#include "shell/takeoff_view.h"

#include "estimate/estimate_file.h"
#include "estimate/item.h"
#include "itemdb/item_db_hooks.h"
#include "platform/ui/message_queue.h"
#include "sheet/filter.h"
#include "shell/main_window.h"
#include "shell/show_message.h"
#include "shell/status_bar_main.h"
#include "shell/view_providers.h"
#include "takeoff/takeoff_pane.h"

namespace {

// Owned by the view for the rest of the run.
TakeoffPaneState g_state;

// The last column of the filter bound to the takeoff quantity (item byte 104).
int QuantityColumn(void*) {
  // The result is 0 both without a filter and when no column is bound to the quantity, so 0 does
  // not prove a match.
  const Filter* f = ViewSheetFilter();
  if (!f) return 0;
  int column = 0;
  for (int i = 0; i < f->header->columnCount; ++i)
    if (f->bindings[i].fieldOffset == kOffQuantity) column = i;
  return column;
}

int Message(void*, UINT style, Code message, const FormatArg* args, size_t count) {
  HWND main = ShellGet()->main;
  // Message 0: the first argument is the text itself.
  if (message == 0 && count > 0 && args[0].kind == FormatArg::kText)
    return g_hookShellMessageBox(main, args[0].s, kProgramCaption, style);
  return ShowMessageArgs(main, style, message, args, count);
}

void HooksInstall() {
  g_hookTakeoffEstimate.Set([](void*) { return ShellGet()->doc.handle; });
  g_hookTakeoffGrossShown.Set([](void*) { return ShellGet()->grossCosts; });
  g_hookTakeoffQuantityColumn.Set(&QuantityColumn);
  g_hookTakeoffStatusError.Set([](void*, const char* text) { StatusBarMainError(text); });
  g_hookTakeoffMessage.Set(&Message);
  g_hookTakeoffRowChanged.Set([](void*, int row) { ViewSheetRowChanged(ShellGet()->main, row); });
  g_hookTakeoffRecompute.Set([](void*) { PostMessage(ShellGet()->main, kMainSubtotals, 0, 0); });
  g_hookItemDbTakeoffRefresh.Set([](void*) {
    // Posted, not sent, so the refresh runs after the item database call that asked for it has
    // returned.
    if (HWND pane = ShellGet()->pane) PostMessage(pane, kPaneRefresh, 1, 0);
  });
}

}  // namespace

HWND TakeoffViewPane(HWND main) {
  Shell* s = ShellGet();
  if (s->pane && IsWindow(s->pane)) {
    PostMessage(s->pane, kPaneRefresh, 0, 0);
    return s->pane;
  }
  // The hooks are set before the pane is made, so it can already use them while it is being
  // created. If creation fails, the next call goes through here again.
  HooksInstall();
  s->pane = TakeoffPaneCreate(main, &g_state);
  if (!s->pane) return 0;
  RECT r;
  GetWindowRect(s->pane, &r);
  // The height is taken from the new window before the shell's layout can resize it.
  s->paneHeight = r.bottom - r.top;
  SendMessage(s->pane, kPaneAttachGrid, s->grid, 0);
  PostMessage(s->pane, kPaneRefresh, 1, 0);
  return s->pane;
}

void TakeoffViewGridNotify(UINT code) {
  Shell* s = ShellGet();
  if (s->view != kViewTakeoff || !s->pane || !IsWindow(s->pane)) return;
  // Other codes are dropped here and do not reach the pane.
  if (code == 1 || code == 7 || code == 8)
    SendMessage(s->pane, WM_COMMAND, kPaneGridNotify, CommandLParam(s->grid, code));
}

bool TakeoffViewKeyFilter(MSG* m) {
  Shell* s = ShellGet();
  if (s->view != kViewTakeoff || !s->pane) return false;
  return TakeoffPaneKeyFilter(s->pane, m);
}
