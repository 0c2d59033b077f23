// The Database menu's editing commands and Edit > Unique Item, each over its
// dialog. The dispatcher calls them; a code of 32 or more that they return
// and have not shown is shown by the dispatcher.
#pragma once

#include "platform/os/code.h"
#include "platform/ui/window.h"

// Edit Items: the Database Item Record dialog over the editor block kept for
// the run. 562 with no database open; otherwise 0 (failures are shown in
// the dialog).
Code ItemEditCommand(HWND main);

// Edit Headings: Manage Database Headings. 562 with no database open.
Code HeadingEditCommand(HWND main);

// Edit Assemblies: the chooser, then Edit Assemblies on the chosen or a new
// assembly. 562 with no database open.
Code AssemblyEditCommand(HWND main);

// Unique Item: the dialog in unique mode; Accept or Done posts the one-item
// batch to `main` as Add Items does. 0, 2 on Cancel, or 562.
Code UniqueItemCommand(HWND main);
