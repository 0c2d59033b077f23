// Manage Database Headings.
#include "itemdb/heading_editor_dialog.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "itemdb/heading_editor.h"
#include "itemdb/item_db_open.h"
#include "platform/os/format.h"
#include "platform/os/message_ids.h"
#include "platform/os/strings.h"
#include "platform/os/text.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_box.h"
#include "platform/ui/message_queue.h"
#include "sheet/spread.h"

namespace {

// Posted to the dialog when a grid's first change greys the others.
constexpr int kGreyRefresh = 9690;

// One Form lives in HeadingDialogRun for the whole run and is shared by the three grids and the
// window procedure. The text, cell and row members back the pointers that Cell and Row hand out,
// so an answer holds only until the next such call, from whichever grid.
struct Form {
  HeadingEditor ed;
  bool writable = false;
  int focused = 0;     // the grid New and Delete work on when none is pending
  bool quiet = false;  // the grids' notifications while the dialog moves their current rows
  char text[64] = "";
  SpreadCell cell{};
  SpreadRow row{};
};

// The provider of grid `level`: the form in owner0, the level in owner1.
Form* FormOf(SpreadProvider* p) {
  // owner0 holds the bytes of the pointer itself, as Init copied them in, so they are copied back
  // out rather than cast.
  Form* f;
  std::memcpy(&f, p->owner0, sizeof f);
  return f;
}
int LevelOf(SpreadProvider* p) { return p->owner1[0]; }
// Null until Init has stored the form; FormProc relies on this to ignore messages that arrive
// before WM_INITDIALOG.
Form* FormOf(HWND dlg) { return reinterpret_cast<Form*>(GetWindowLongPtr(dlg, DWL_USER)); }

SpreadColumn g_codeColumns[2] = {{48, 0, SPC_EDITABLE | SPC_LEFT, 0}, {-1000, 0, SPC_EDITABLE | SPC_LEFT, 5}};
char g_codeLabels[] = "Code\0Description";
SpreadLayout g_codeLayout{2, 2, 0, g_codeColumns, g_codeLabels};
SpreadColumn g_nameColumns[1] = {{-1000, 0, SPC_EDITABLE | SPC_LEFT, 0}};
char g_nameLabels[] = "Description";
SpreadLayout g_nameLayout{1, 1, 0, g_nameColumns, g_nameLabels};

// The one rule for editing, asked by Rows, CanEdit and SetCell alike. Given write access, pending
// 1 lets only grid 1 pass, while pending -1 lets through every grid that has a list kind.
bool LevelEditable(const Form& f, int level) {
  return f.writable && f.ed.levels[level].kind >= 0 && (f.ed.pending < 0 || f.ed.pending == level);
}

// Three headings give 4 rows in an editable grid, the blank one at index 3, but 3 rows in a grid
// that cannot be edited, so the blank row goes away while another level is pending.
uint16_t Rows(SpreadProvider* p) {
  Form& f = *FormOf(p);
  const int level = LevelOf(p);
  auto n = static_cast<uint16_t>(f.ed.levels[level].entries.size());
  // The row after the last takes a new heading.
  return LevelEditable(f, level) ? static_cast<uint16_t>(n + 1) : n;
}

const SpreadCell* Cell(SpreadProvider* p, uint16_t row, uint16_t column) {
  Form& f = *FormOf(p);
  const int level = LevelOf(p);
  HeadingEditorCellText(f.ed, level, row, column, f.text, sizeof f.text);
  f.cell = SpreadCell{f.text, static_cast<uint16_t>(std::strlen(f.text)), 0, SPC_LEFT, SPF_ALIGN, 0};
  const auto& entries = f.ed.levels[level].entries;
  // Grey for a grid locked by another level's changes comes before the changed colour. The size
  // test below is needed because the blank row for a new heading has no entry to look at.
  if (f.ed.pending >= 0 && f.ed.pending != level) {
    f.cell.flags |= SPF_COLOR;
    f.cell.color = kHeadingGreyColor;
  } else if (row < entries.size() && entries[row].state) {
    f.cell.flags |= SPF_COLOR;
    f.cell.color = kHeadingChangedColor;
  }
  return &f.cell;
}

// A row with a heading shows it; the row for a new heading shows nothing.
const SpreadRow* Row(SpreadProvider* p, uint16_t row) {
  Form& f = *FormOf(p);
  const auto& entries = f.ed.levels[LevelOf(p)].entries;
  f.row = SpreadRow{};
  if (row < entries.size()) {
    // Points into the entries vector itself, so it goes stale once a heading is added or the level
    // is loaded again.
    f.row.data = entries[row].edited;
    f.row.size = sizeof entries[row].edited;
  }
  return &f.row;
}

uint16_t CanEdit(SpreadProvider* p, uint16_t, uint16_t) { return LevelEditable(*FormOf(p), LevelOf(p)) ? 1 : 0; }

void GridsRefresh(HWND dlg);

// Returns 0 when the text is not taken. The refresh is posted rather than called because
// GridsRefresh sends layout and row messages to this same grid, which is still inside its SetCell
// call.
uint32_t SetCell(SpreadProvider* p, uint16_t row, uint16_t column, const char* text) {
  Form& f = *FormOf(p);
  const int level = LevelOf(p);
  const int before = f.ed.pending;
  if (!LevelEditable(f, level)) return 0;
  if (HeadingEditorCellSet(&f.ed, level, row, column, text) != kDone) return 0;
  // The first change of a grid greys the others.
  if (before != f.ed.pending) PostMessage(GetParent(p->grid), WM_COMMAND, kGreyRefresh, 0);
  return SPR_ROW | SPR_REFRESHROWS;
}

// The text found for `id` is itself the format, filled with `arg` when there is one and with the
// number otherwise. Without a text or an `arg`, code 526 shows as "Error 526".
int Message(HWND owner, UINT style, Code id, const char* arg = nullptr) {
  char text[512];
  const char* fmt = StringFind(id);
  if (!fmt) fmt = "Error %d";
  if (arg)
    Format(text, sizeof text, fmt, arg);
  else
    Format(text, sizeof text, fmt, static_cast<int>(id));
  MessageBeep(0);
  return MessageBox(owner, text, "Tarvik", style);
}
void Note(HWND owner, const char* text) {
  MessageBeep(0);
  MessageBox(owner, text, "Tarvik", MB_OK | MB_ICONINFORMATION);
}

HWND Grid(HWND dlg, int level) { return GetDlgItem(dlg, kHeadingGridFirst + level); }

// Every grid's rows, current row and colours again from the editor.
void GridsRefresh(HWND dlg) {
  Form& f = *FormOf(dlg);
  // Moving a current row can bring SPN_CURRENTCHANGED back to CurrentChanged, which would select,
  // reload and refresh again from inside this loop; with quiet set it returns at once.
  f.quiet = true;
  for (int level = 0; level < kHeadingLevels; ++level) {
    HWND grid = Grid(dlg, level);
    const bool shown = f.ed.levels[level].kind >= 0;
    ShowWindow(grid, shown ? SW_SHOW : SW_HIDE);
    ShowWindow(GetDlgItem(dlg, kHeadingLabelFirst + level), shown ? SW_SHOW : SW_HIDE);
    SetDlgItemText(dlg, kHeadingLabelFirst + level, HeadingLevelLabel(f.ed.mode, level));
    SendMessage(grid, SPM_SETLAYOUT, 0,
                reinterpret_cast<LPARAM>(HeadingKindHasCode(f.ed.levels[level].kind) ? &g_codeLayout : &g_nameLayout));
    SendMessage(grid, SPM_REFRESHROWS, 0, 0);
    const int32_t current = f.ed.levels[level].current;
    if (current >= 0) {
      // Only the row comes from the editor; the column stays where the user had it. A column word
      // of 0xFF00 or above names no column and becomes 0.
      auto at = static_cast<uintptr_t>(SendMessage(grid, SPM_GETCURRENT, 0, 0));
      SendMessage(grid, SPM_SETCURRENT, static_cast<WPARAM>(current),
                  MAKELONG(HIWORD(at) < 0xFF00 ? HIWORD(at) : 0, 0));
    }
    SendMessage(grid, SPM_INVALIDATE, static_cast<WPARAM>(0xFFFF), MAKELPARAM(0xFFFF, 1));
  }
  CheckRadioButton(dlg, kHeadingModeFirst, kHeadingModeFirst + 2, kHeadingModeFirst + f.ed.mode);
  f.quiet = false;
}

// Ends any edit in a grid's cell, so that its text reaches the editor.
void EditsEnd(HWND dlg) {
  // Save, Leave, New and Delete call this before they look at the editor, because the text it
  // brings in can turn pending from -1 to a level. Without it, Leave would find nothing pending
  // and the typed text would be lost.
  for (int level = 0; level < kHeadingLevels; ++level) SendMessage(Grid(dlg, level), WM_KILLFOCUS, 0, 0);
}

Code Save(HWND dlg) {
  Form& f = *FormOf(dlg);
  EditsEnd(dlg);
  Code c = HeadingEditorSave(&f.ed);
  if (CodeIsFailure(c)) Message(dlg, MB_OK | MB_ICONINFORMATION, c);
  // Needed after a failure too, since HeadingEditorSave loads every level again either way and the
  // grids would show old rows.
  GridsRefresh(dlg);
  return c;
}

// Before pending changes would be lost: 556. False when the user stays.
bool Leave(HWND dlg) {
  Form& f = *FormOf(dlg);
  EditsEnd(dlg);
  if (f.ed.pending < 0) return true;
  // Yes saves, No drops the changes by reloading, and Cancel changes nothing in the editor, so the
  // callers then refresh the grids to match it again.
  int a = Message(dlg, MB_YESNOCANCEL | MB_ICONQUESTION, kMsgHeadingsUnsaved);
  if (a == IDCANCEL) return false;
  if (a == IDYES) {
    (void)Save(dlg);
  } else {
    if (Code c = HeadingEditorDiscard(&f.ed); CodeIsFailure(c)) Message(dlg, MB_OK | MB_ICONINFORMATION, c);
  }
  return true;
}

void ModeSet(HWND dlg, int16_t mode) {
  Form& f = *FormOf(dlg);
  if (mode == f.ed.mode) return;
  if (!Leave(dlg)) {
    // Puts the radio mark back on the mode still in force, through the CheckRadioButton in
    // GridsRefresh.
    GridsRefresh(dlg);
    return;
  }
  if (Code c = HeadingEditorLoad(&f.ed, mode); CodeIsFailure(c)) Message(dlg, MB_OK | MB_ICONINFORMATION, c);
  // The third grid has no list under Other, so a focus remembered from a tree mode could leave New
  // and Delete working on a hidden level.
  f.focused = 0;
  GridsRefresh(dlg);
}

// The user moved grid `level`'s current row.
void CurrentChanged(HWND dlg, int level) {
  Form& f = *FormOf(dlg);
  if (f.quiet) return;
  auto at = static_cast<uintptr_t>(SendMessage(Grid(dlg, level), SPM_GETCURRENT, 0, 0));
  // A row word of 0xFF00 or above means no current row and becomes -1, the same value
  // HeadingLevel::current uses.
  int32_t row = LOWORD(at) >= 0xFF00 ? -1 : LOWORD(at);
  HeadingLevel& l = f.ed.levels[level];
  if (row >= static_cast<int32_t>(l.entries.size())) return;  // the row for a new heading
  if (row == l.current) return;
  // A new row above the pending grid would reload it.
  if (HeadingLevelCascades(f.ed.mode, level + 1) && f.ed.pending > level && !Leave(dlg)) {
    // The grid has already moved, but the editor has not: this returns the grid to the row whose
    // members the levels below still show.
    GridsRefresh(dlg);
    return;
  }
  if (Code c = HeadingEditorSelect(&f.ed, level, row); CodeIsFailure(c)) Message(dlg, MB_OK | MB_ICONINFORMATION, c);
  GridsRefresh(dlg);
}

// The pending level wins over the focus because the editor refuses changes in any other level.
// With pending 2 and focused 0, New adds to level 2.
int WorkLevel(const Form& f) { return f.ed.pending >= 0 ? f.ed.pending : f.focused; }

void New(HWND dlg) {
  Form& f = *FormOf(dlg);
  EditsEnd(dlg);
  const int level = WorkLevel(f);
  int32_t row = -1;
  if (HeadingEditorNew(&f.ed, level, &row) != kDone) {
    Note(dlg, kHeadingNoRoom);
    return;
  }
  GridsRefresh(dlg);
  SetFocus(Grid(dlg, level));
}

void Delete(HWND dlg) {
  Form& f = *FormOf(dlg);
  EditsEnd(dlg);
  const int level = WorkLevel(f);
  // Read only after EditsEnd, and from the editor rather than the grid.
  const int32_t row = f.ed.levels[level].current;
  if (row < 0 || row >= static_cast<int32_t>(f.ed.levels[level].entries.size())) {
    Note(dlg, kHeadingNoneSelected);
    return;
  }
  char name[40];
  // Kinds with a code show the name in column 1, the others in column 0.
  HeadingEditorCellText(f.ed, level, row, HeadingKindHasCode(f.ed.levels[level].kind) ? 1 : 0, name, sizeof name);
  if (Message(dlg, MB_YESNO | MB_ICONQUESTION, kMsgHeadingDeleteConfirm, name) != IDYES) return;
  (void)HeadingEditorMarkDelete(&f.ed, level, row);
  // The heading is only marked so far: it stays in its list, in the changed colour, until a save
  // deletes it from the database.
  GridsRefresh(dlg);
}

void Init(HWND dlg, Form* f) {
  // Comes first because GridsRefresh and the notifications of the grids find the form through the
  // dialog.
  SetWindowLongPtr(dlg, DWL_USER, reinterpret_cast<LPARAM>(f));
  for (int level = 0; level < kHeadingLevels; ++level) {
    // All grids share the same callbacks; the level in owner1 is what tells them apart.
    SpreadProvider p{};
    std::memcpy(p.owner0, &f, sizeof f);
    p.owner1[0] = static_cast<uint8_t>(level);
    p.GetRowCount = &Rows;
    p.GetCell = &Cell;
    p.CanEdit = &CanEdit;
    p.GetRow = &Row;
    p.SetCell = &SetCell;
    HWND grid = Grid(dlg, level);
    SendMessage(grid, SPM_SETLAYOUT, 0, reinterpret_cast<LPARAM>(&g_codeLayout));
    SendMessage(grid, SPM_SETPROVIDER, 0, reinterpret_cast<LPARAM>(&p));
    // Lets the grid receive Enter, Tab and the arrow keys, which the dialog would otherwise act on
    // itself.
    SendMessage(grid, SPM_SETDLGCODE, 0, DLGC_WANTALLKEYS);
  }
  // Without write access the headings can still be browsed, so Cancel and the mode buttons stay
  // enabled. FormProc tests writable again for these same four commands.
  for (int id : {static_cast<int>(IDOK), kHeadingDoneId, kHeadingNewId, kHeadingDeleteId})
    EnableWindow(GetDlgItem(dlg, id), f->writable);
  if (Code c = HeadingEditorLoad(&f->ed, kHeadingByCsi); CodeIsFailure(c)) Message(dlg, MB_OK | MB_ICONINFORMATION, c);
  GridsRefresh(dlg);
}

LRESULT FormProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_INITDIALOG) {
    Init(dlg, reinterpret_cast<Form*>(lp));
    return TRUE;
  }
  Form* f = FormOf(dlg);
  if (!f || msg != WM_COMMAND) return FALSE;
  const int id = LOWORD(wp);
  // The notification code is read from the high word of lp, not of wp.
  const UINT code = HIWORD(lp);
  if (id >= kHeadingGridFirst && id < kHeadingGridFirst + kHeadingLevels) {
    const int level = id - kHeadingGridFirst;
    if (code == SPN_SETFOCUS) f->focused = level;
    if (code == SPN_CURRENTCHANGED) CurrentChanged(dlg, level);
    return TRUE;
  }
  if (id == kGreyRefresh) {
    GridsRefresh(dlg);
    return TRUE;
  }
  if (id >= kHeadingModeFirst && id < kHeadingModeFirst + 3) {
    if (code == BN_CLICKED) ModeSet(dlg, static_cast<int16_t>(id - kHeadingModeFirst));
    return TRUE;
  }
  switch (id) {
    case IDOK:
      if (f->writable) (void)Save(dlg);
      return TRUE;
    case kHeadingDoneId:
      if (!f->writable) return TRUE;
      // After a failed save the dialog stays open, showing the headings as loaded again.
      if (Save(dlg) == kDone) EndDialog(dlg, kDone);
      return TRUE;
    case IDCANCEL:
      EndDialog(dlg, kCancelled);
      return TRUE;
    case kHeadingNewId:
      if (f->writable) New(dlg);
      return TRUE;
    case kHeadingDeleteId:
      if (f->writable) Delete(dlg);
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

Code HeadingDialogRun(HWND owner) {
  if (!ItemDbIsOpen()) return kMsgNoDatabase;
  // Must come before the dialog is created, as a dialog holding a control of an unregistered
  // window class fails to open.
  if (!SpreadRegister(0)) return kMsgInternalError;
  Form f;
  f.writable = ItemDbEditCheck() == kDone;
  LRESULT r = DialogBoxParam(0, MAKEINTRESOURCE(kHeadingDialog), owner, &FormProc, reinterpret_cast<LPARAM>(&f));
  // Any result but Done counts as cancelled, including the -1 of a dialog that could not be
  // created.
  return r == kDone ? kDone : kCancelled;
}
