// What the takeoff pane's files share: the state behind the window, the
// grid's rows, the assembly buffer and the default button.
#pragma once

#include <cstddef>
#include <cstdint>

#include "estimate/item.h"
#include "platform/ui/window.h"
#include "takeoff/takeoff_pane.h"

// The grid messages the pane sends (numbers of the grid's interface).
inline constexpr UINT kGridRefreshRows = 1050, kGridRowCount = 1051, kGridSetTopRow = 1053;
inline constexpr UINT kGridGetCurrent = 1038, kGridSetCurrent = 1039, kGridGetRow = 1042;
inline constexpr UINT kGridInvalidate = 1058, kGridGetSelEnd = 1064;
inline constexpr UINT kGridNotifyCurrent = 1, kGridNotifyDoubleClick = 4, kGridNotifyEdited = 7;
inline constexpr UINT kGridNotifyChanged = 8;

// Texts the pane sets itself also notify EN_CHANGE: this is set meanwhile.
struct PaneLocal {
  bool settingText;
};

TakeoffPaneState* PaneState(HWND dlg);
PaneLocal* PaneLocalOf(HWND dlg);
HWND PaneGrid(HWND dlg);

// The grid's row count, current row (-1 none) and the cached item of `row`
// (null for a row without a 400-byte record). The item may be changed in
// place: set kItemChanged to have it written back.
int PaneRowCount(HWND dlg);
int PaneCurrentRow(HWND dlg);
uint8_t* PaneRowRecord(HWND dlg, int row);
// A copy of the row's item; false when the row has none.
bool PaneRowItem(HWND dlg, int row, EstItem* out);
void PaneRowRepaint(HWND dlg, int row);

// The assembly buffer, locked, and its size; unlock with PaneBufferUnlock.
uint8_t* PaneBufferLock(HWND dlg, size_t* size);
void PaneBufferUnlock(HWND dlg);

// "&Add", "&Subtract", "Ne&xt" and "&Previous": `id` gets the default-button
// style (and becomes the dialog's default id), the others lose it; 0 takes
// it from all four.
void PaneDefaultButton(HWND dlg, int id);
// The first variable box with its text selected, when it is enabled.
bool PaneFocusFirstBox(HWND dlg);

// A failure text in the status bar's error field; null clears it.
void PaneError(const char* text);
void PaneErrorCode(Code c);

// Set up for the row's item (null: none) and show its work breakdown values.
void PaneSetUp(HWND dlg, const EstItem* item);

// Actions (takeoff_pane_actions.cpp).
void PaneAddSubtract(HWND dlg, bool subtract);
void PaneMove(HWND dlg, int direction);
void PaneAccept(HWND dlg);

// Work breakdown combos (takeoff_pane_wbs.cpp).
void PaneWbsBuild(HWND dlg);
void PaneWbsShow(HWND dlg, const EstItem* item);
// Reads the combos: values[k] for table 48 + k, read[k] whether it was read.
// False when the user declined a new name (the combos after it unread).
bool PaneWbsRead(HWND dlg, int16_t* values, bool* read);
