// The File menu's estimate commands: New, Open, Save, Save As, Close and
// Merge, on the one open estimate of the main window.
//
// The store writes every change through, so the file always holds the
// latest state: saving commits and refreshes the backup taken at open,
// closing without saving puts that backup back, and a new estimate lives in
// a temporary file that is deleted unless it is saved under a name. Every
// question, dialog and message goes through the hooks of
// estimate_file_hooks.h. Each command gives 0 when done, 2 when the user
// cancelled or declined, else the failure code it has already shown.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/os/code.h"

struct EstFileHandle;

// The open estimate of a main window.
struct EstimateDoc {
  uintptr_t owner;        // the window the questions and dialogs belong to
  EstFileHandle* handle;  // null when no estimate is open
  char name[256];         // as typed or chosen; empty while the file is temporary
};

inline constexpr char kUntitledName[] = "(untitled)";

// The name the title shows: "(untitled)" for a temporary file, the name as
// typed or chosen otherwise, "" when no estimate is open.
const char* EstimateDisplayName(const EstimateDoc* doc);

// File New: closes the open estimate as EstimateClose does (stopping with
// its code when that does not give 0), then opens an initialised estimate in
// a temporary file.
[[nodiscard]] Code EstimateNew(EstimateDoc* doc);

// File Open, and the estimate named on the command line: `name` is used when
// it names a file that can be read and written, else the open dialog asks
// (a missing file is created after message 16). An older file is converted
// after message 58 (No leaves it untouched); a file whose backup cannot be
// made is opened without one after message 60.
[[nodiscard]] Code EstimateOpen(EstimateDoc* doc, const char* name);

// File Save (askName false) and Save As (true). 5 when no estimate is open.
// Save As to the estimate's own file only saves; to another name it copies
// the estimate into a new file, which becomes the open one (without a
// backup), and puts the old file back as it was at open.
[[nodiscard]] Code EstimateSave(EstimateDoc* doc, bool askName);

// File Close, asking to save a temporary file (17) or a changed one (18).
// 5 when no estimate is open. A close that fails to commit keeps the
// estimate open.
[[nodiscard]] Code EstimateClose(EstimateDoc* doc);

// File Merge: appends the parts of another estimate chosen in the Merge
// Estimates dialog to the open one, all or nothing: a merge that fails part
// way is taken back (estimate_file_undo.h) and its failure shown. 128 (shown)
// when no estimate is open.
[[nodiscard]] Code EstimateMerge(EstimateDoc* doc);
