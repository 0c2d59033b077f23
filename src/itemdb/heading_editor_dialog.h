// Manage Database Headings (dialog 25): the heading editor's levels in one
// Spread grid each. A grid that has pending changes is the only one that can
// be edited; the others show their rows grey, and changed headings show in
// dark red with their new values.
#pragma once

#include "platform/os/code.h"
#include "platform/ui/win_types.h"

inline constexpr int kHeadingDialog = 25;
inline constexpr char kHeadingCaption[] = "Tarvik - Manage Database Headings";

inline constexpr int kHeadingGridFirst = 9670;   // grids 9670..9672
inline constexpr int kHeadingLabelFirst = 9673;  // their labels 9673..9675
inline constexpr int kHeadingModeFirst = 9676;   // By CSI, By Name, Other: 9676..9678
inline constexpr int kHeadingNewId = 9679, kHeadingDeleteId = 9680, kHeadingDoneId = 9681;

// The colours of changed headings and of rows outside the pending grid.
inline constexpr COLORREF kHeadingChangedColor = RGB(128, 0, 0);  // dark red
inline constexpr COLORREF kHeadingGreyColor = RGB(128, 128, 128);

// Runs the dialog over the open database (view only without write access).
// 0 after Done, 2 after Cancel, 562 with no database open.
[[nodiscard]] Code HeadingDialogRun(HWND owner);
