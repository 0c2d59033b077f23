// Edit > Add Items and the batch it hands to the main window.
#include "shell/add_items_command.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "estimate/item.h"
#include "itemdb/db_list.h"
#include "itemdb/db_list_dialog.h"
#include "platform/os/message_ids.h"
#include "platform/os/text.h"
#include "platform/os/tick.h"
#include "platform/ui/message_box.h"
#include "platform/ui/message_queue.h"
#include "sheet/sheet_content.h"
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
#include "takeoff/add_assembly.h"
#include "takeoff/add_items.h"

namespace {

// The takeoff pane's refresh message: wParam 1 rebuilds its work breakdown
// combos, lParam is the row to make current + 1 (0 keeps the current row).
constexpr UINT kPaneRefresh = 1125;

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

// The form that picks a member's item at takeoff: By CSI or By Name, opened
// on the member's own item; it remembers its place for the run.
AddItemsBlock g_pickBlock{};

Code MemberPick(void*, const DbAssyMember& member, DbItem* item) {
  g_pickBlock.flags = kDbListFlagChoose | kDbListFlagName | kDbListFlagPosition;
  char title[sizeof member.descrip + 1];
  TextCopyN(title, sizeof title, member.descrip, sizeof member.descrip);
  DbItemKey at{};
  at.minSec = member.minSec;
  std::memcpy(at.itemCode, member.itemCode, sizeof at.itemCode);
  return DbListChooseRun(ShellGet()->main, &g_pickBlock, title, item, &at) == kDone ? kDone : kCancelled;
}

void MemberDeleted(void*, int32_t n, const DbAssyMember& member) {
  char code[sizeof member.itemCode + 1];
  TextCopyN(code, sizeof code, member.itemCode, sizeof member.itemCode);
  ShowMessage(ShellGet()->main, MB_OK | MB_ICONINFORMATION, kMsgAssyMemberDeleted, static_cast<int>(n),
              static_cast<long>(member.minSec), code);
}

// A view grouped by assembly shows the assembly's row above its first
// member: that row, where the assembly's quantity is taken off.
int32_t AssemblyRowAbove(int32_t row) {
  SheetContent* c = ViewSheetContent();
  const uint8_t* member = SheetRowRecord(c, row);
  if (row <= 0 || !member) return row;
  EstItem m;
  std::memcpy(&m, member, sizeof m);
  const uint8_t* above = SheetRowRecord(c, row - 1);
  if (!above) return row;
  EstItem a;
  std::memcpy(&a, above, sizeof a);
  return a.recordType == kTypeAssembly && a.wbs[3] == m.wbs[3] ? row - 1 : row;
}

// The takeoff pane (when it exists) refreshes for `row`, made current, and
// rebuilds its work breakdown combos: Done may have added entries.
void TakeoffPaneRefresh(int32_t row) {
  if (HWND pane = ShellGet()->pane) PostMessage(pane, kPaneRefresh, 1, static_cast<LPARAM>(row + 1));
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
  g_block.flags = kDbListFlagTakeoff | kDbListFlagName | kDbListFlagAssembly;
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
  AddItemsResult r;
  int32_t now = TimeStampToSlot(TimeNow());
  Code c = kDone;
  if (batch->kind == kListAssembly) {
    AddAssemblyAsk ask{&MemberPick, &MemberDeleted, nullptr};
    c = AddAssemblyAppend(s->doc.handle, *batch, now, ask, &r);
  } else {
    c = AddItemsAppend(s->doc.handle, *batch, now, &r);
  }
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
  if (batch->kind == kListAssembly) row = AssemblyRowAbove(row);
  auto current = static_cast<uintptr_t>(SendMessage(s->grid, SPM_GETCURRENT, 0, 0));
  SendMessage(s->grid, SPM_SETCURRENT, static_cast<WPARAM>(row), MAKELONG(HIWORD(current), 0));
  TakeoffPaneRefresh(row);
}
