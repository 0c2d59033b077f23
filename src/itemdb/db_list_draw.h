// Drawing one entry of an item database list in an owner-drawn list box: the
// first column (a code, or the cost mark of an item) and the name, in the
// highlight colours when selected, with a focus rectangle when focused.
// Shared by the Database List dialog and the chooser.
#pragma once

#include "itemdb/db_list.h"
#include "platform/ui/listbox.h"

// Draws entry d.itemID (a shown position of `list`; none draws the
// background only). A null `list` draws `text` alone: the chooser over a
// plain list of names.
void DbListItemDraw(const DRAWITEMSTRUCT& d, const DbList* list, const char* text = nullptr);

// The height of a list row in a dialog: the dialog font's height and 2.
UINT DbListItemHeight();
