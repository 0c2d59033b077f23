// The seam between the main window and the sheet grid it shows in every
// view: creating the grid, its owner, its layout for a view, its saved
// position, its refill and its edit state. Everything the main window asks
// of the grid goes through here, in the grid's own message numbers.
//
// The grid is the Spread control (sheet/spread.h); what it shows comes from
// the view providers (view_providers.h).
#pragma once

#include <cstdint>

#include "platform/ui/window.h"

struct EstimateDoc;

inline constexpr int kGridId = 250;                       // child id of the main window's grid
inline constexpr char kGridEditorClass[] = "SpreadEdit";  // the grid's in-cell editor
inline constexpr char kSpreadClass[] = "Spread";

// The grid messages the main window sends (numbers of the grid's interface).
inline constexpr UINT kGridGetCurrent = 1038;    // MAKELONG(row, column)
inline constexpr UINT kGridGetEditState = 1043;  // 1 undo, 2 delete, 4 copy, 8 paste
inline constexpr UINT kGridSetOwner = 1061;      // wParam window; the previous owner
inline constexpr UINT kGridGetPosition = 1062;   // wParam size, lParam GridPosition*; 12
inline constexpr UINT kGridSetPosition = 1063;   // wParam size, lParam const GridPosition*; 12
inline constexpr UINT kGridGetSelEnd = 1064;     // MAKELONG(row, column)

// The saved position of a view: current cell, selection end, top row and
// first scrolled column.
struct GridPosition {
  int16_t row;          //  0
  int16_t column;       //  2
  int16_t endRow;       //  4
  int16_t endColumn;    //  6
  int16_t topRow;       //  8
  int16_t firstColumn;  // 10
} __attribute__((packed));
static_assert(sizeof(GridPosition) == 12);

// Registers the grid's class (once). False when it cannot be registered.
bool ViewGridRegister(HINSTANCE instance);

// Creates the grid as child kGridId of `parent`: WS_CHILD with both scroll
// bars and a tab stop, in `font`. 0 when it cannot be made.
HWND ViewGridCreate(HWND parent, HFONT font);

// Makes `owner` the window the grid notifies.
void ViewGridOwnerSet(HWND grid, HWND owner);
// Loads the column layout of `view` (0 the estimate sheet with filter
// `filter`, 1 the totals page, 2 the item takeoff). False when it fails.
bool ViewGridLayoutLoad(HWND grid, int view, int filter);
// Refills the grid: the estimate's items (views 0 and 2), its totals page
// (view 1), nothing when no estimate is open.
void ViewGridRefill(HWND grid, const EstimateDoc* doc, int view);

void ViewGridPositionGet(HWND grid, GridPosition* out);
void ViewGridPositionSet(HWND grid, const GridPosition& position);

// Whether `hwnd` is the grid or its in-cell editor (by class name).
bool ViewGridIsGrid(HWND hwnd);
bool ViewGridIsEditor(HWND hwnd);
