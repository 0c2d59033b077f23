// The Edit Filter dialog (dialog 28, "Tarvik - Edit Filter"): a prepared
// filter shown twice, its columns one per row in the Labels grid (field and
// heading) and side by side in the Widths grid (widths dragged, decimals
// typed), with Add Column, Remove Column, the non-scrolling count and the
// Sorting dialog.
#pragma once

#include "platform/os/code.h"
#include "platform/os/hook.h"
#include "platform/ui/win_types.h"
#include "sheet/filter.h"

// Control numbers of the template: do not renumber.
inline constexpr int kFilterEditDialog = 28;
inline constexpr int kFilterEditLabels = 524;
inline constexpr int kFilterEditWidths = 525;
inline constexpr int kFilterEditFixed = 526;
inline constexpr int kFilterEditName = 9602;
inline constexpr int kFilterEditAdd = 214;
inline constexpr int kFilterEditRemove = 227;
inline constexpr int kFilterEditSorting = 9603;
inline constexpr int kFilterEditDone = 229;

// Runs the dialog over `owner` on `f`, a filter prepared for editing that
// stays in place while the grids show it. OK or Done: the name read back and
// kDone; Cancel: kCancelled (whatever was changed stays in `f`, which the
// caller discards).
Code FilterEditDialogRun(HWND owner, Filter* f);

// How the dialog tells the user a message (135 for a full filter): by
// default its text in a message box over `owner`, after a beep.
extern Hook<void(HWND owner, Code message)> g_hookFilterEditMessage;

// The Labels grid's and the Widths grid's providers' cell operations, for
// tests: the text of a cell, and storing a typed text (the repaint flags).
const char* FilterEditLabelsCell(const Filter* f, int row, int column);
uint32_t FilterEditLabelsStore(Filter* f, int row, int column, const char* text);
