// Edit > Add Items and the batch it hands to the main window.
#include "shell/add_items_command.h"

#include <algorithm>
#include <memory>

#include "itemdb/db_list_dialog.h"
#include "platform/os/message_ids.h"
#include "platform/os/tick.h"
#include "platform/ui/message_box.h"
#include "platform/ui/message_queue.h"
#include "sheet/spread.h"
#include "shell/command_dispatch.h"
#include "shell/main_window.h"
#include "shell/settings.h"
#include "shell/show_message.h"
#include "shell/view_providers.h"
#include "shell/view_window.h"
#include "store/est_format.h"
#include "store/item_cache.h"
#include "store/table.h"
#include "takeoff/add_items.h"
#include "takeoff/convert_to_dialog.h"

namespace {

// The form's block lives for the run; the settings give its first state.
AddItemsBlock g_block{};
bool g_blockLoaded = false;

void BlockFromSettings(const Settings& s, AddItemsBlock* b) {
  b->mode = static_cast<int16_t>(std::clamp<int32_t>(s.listByName, 0, kListByNameMax));
  DbListModeState* modes[2] = {&b->modes[kDbListModeCsi], &b->modes[kDbListModeName]};
  const int32_t* sel[2] = {s.csiListSel, s.matListSel};
  const int32_t* bar[2] = {s.csiListBar, s.matListBar};
  for (int m = 0; m < 2; ++m) {
    for (int i = 0; i < 4; ++i) modes[m]->sel[i] = sel[m][i];
    for (int i = 0; i < 3; ++i) modes[m]->bar[i] = static_cast<int16_t>(bar[m][i]);
  }
}

void BlockToSettings(const AddItemsBlock& b, Settings* s) {
  s->listByName = b.mode;
  int32_t* sel[2] = {s->csiListSel, s->matListSel};
  int32_t* bar[2] = {s->csiListBar, s->matListBar};
  for (int m = 0; m < 2; ++m) {
    for (int i = 0; i < 4; ++i) sel[m][i] = b.modes[m].sel[i];
    for (int i = 0; i < 3; ++i) bar[m][i] = b.modes[m].bar[i];
  }
}

}  // namespace

AddItemsBlock* AddItemsCommandBlock() {
  if (!g_blockLoaded) {
    BlockFromSettings(*SettingsCurrent(), &g_block);
    g_blockLoaded = true;
  }
  return &g_block;
}

void AddItemsCommandBlockSave() { BlockToSettings(g_block, SettingsCurrent()); }

Code AddItemsCommand(HWND main) {
  (void)AddItemsCommandBlock();
  // Assemblies are not added yet: By Assembly stays off.
  g_block.flags = kDbListFlagTakeoff | kDbListFlagName;
  auto batch = std::make_unique<AddItemsBatch>();
  Code c = DbListAddRun(main, &g_block, ShellGet()->doc.handle, batch.get());
  // By Assembly lasts for the run only; the settings keep the other two modes.
  BlockToSettings(g_block, SettingsCurrent());
  if (c != kDone) return c;
  PostMessage(main, kMainAddItems, static_cast<WPARAM>(batch->items.size()), reinterpret_cast<LPARAM>(batch.get()));
  (void)batch.release();
  return kDone;
}

void AddItemsReceive(HWND main, LPARAM lp) {
  std::unique_ptr<AddItemsBatch> batch(reinterpret_cast<AddItemsBatch*>(lp));
  if (!batch) return;
  Shell* s = ShellGet();
  if (!s->doc.handle) (void)DispatchCommand(main, kCmdFileNew, 0, 0);
  if (!s->doc.handle) {
    ShowMessage(main, MB_OK | MB_ICONINFORMATION, kMsgNeedEstimate);
    return;
  }
  (void)ItemCacheFlush(s->doc.handle);
  int32_t rows = 0;
  if (s->grid) {
    ViewGridRefill(s->grid, &s->doc, s->view);
    rows = static_cast<int32_t>(SendMessage(s->grid, SPM_GETROWCOUNT, 0, 0));
  }
  // A custom unit of the other system is asked about in "Convert To".
  ConvertToDialogInstall(static_cast<uintptr_t>(main));
  AddItemsResult r;
  Code c = AddItemsAppend(s->doc.handle, *batch, TimeStampToSlot(TimeNow()), &r);
  if (CodeIsFailure(c)) ShowMessage(main, MB_OK | MB_ICONINFORMATION, c);
  if (!s->grid) return;
  // A sheet with row options is not kept by sorted insertion: made again.
  if (Code rc = ViewSheetRowsRebuild(); CodeIsFailure(rc)) ShowMessage(main, MB_OK | MB_ICONINFORMATION, rc);
  ViewGridRefill(s->grid, &s->doc, s->view);
  if (r.added == 0 || s->view == kViewTotals) return;
  // The first new item's row becomes current, in the column that was current:
  // found by its offset, since a sorted view with headings places it anywhere.
  int32_t offset = 0, row = rows;
  if (TableOffsetGet(s->doc.handle, kTableLists, kTypeItem, r.firstIndex, &offset) == kDone) {
    int16_t table = ItemCacheTable(s->doc.handle);
    int32_t n = TableCount(s->doc.handle, table, kTypeItem);
    for (int32_t i = 0; i < n; ++i) {
      int32_t at = 0;
      if (TableOffsetGet(s->doc.handle, table, kTypeItem, i, &at) == kDone && at == offset) {
        row = i;
        break;
      }
    }
  }
  auto current = static_cast<uintptr_t>(SendMessage(s->grid, SPM_GETCURRENT, 0, 0));
  SendMessage(s->grid, SPM_SETCURRENT, static_cast<WPARAM>(row), MAKELONG(HIWORD(current), 0));
}
