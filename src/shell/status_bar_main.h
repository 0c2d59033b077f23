// The main window's status bar: three panes telling where the estimator is
// (the current item's CSI minor section, its location, the filter shown), the
// error field every part writes its failure texts to, and the "&Status Bar"
// command that shows and hides it.
#pragma once

#include <cstddef>

#include "platform/os/code.h"
#include "platform/ui/window.h"

struct EstFileHandle;
struct EstItem;
struct FilterHeader;

// Child id of the main window's status bar.
inline constexpr int kStatusBarId = 9550;

// The pane texts for `item` (null: no item row) shown under the filter whose
// header is `filter` (null: none) in estimate `h`:
//   0 "%5ld %s": the minor section code and its name; empty when not found;
//   1 "%s: %s": the location list's name and the item's location;
//   2 the filter's name after "\xA7 " (built in) or two spaces (Tarvik.cfg).
// Panes 0 and 1 stay empty unless `item` is an item (type 16) and the filter
// lists items. Each out buffer gets `size` bytes.
void StatusPanesCompose(EstFileHandle* h, const EstItem* item, const FilterHeader* filter, char* pane0, char* pane1,
                        char* pane2, size_t size);

// Command 499: makes the bar (or destroys it), checks or unchecks the menu
// item and keeps the "View" setting's bit 1; after startup a new bar is
// refreshed (message 1025) and the main window laid out again.
Code StatusBarCommand(HWND main);

// The bar's place in the main window's layout: at the bottom of `area`,
// which loses its height; the panes share the width. Nothing without a bar.
void StatusBarMainPlace(HWND bar, RECT* area);

// Message 1025: panes 0 to 2 for `item`, else the grid's current row when it
// is an item; nothing in the Totals Page view or without a bar.
void StatusBarMainRefresh(const EstItem* item);

// The error field: `text` shown over the whole bar with a beep; without a
// bar a message box "Error (normally displayed on Status Bar)" shows it.
// Null or "" ends error mode and refreshes the panes.
void StatusBarMainError(const char* text);

// The note that a sheet command was refused while gross costs show, over
// the panes for 3500 milliseconds (nothing without a bar).
void StatusBarMainGrossNote();
