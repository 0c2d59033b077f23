// Unique Item: one item typed by hand in the Database Item Record dialog's
// unique mode, handed to the estimate as a one-entry batch. Nothing is
// written to the item database, so it works with read-only access.
#pragma once

#include "itemdb/db_list_dialog.h"
#include "platform/os/code.h"
#include "platform/ui/window.h"
#include "takeoff/add_items.h"

// Runs the dialog in unique mode, its category boxes and unit system
// starting from `list`. 0 with *batch a one-item batch (list kind 3, the
// dialog's unit system, the work breakdown values of `list`); 2 on Cancel;
// 562 with no database open.
[[nodiscard]] Code UniqueItemRun(HWND owner, AddItemsBlock* list, AddItemsBatch* batch);
