// Tool: the main window's toolbar (window class "Tool", control id 51, 77
// pixels high) holding three BtnGroups: the views (id 32, radio), the
// commands of the view shown (id 64, push buttons) and the filters 1, 2, 3,
// 4, 8 and 9 (id 96, radio; shown in the Estimate Sheet view only).
//
// From the parent:  TOOL_SETVIEW (view)     the view's button selected, the groups laid out for it
//                   TOOL_SETCOMMANDS (set)  lParam the disabled set of the command buttons
//                   TOOL_SETFILTER (n)      the filter's button selected, none for another number
// To the parent (posted): the same numbers with the view, the command button
// and the filter number clicked; kToolHover with the command number of the
// button the pointer rests on (0 when it left).
#pragma once

#include "platform/ui/win_types.h"

// clang-format off
enum : UINT {
  TOOL_SETVIEW = 1036,
  TOOL_SETCOMMANDS = 1037,
  TOOL_SETFILTER = 1038,
};
// clang-format on

inline constexpr char kToolClass[] = "Tool";
inline constexpr int kToolId = 51;
inline constexpr int kToolHeight = 77;
inline constexpr int kToolViewsId = 32;
inline constexpr int kToolCommandsId = 64;
inline constexpr int kToolFiltersId = 96;
inline constexpr int kToolViewCount = 3;
inline constexpr int kToolCommandMax = 6;
inline constexpr int kToolFilterCount = 6;
// Posted to the parent: wParam the menu command of the button under the
// resting pointer, 0 when it left the buttons.
inline constexpr UINT kToolHover = 9601;

// The filter numbers of the filter buttons, in order.
inline constexpr int kToolFilters[kToolFilterCount] = {1, 2, 3, 4, 8, 9};

// Registers "Tool" and "BtnGroup" (once). FALSE when one fails.
BOOL ToolRegister(HINSTANCE instance);

// Creates the toolbar as child kToolId of `parent` (not yet placed). 0 on failure.
HWND ToolCreate(HWND parent);

// The number of command buttons a view shows and the image and menu command
// of button `button` in it (-1 and 0 outside).
int ToolCommandCount(int view);
int ToolCommandImage(int view, int button);
UINT ToolCommandOf(int view, int button);

// The menu command a button stands for: a view (400 + view), a command, a
// filter (420 + number); 0 for none.
UINT ToolButtonCommand(int group, int button, int view);
