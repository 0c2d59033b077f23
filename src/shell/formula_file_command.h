// Database > Merge... with Ctrl held: formula text files. Ctrl alone reads a
// formula file into the open database; Ctrl and Shift write the database's
// formulas to one. The dispatcher reads the keys as the command runs.
#pragma once

#include "platform/os/code.h"
#include "platform/ui/window.h"

// True when Ctrl is held as the command is handled; *write when Shift too.
bool FormulaFileCommandWanted(bool* write);

// The question (Yes goes on), the file dialog (Open for reading, Save As
// for writing), the reading or writing, and a closing note when anything was
// logged. After reading, the formula list is loaded again and the takeoff
// view refreshes. 0; kCancelled for No or a cancelled dialog; 562 with no
// database open; 569 for reading from a database not opened for writing
// (before anything is asked); 8 when a file could not be opened (shown);
// the engine's message when the batch failed.
Code FormulaFileCommand(HWND main, bool write);
