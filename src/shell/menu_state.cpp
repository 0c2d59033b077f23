/*
 * Decides which menu items can be chosen. UpdateMenuPopup works in two steps: GrayMissing grays
 * whatever has no operation, through the submenus too, and then a branch picked by the popup's
 * first command sets the items that depend on the estimate, the database, the view or the focused
 * window. The second step may enable items again, so Enable repeats the test for an operation. The
 * "Totals by WBS" submenu is known by its handle instead, which UpdateReports stores when the
 * Reports popup opens. MenuCommandEnabled answers for a single command without touching a menu.
 */
#include "shell/menu_state.h"

#include <strings.h>

#include <initializer_list>
#include <string>

#include "estimate/list_entry.h"
#include "itemdb/item_db_open.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/controls.h"
#include "platform/ui/menu.h"
#include "platform/ui/message_queue.h"
#include "shell/command_dispatch.h"
#include "shell/main_window.h"
#include "store/est_format.h"
#include "store/table.h"

namespace {

// Popups with their rules, by the command of their first item.
constexpr UINT kFileFirst = kCmdFileNew;
constexpr UINT kOptionsFirst = kCmdEstimateInfo;
constexpr UINT kDatabaseFirst = kCmdDbOpen;
constexpr UINT kInterfaceFirst = kCmdDigitizer;
// The Reports popup's entries that need an estimate (by position), and the
// position of "Totals by &WBS", which needs the location list.
constexpr int kReportsNeedEstimate = 4;
// Positions count from zero, so this is the fifth entry, just after the four (0 to 3) covered by
// the constant above.
constexpr int kReportsWbs = 4;
// Work breakdown lists are tables (2, 40 + k); 43 is the assembly list.
constexpr int kFirstWbsList = 40;
constexpr int kWbsLists = 16;

// The "Totals by &WBS" submenu, as the Reports popup last found it.
HMENU g_wbsMenu = 0;

// Runs after GrayMissing and sets the state afresh, so a command without an operation has to be
// refused here again even when `on` is true.
void Enable(HMENU popup, UINT command, bool on) {
  EnableMenuItem(popup, command, MF_BYCOMMAND | (on && CommandExists(command) ? MF_ENABLED : MF_GRAYED));
}

// Grays every item whose command has no operation, and every popup inside
// none of whose items has one.
bool GrayMissing(HMENU popup) {
  bool any = false;
  int count = GetMenuItemCount(popup);
  for (int i = 0; i < count; ++i) {
    // A submenu entry has no command id of its own, so its state is set by position. An empty
    // submenu comes back false and is grayed; for "Totals by WBS" UpdateReports then decides anew.
    if (HMENU sub = GetSubMenu(popup, i)) {
      bool live = GrayMissing(sub);
      EnableMenuItem(popup, static_cast<UINT>(i), MF_BYPOSITION | (live ? MF_ENABLED : MF_GRAYED));
      any |= live;
      continue;
    }
    UINT id = GetMenuItemID(popup, i);
    // Separators have id 0. They do not make a popup count as live.
    if (id == 0 || id == kMenuNoItem) continue;
    if (CommandExists(id)) {
      any = true;
    } else {
      EnableMenuItem(popup, id, MF_BYCOMMAND | MF_GRAYED);
    }
  }
  return any;
}

// Case is ignored because Windows compares window class names that way. A null window matches no
// class.
bool ClassIs(HWND hwnd, const char* name) {
  char cls[64];
  return hwnd && GetClassName(hwnd, cls, sizeof cls) > 0 && strcasecmp(cls, name) == 0;
}

// The grid a focused window stands for: the grid itself or the grid whose
// in-cell editor it is; 0 for any other window.
HWND FocusGrid(HWND focus) {
  if (ViewGridIsGrid(focus)) return focus;
  if (ViewGridIsEditor(focus) && ViewGridIsGrid(GetParent(focus))) return GetParent(focus);
  return 0;
}

void UpdateEdit(HMENU popup, bool estimate) {
  for (UINT c : {kCmdNetMarkups, kCmdGrossMarkups, kCmdSalesTax, kCmdBonds}) Enable(popup, c, estimate);
  HWND focus = GetFocus();
  unsigned mask = MenuEditState(focus);
  bool modify = false, fillDown = false;
  // Modify and Fill Down stay grayed unless a grid or its editor has the focus and gross costs are
  // not shown.
  if (HWND grid = FocusGrid(focus); grid && !ShellGet()->grossCosts) {
    uintptr_t current = static_cast<uintptr_t>(SendMessage(grid, kGridGetCurrent, 0, 0));
    uintptr_t end = static_cast<uintptr_t>(SendMessage(grid, kGridGetSelEnd, 0, 0));
    // The high word is the column and the low word the row. Current 0x00020005 with end 0x00020009
    // is column 2, rows 5 to 9, and allows both commands; an end equal to the current cell allows
    // only Modify. High words from 0xFF00 up are not accepted as a column.
    bool oneColumn = HIWORD(current) == HIWORD(end) && HIWORD(current) < 0xFF00;
    modify = oneColumn;
    fillDown = oneColumn && LOWORD(current) != LOWORD(end);
  }
  Enable(popup, kCmdModify, modify);
  Enable(popup, kCmdFillDown, fillDown);
  Enable(popup, kCmdEditUndo, mask & kEditCanUndo);
  Enable(popup, kCmdEditCopy, mask & kEditCanCopy);
  Enable(popup, kCmdEditDelete, mask & kEditCanDelete);
  // Cut needs both bits, 2 and 4: a mask of 6 enables it, a mask of 4 allows Copy but not Cut.
  Enable(popup, kCmdEditCut, (mask & (kEditCanDelete | kEditCanCopy)) == (kEditCanDelete | kEditCanCopy));
  Enable(popup, kCmdEditPaste, mask & kEditCanPaste);
}

void UpdateDatabase(HMENU popup) {
  ItemDbMenuState db = ItemDbMenu();
  CheckMenuItem(popup, kCmdAllowWrites, MF_BYCOMMAND | (db.writable ? MF_CHECKED : MF_UNCHECKED));
  for (UINT c : {kCmdAllowWrites, kCmdDbMerge, kCmdDbClose, kCmdEditItems, kCmdEditHeadings, kCmdEditAssemblies, kCmdEditFormulas})
    Enable(popup, c, db.open);
  // An open database is enough for the commands above; these two need it open for writing.
  Enable(popup, kCmdSetPassword, db.writable);
  Enable(popup, kCmdUpdatePrices, db.writable);
}

void UpdateReports(HMENU popup, bool estimate) {
  int count = GetMenuItemCount(popup);
  for (int i = 0; i < count && i < kReportsNeedEstimate; ++i) {
    if (estimate) {  // GrayMissing has set the submenus; the entries that exist come back
      if (!GetSubMenu(popup, i)) Enable(popup, GetMenuItemID(popup, i), true);
      continue;
    }
    // Graying by position reaches submenus as well as plain items. The state stays on the menu
    // between openings, which is why the branch above has to enable plain items again once there
    // is an estimate.
    EnableMenuItem(popup, static_cast<UINT>(i), MF_BYPOSITION | MF_GRAYED);
  }
  // "Totals by &WBS" needs the location list; its items are rebuilt when it opens.
  g_wbsMenu = GetSubMenu(popup, kReportsWbs);
  EstFileHandle* h = ShellGet()->doc.handle;
  bool location = h && TableExists(h, kTableLists, kLocationListType);
  bool live = location && CommandExists(kCmdReportWbsFirst);
  EnableMenuItem(popup, static_cast<UINT>(kReportsWbs), MF_BYPOSITION | (live ? MF_ENABLED : MF_GRAYED));
}

// One item for each work breakdown list of the estimate, by its current name.
void WbsRebuild(HMENU popup) {
  while (GetMenuItemCount(popup) > 0) DeleteMenu(popup, 0, MF_BYPOSITION);
  EstFileHandle* h = ShellGet()->doc.handle;
  if (!h) return;
  // The command keeps the list's own offset, so a skipped list leaves a gap instead of shifting
  // the others: list 44 is always the first WBS command plus 4, though 43 is passed over.
  for (int k = 0; k < kWbsLists; ++k) {
    int16_t list = static_cast<int16_t>(kFirstWbsList + k);
    if (list == kAssemblyListType || !TableExists(h, kTableLists, list)) continue;
    char name[kListNameSize] = "";
    // The info table is tested before it is read. A missing table, a failed read and an empty name
    // all lead to the list's default name.
    if (!TableExists(h, kTableInfo, kTypeTableInfo) || TableNameGet(h, list, name, sizeof name) != kDone)
      name[0] = '\0';
    if (!name[0]) ListDefaultName(list, name, sizeof name);
    // The ampersand makes the name's first letter the item's access key.
    std::string text = std::string("&") + name;
    UINT command = kCmdReportWbsFirst + static_cast<UINT>(k);
    AppendMenu(popup, MF_STRING | (CommandExists(command) ? MF_ENABLED : MF_GRAYED), command, text.c_str());
  }
}

}  // namespace

unsigned MenuEditState(HWND focus) {
  // The grid's answer uses the same bits as the masks here; anything above the lowest four is
  // dropped.
  if (HWND grid = FocusGrid(focus)) return static_cast<unsigned>(SendMessage(grid, kGridGetEditState, 0, 0)) & 0xF;
  if (!ClassIs(focus, "Edit")) return 0;
  unsigned mask = 0;
  if (IsClipboardFormatAvailable(CF_TEXT)) mask |= kEditCanPaste;
  // The start of the selection is in the low word and the end in the high word. 0x00070003 is
  // characters 3 to 7; equal words mean a bare caret, with nothing to copy or delete.
  uintptr_t sel = static_cast<uintptr_t>(SendMessage(focus, EM_GETSEL, 0, 0));
  if (LOWORD(sel) != HIWORD(sel)) mask |= kEditCanDelete | kEditCanCopy;
  if (SendMessage(focus, EM_CANUNDO, 0, 0)) mask |= kEditCanUndo;
  return mask;
}

void UpdateMenuPopup(HMENU popup) {
  // Tested before the item count, because this submenu may still be empty and is filled only here.
  if (popup && popup == g_wbsMenu) {
    WbsRebuild(popup);
    return;
  }
  if (GetMenuItemCount(popup) <= 0) return;
  UINT first = GetMenuItemID(popup, 0);
  bool estimate = ShellGet()->doc.handle != nullptr;
  bool known = first == kFileFirst || (first >= kCmdEditCut && first <= 210) || first == kOptionsFirst ||
               first == kDatabaseFirst || first == kInterfaceFirst || (first >= kCmdReportFirst && first <= 809) ||
               (first >= kCmdViewFirst && first <= 499) || first == kCmdHelpContents;
  // A popup with any other first command is left exactly as it was.
  if (!known) return;
  GrayMissing(popup);
  if (first == kFileFirst) {
    for (UINT c :
         {kCmdFileSave, kCmdFileSaveAs, kCmdFileMerge, kCmdFileClose, kCmdFilePrint, kCmdExport, kCmdImportQuantities})
      Enable(popup, c, estimate);
  } else if (first >= kCmdEditCut && first <= 210) {
    UpdateEdit(popup, estimate);
  } else if (first == kOptionsFirst) {
    Enable(popup, kCmdEstimateInfo, estimate);
    Enable(popup, kCmdWorkBreakdown, estimate);
  } else if (first == kDatabaseFirst) {
    UpdateDatabase(popup);
  } else if (first == kInterfaceFirst) {
    Enable(popup, kCmdDigitizer, ShellGet()->view == kViewTakeoff);
  } else if (first >= kCmdReportFirst && first <= 809) {
    UpdateReports(popup, estimate);
  }
}

bool MenuCommandEnabled(UINT command) {
  if (!CommandExists(command)) return false;
  const Shell* s = ShellGet();
  bool estimate = s->doc.handle != nullptr;
  switch (command) {
    case kCmdFilePrint:
      return estimate && s->view != kViewSheet;
    case kCmdNetMarkups:
    case kCmdGrossMarkups:
    case kCmdSalesTax:
    case kCmdBonds:
      return estimate;
    case kCmdEditItems:
      return ItemDbMenu().open;
    case kCmdDigitizer:
      return s->view == kViewTakeoff;
    default:
      // A command not listed above depends on no state: having an operation is enough.
      return true;
  }
}
