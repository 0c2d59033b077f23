// Unique Item: the item dialog in unique mode.
#include "takeoff/unique_item.h"

#include <algorithm>
#include <iterator>

#include "itemdb/db_list.h"
#include "itemdb/item_editor_dialog.h"

// Runs the item editor on a blank item and packs the result as a batch. Any code but kDone returns
// before the batch is touched; on success its earlier items are replaced.
Code UniqueItemRun(HWND owner, AddItemsBlock* list, AddItemsBatch* batch) {
  ItemEditor ed{};
  ed.unique = 1;
  ed.unitSystem = list->unitSystem;
  DbItem item{};
  if (Code c = ItemEditorDialogRun(owner, &ed, list, &item); c != kDone) return c;
  list->unitSystem = ed.unitSystem;
  batch->kind = kListItemCsi;
  batch->unitSystem = ed.unitSystem;
  std::copy(std::begin(list->wbs), std::end(list->wbs), std::begin(batch->wbs));
  batch->items.assign(1, item);
  return kDone;
}
