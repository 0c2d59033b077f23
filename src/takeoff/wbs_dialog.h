// Manage Work Breakdown (dialog 8): names the breakdown types of tables 48 to
// 54 and edits their entries. Every change is written to the estimate at once.
#pragma once

#include "platform/os/code.h"
#include "platform/ui/window.h"

struct EstFileHandle;

inline constexpr int kWbsDialog = 8;
// Controls.
inline constexpr int kWbsTypeList = 1351, kWbsTypeBox = 1350, kWbsEntryTitle = 168;
inline constexpr int kWbsEntryList = 1328, kWbsEntryBox = 1352;
inline constexpr int kWbsTypeChange = 231, kWbsTypeDelete = 228;
inline constexpr int kWbsEntryAdd = 233, kWbsEntryChange = 230, kWbsEntryDelete = 232;

// Runs the dialog on `h`. 0 when closed; 128 with no estimate.
[[nodiscard]] Code WbsDialogRun(HWND owner, EstFileHandle* h);
