// The Filters menu's More Filters (command 480) and Edit Filters (481).
#pragma once

#include "platform/os/code.h"
#include "platform/ui/win_types.h"

// More Filters: "Tarvik - Choose Filter" lists every filter of Tarvik.cfg and
// the built-in ones, the sheet's filter selected; OK shows the chosen one
// (check mark and toolbar follow). kDone, or kCancelled.
[[nodiscard]] Code FilterChooseCommand(HWND main);

// Edit Filters: the sheet's filter saved back when it comes from Tarvik.cfg,
// then "Tarvik - Choose Filter to Edit" with Edit, New and Delete. Delete
// forgets a stored filter (134 for the sheet's own); New (or a number from
// 10000) edits a copy of the chosen one as a new filter; Edit the chosen one
// (its width memory in Tarvik.ini deleted for numbers 1 to 20). OK in the
// editor saves it to Tarvik.cfg (a new one under the smallest free number,
// "Anon(%d)" when unnamed) and applies it at once when the sheet's grid
// shows that number; in the Estimate Sheet view it becomes the sheet's filter. Gives the first failure to show,
// kCancelled, or kDone.
[[nodiscard]] Code FilterEditCommand(HWND main);
