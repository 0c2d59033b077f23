// The item database's editing commands.
#include "shell/item_db_commands.h"

#include <memory>

#include "itemdb/assembly_editor_dialog.h"
#include "itemdb/db_list_dialog.h"
#include "itemdb/heading_editor_dialog.h"
#include "itemdb/item_db_open.h"
#include "itemdb/item_editor_dialog.h"
#include "platform/os/message_ids.h"
#include "platform/ui/message_queue.h"
#include "shell/add_items_command.h"
#include "shell/main_window.h"
#include "takeoff/unique_item.h"

namespace {

// The editor block lasts for the run, so the dialog reopens on its item.
ItemEditor g_editor{};

// The dialogs start from a copy of the Add Items block (By CSI or By Name)
// and, after Accept or Done, give back the category mode and the two modes'
// positions and splitters.
AddItemsBlock ListCopy() {
  AddItemsBlock copy = *AddItemsCommandBlock();
  if (copy.mode != kDbListModeName) copy.mode = kDbListModeCsi;
  return copy;
}
void ListGiveBack(const AddItemsBlock& copy) {
  AddItemsBlock* b = AddItemsCommandBlock();
  b->mode = copy.mode;
  b->modes[kDbListModeCsi] = copy.modes[kDbListModeCsi];
  b->modes[kDbListModeName] = copy.modes[kDbListModeName];
  AddItemsCommandBlockSave();
}

}  // namespace

Code ItemEditCommand(HWND main) {
  if (!ItemDbIsOpen()) return kMsgNoDatabase;
  AddItemsBlock list = ListCopy();
  g_editor.unique = 0;
  Code c = ItemEditorDialogRun(main, &g_editor, &list, nullptr);
  if (c == kDone) ListGiveBack(list);
  return CodeIsFailure(c) ? c : kDone;
}

Code HeadingEditCommand(HWND main) {
  Code c = HeadingDialogRun(main);
  return CodeIsFailure(c) ? c : kDone;
}

Code AssemblyEditCommand(HWND main) {
  if (!ItemDbIsOpen()) return kMsgNoDatabase;
  AddItemsBlock list = ListCopy();
  Code c = AssemblyEditRun(main, &list);
  return CodeIsFailure(c) ? c : kDone;
}

Code UniqueItemCommand(HWND main) {
  if (!ItemDbIsOpen()) return kMsgNoDatabase;
  AddItemsBlock list = ListCopy();
  auto batch = std::make_unique<AddItemsBatch>();
  Code c = UniqueItemRun(main, &list, batch.get());
  if (c != kDone) return c;
  ListGiveBack(list);
  AddItemsCommandBlock()->unitSystem = list.unitSystem;
  PostMessage(main, kMainAddItems, 1, reinterpret_cast<LPARAM>(batch.get()));
  (void)batch.release();
  return kDone;
}
