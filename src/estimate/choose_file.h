// ChooseFile: the common open and save dialog with the program's file type
// lists, and what the commands need to know about the name it gives.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/os/code.h"

// File type filters. The first four form the main list; the last two the
// list of the price update. The dialog shows the list its filter belongs to
// with that filter selected.
inline constexpr int kFilterAll = 0;           // "All (*.*)"
inline constexpr int kFilterEstimates = 1;     // "Estimates (*.est)"
inline constexpr int kFilterPrograms = 2;      // "Programs (*.exe)"
inline constexpr int kFilterText = 3;          // "Text files (*.txt)"
inline constexpr int kFilterPriceAll = 16;     // "All (*.*)" of the price update list
inline constexpr int kFilterPriceUpdate = 17;  // "Price Update (*.dat)"

struct FileFilterEntry {
  const char* caption;
  const char* pattern;
};
// The entries of the list `filter` belongs to, and the position of `filter`
// in it (*selected).
const FileFilterEntry* FileFilterList(int filter, int* count, int* selected);

// The title of a save dialog used for printing.
inline constexpr char kPrintToFileTitle[] = "Print to File";

// Result codes of ChooseFile besides 0 (cancelled) and kTrue.
inline constexpr Code kChooseMissing = 16;  // an open dialog named a file that does not exist
inline constexpr Code kChooseExists = 20;   // a save dialog named a file that exists

// Asks for a file name through the file dialog, starting from `name`.
// Gives 0 when cancelled; else the chosen name is in `name` (with the
// estimate filter a name without extension gets ".est") and the result is
// kChooseMissing, kChooseExists or kTrue.
[[nodiscard]] Code ChooseFile(uintptr_t owner, bool save, char* name, size_t size, int filter,
                              const char* title = nullptr);

// Adds `extension` (".est") to `name` when its last path part has none.
// False when the result would not fit.
bool FileNameWithDefaultExtension(char* name, size_t size, const char* extension);
