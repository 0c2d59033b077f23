// Edit > Add Items: the Add Items form over the item database, and the main
// window's receipt of the batch it hands over.
#pragma once

#include "platform/os/code.h"
#include "platform/ui/window.h"

// Runs the form (it reopens where it was left: mode, box positions and unit
// system last for the run, the By CSI and By Name positions are kept in the
// settings) and posts the batch to `main` on Done. 0, 2 on Cancel, or 562.
Code AddItemsCommand(HWND main);

// The form's block, kept for the run (first read from the settings): the
// item editor starts its category boxes and Browse from a copy of it.
struct AddItemsBlock;
AddItemsBlock* AddItemsCommandBlock();
// Puts the block's By CSI and By Name state into the settings.
void AddItemsCommandBlockSave();

// The batch of a Done (lParam, owned from here on): a new estimate when none
// is open, the items appended, the view refilled and the first new row made
// current. Failures are shown here.
void AddItemsReceive(HWND main, LPARAM batch);
