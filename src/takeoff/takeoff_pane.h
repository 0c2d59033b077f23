// The takeoff pane: dialog 9 as a child window above the grid of the Item
// Takeoff view. It computes a quantity from the current row's takeoff
// formula and the values typed for its variables, adds or subtracts it to
// the row's takeoff quantity (asking when the units differ), moves to the
// next or previous row, and sets the row's work breakdown values.
//
// The pane asks the program what it cannot know itself through the hooks
// below (quiet defaults: no estimate, no gross costs, no status bar, Cancel).
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/os/code.h"
#include "platform/os/format.h"
#include "platform/os/hook.h"
#include "platform/ui/win_types.h"
#include "takeoff/takeoff_pane_state.h"

struct EstFileHandle;
struct MSG;

inline constexpr int kTakeoffPaneDialog = 9;

// Controls (their numbers are the resource's).
// clang-format off
inline constexpr int kPaneNameBox = 100;          // hidden: the formula's or assembly's name
inline constexpr int kPaneVarNameFirst = 101;     // 101..106
inline constexpr int kPaneResultUnit = 120;
inline constexpr int kPaneVarUnitFirst = 121;     // 121..126
inline constexpr int kPaneWbsLabelFirst = 168;    // 168..174
inline constexpr int kPaneAdd = 214, kPaneSubtract = 215;
inline constexpr int kPaneAccept = 220, kPaneCancel = 221, kPaneNext = 222, kPanePrevious = 223, kPaneWbs = 225;
inline constexpr int kPaneGridNotify = 250;       // WM_COMMAND from the view: a grid notification
inline constexpr int kPaneFormulaBox = 251;       // outside the visible area: gives Alt+M
inline constexpr int kPaneResult = 1300;
inline constexpr int kPaneVarFirst = 1301;        // 1301..1306
inline constexpr int kPaneWbsComboFirst = 1328;   // 1328..1334
inline constexpr int kPaneFormulaChooser = 1353, kPaneMemberChooser = 1354;
// clang-format on

// The pane's messages. Its 1125 is not the main window's 1125 (the window
// lookup for extension modules).
inline constexpr UINT kPaneRefresh = 1125;     // wParam 1: rebuild the combos too; lParam row + 1, or 0
inline constexpr UINT kPaneAttachGrid = 1127;  // wParam the grid

// ---- What the program tells the pane ------------------------------------------------------------------------------

// The open estimate (null: none).
extern Hook<EstFileHandle*()> g_hookTakeoffEstimate;
// Whether the sheet shows gross costs.
extern Hook<bool()> g_hookTakeoffGrossShown;
// The grid column the pane makes current: the last one showing the takeoff
// quantity, 0 when none does.
extern Hook<int()> g_hookTakeoffQuantityColumn;
// The status bar's error field: a failure text, or null to clear it.
extern Hook<void(const char* text)> g_hookTakeoffStatusError;
// A message box of the program: `message` formatted with `args`; the button
// pressed. Default: Cancel.
extern Hook<int(UINT style, Code message, const FormatArg* args, size_t count)> g_hookTakeoffMessage;
// Row `row`'s item was changed by the pane: it joins the pending row refresh.
extern Hook<void(int row)> g_hookTakeoffRowChanged;
// Work breakdown values of rows were set: the estimate is to be recomputed.
extern Hook<void()> g_hookTakeoffRecompute;

// ---- The pane ---------------------------------------------------------------------------------------------------

// Creates the pane (hidden) as a child of `parent` over `state`, which the
// caller owns and keeps while the pane lives; the assembly buffer is
// allocated into it. 0 when the pane or its buffer cannot be made.
HWND TakeoffPaneCreate(HWND parent, TakeoffPaneState* state);

// The keyboard filter the message loop runs in the Item Takeoff view after
// the accelerators: keypad Enter becomes Tab in controls numbered from 500;
// keypad + and - on "&Add" or "&Subtract" post that button's command (the
// key-down and key-up are eaten); the rest goes through the pane's dialog
// keyboard handling. True when the message was taken.
bool TakeoffPaneKeyFilter(HWND pane, MSG* m);
