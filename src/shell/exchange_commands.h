// File > Export... and File > Import Quantities...: the current view written
// out as a workbook or CSV file, and item quantities read back from a CSV.
#pragma once

#include "platform/os/code.h"
#include "platform/ui/window.h"

// Asks for a file name (workbook or CSV, by the chosen type or the name's
// extension) and exports the view the main window shows: the Estimate Sheet
// through its filter, the Totals Page, or the Item Takeoff grid. The
// estimate's changed bit stays as it was. kCancelled, kDone, or the failure,
// already shown.
[[nodiscard]] Code ExportCommand(HWND main);

// Asks for a CSV of quantities and applies it (exchange/quantity_import.h;
// refused with message 138 while gross costs are shown, as typing is):
// a refused file is told with its line and reason and changes nothing;
// otherwise the rows are rebuilt and a note tells how many items changed.
[[nodiscard]] Code ImportQuantitiesCommand(HWND main);
