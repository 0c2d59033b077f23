// The Sorting dialog (dialog 14, "Tarvik - Sorting"): the sort keys (at most
// three) and the view flags of a filter, edited on a copy.
#pragma once

#include "platform/os/code.h"
#include "platform/ui/win_types.h"
#include "sheet/filter.h"

// Control numbers of the template: do not renumber.
inline constexpr int kSortDialog = 14;
inline constexpr int kSortFieldFirst = 520;       // 520..522
inline constexpr int kSortAscendingFirst = 254;   // 254..256
inline constexpr int kSortDescendingFirst = 258;  // 258..260

// Runs the dialog over `owner` on a copy of `f`'s sort section (`f` is a
// prepared filter). OK writes the keys, their count and the flags back
// (flags the dialog does not show kept) and gives 0; Cancel gives 2 and
// leaves `f` as it was.
Code SortDialogRun(HWND owner, Filter* f);

// The check box of each flag the dialog shows, and the flag of a check box
// (0 for another control).
int SortFlagControl(int32_t flag);
int32_t SortControlFlag(int control);
