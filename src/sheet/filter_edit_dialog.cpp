// The Edit Filter dialog. Both grids point into the record being edited:
// the Widths grid's layout is the record's own column array and label area,
// so dragging a column edge changes its width spec in place. After a column
// is inserted or removed the label offsets point at their slots again and
// both grids are told the new layout.
#include "sheet/filter_edit_dialog.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/os/strings.h"
#include "platform/os/text.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_box.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/window.h"
#include "sheet/filter_edit.h"
#include "sheet/list_choice.h"
#include "sheet/sort_dialog.h"
#include "sheet/spin.h"
#include "sheet/spread.h"

namespace {

void DefaultMessage(void*, HWND owner, Code message) {
  char text[512];
  MessageFormatArgs(text, sizeof text, message, nullptr, 0);
  MessageBeep(MB_ICONEXCLAMATION);
  MessageBox(owner, text, "Tarvik", MB_OK | MB_ICONEXCLAMATION);
}

// The Labels grid's three columns: the hidden row order, the field, the heading.
constexpr uint16_t kTextLeft = SPC_TEXT | SPC_LEFT;
// One NUL-separated label area for the three columns. Install's label offsets count into it:
// "Order" at 0, "Item Field" at 6, "Heading Text" at 17; changing a text means changing the
// offsets after it.
char g_labelsHeads[] = "Order\0Item Field\0Heading Text";
constexpr int kLabelsVisibleRows = 9;
constexpr int kLabelsLargestRow = 10;
constexpr int kWidthsVisibleRows = 3;

// The state of one run of the dialog, kept on FilterEditDialogRun's stack. The dialog's user data
// and both grids' providers hold its address, and the layouts passed to the grids lie inside it,
// so it must stay where it is until the dialog has ended.
struct EditRun {
  Filter* f;
  const Filter* catalogue;
  SpreadColumn labelsColumns[3];
  SpreadLayout labelsLayout;
  SpreadLayout widthsLayout;
  // The answer buffers from here on are shared by both grids' providers: each cell or row handed
  // out is overwritten by the next request of its kind.
  char text[96];
  SpreadCell cell;
  SpreadRow row;
  uint16_t rowNumber;
};

// owner0 holds the bytes of an EditRun pointer, put there by Install, and is read back the same
// way.
EditRun* Of(SpreadProvider* p) {
  EditRun* r;
  std::memcpy(&r, p->owner0, sizeof r);
  return r;
}

// Holds the text LabelsCell returns, which lasts until its next call on the same thread.
thread_local char t_cell[96];

// Gives the row's index, the field's catalogue label or the escaped heading. The field is found by
// matching the row's binding against the catalogue; without a match, without a catalogue or
// outside the columns the text is empty.
const char* LabelsCell(const Filter* f, const Filter* catalogue, int row, int column) {
  t_cell[0] = '\0';
  if (row < 0 || row >= f->header->columnCount) return t_cell;
  if (column == 0) {
    std::snprintf(t_cell, sizeof t_cell, "%d", row);
  } else if (column == 1 && catalogue) {
    FilterBinding b;
    std::memcpy(&b, &f->bindings[row], sizeof b);
    int entry = FilterBindingMatch(catalogue, b);
    if (entry >= 0 && entry < catalogue->header->columnCount)
      TextCopy(t_cell, sizeof t_cell, FilterLabel(catalogue, entry));
  } else if (column == 2) {
    FilterHeadingShow(FilterLabel(f, row), t_cell, sizeof t_cell);
  }
  return t_cell;
}

uint16_t LabelsRows(SpreadProvider* p) { return static_cast<uint16_t>(Of(p)->f->header->columnCount); }

const SpreadCell* LabelsGet(SpreadProvider* p, uint16_t row, uint16_t column) {
  EditRun* r = Of(p);
  // Copied out of the shared thread buffer, since the cell points at the run's own text.
  TextCopy(r->text, sizeof r->text, LabelsCell(r->f, r->catalogue, row, column));
  r->cell = SpreadCell{r->text, static_cast<uint16_t>(std::strlen(r->text)), 0, 0, 0, 0};
  return &r->cell;
}

uint32_t LabelsSet(SpreadProvider* p, uint16_t row, uint16_t column, const char* text) {
  return FilterEditLabelsStore(Of(p)->f, row, column, text);
}

// Every row has something to show (the grid paints only rows with data).
const SpreadRow* AnyRow(SpreadProvider* p, uint16_t row) {
  EditRun* r = Of(p);
  // Only the address of rowNumber is taken here, so it may be filled in afterwards.
  r->row = SpreadRow{&r->rowNumber, sizeof r->rowNumber, {}};
  r->rowNumber = row;
  return &r->row;
}

uint16_t NoFormats(SpreadProvider*, const SpreadCellAt*, UINT*, uint16_t, UINT) { return 0; }
uint32_t NoOperation(SpreadProvider*, const SpreadCellAt*, UINT*, const SpreadData*, UINT) { return 0; }

uint16_t WidthsRows(SpreadProvider*) { return 1; }

const SpreadCell* WidthsGet(SpreadProvider* p, uint16_t row, uint16_t column) {
  EditRun* r = Of(p);
  TextCopy(r->text, sizeof r->text, row == 0 ? FilterDecimalsText(r->f, column) : "");
  r->cell = SpreadCell{r->text, static_cast<uint16_t>(std::strlen(r->text)), 0, 0, 0, 0};
  return &r->cell;
}

// A cell can be edited exactly where decimals are shown: FilterDecimalsText is empty for a column
// that is not a number and for a format outside 0..5.
uint16_t WidthsCanEdit(SpreadProvider* p, uint16_t row, uint16_t column) {
  return row == 0 && FilterDecimalsText(Of(p)->f, column)[0] ? 1 : 0;
}

uint32_t WidthsSet(SpreadProvider* p, uint16_t row, uint16_t column, const char* text) {
  // A refused text leaves the binding as it was and is answered with a beep.
  if (row != 0 || !FilterDecimalsStore(Of(p)->f, column, text)) {
    MessageBeep(0);
    return 0;
  }
  return SPR_CELL;
}

EditRun* Run(HWND dlg) { return reinterpret_cast<EditRun*>(GetWindowLongPtr(dlg, DWL_USER)); }

int Count(const EditRun* r) { return r->f->header->columnCount; }

// Rebuilds the layout from the record as it is now; needed whenever the column count, the fixed
// columns or a heading changes. The label offsets must be right before this runs.
void WidthsLayoutSet(HWND dlg, EditRun* r) {
  // The grid gets the record's own columns through a cast, which relies on FilterColumn and
  // SpreadColumn having the same bytes.
  r->widthsLayout = SpreadLayout{static_cast<uint16_t>(Count(r)), kFilterColumnsMax,
                                 static_cast<uint16_t>(r->f->header->fixedColumns),
                                 reinterpret_cast<SpreadColumn*>(r->f->columns), r->f->labels};
  SendDlgItemMessage(dlg, kFilterEditWidths, SPM_SETLAYOUT, 0, reinterpret_cast<LPARAM>(&r->widthsLayout));
  SendDlgItemMessage(dlg, kFilterEditWidths, SPM_REFRESHROWS, 0, 0);
  SendDlgItemMessage(dlg, kFilterEditWidths, SPM_INVALIDATE, static_cast<WPARAM>(0xFFFF), MAKELPARAM(0xFFFF, 0));
}

void SpinSet(HWND dlg, EditRun* r) {
  HWND spin = GetDlgItem(dlg, kFilterEditFixed);
  // The upper end is the present column count, so every column may be fixed, and the range must be
  // set again after each insert or removal.
  SendMessage(spin, SPIN_SETRANGE, 0, MAKELPARAM(0, static_cast<unsigned>(Count(r))));
  SendMessage(spin, SPIN_SETVALUE, static_cast<WPARAM>(r->f->header->fixedColumns), 0);
}

// Both grids after the columns changed; the Labels grid's current cell on
// `row`'s heading.
void ColumnsChanged(HWND dlg, EditRun* r, int row) {
  // Done before WidthsLayoutSet, as the Widths grid finds its headings through these offsets.
  FilterLabelsRepoint(r->f);
  HWND labels = GetDlgItem(dlg, kFilterEditLabels);
  SendMessage(labels, SPM_REFRESHROWS, 0, 0);
  SendMessage(labels, SPM_INVALIDATE, static_cast<WPARAM>(0xFFFF), MAKELPARAM(0xFFFF, 0));
  WidthsLayoutSet(dlg, r);
  SpinSet(dlg, r);
  if (row >= 0) {
    // Column 2 is the heading, ready to be typed after an insert. A negative row leaves the
    // current cell and the focus alone.
    SendMessage(labels, SPM_SETCURRENT, static_cast<WPARAM>(row), MAKELPARAM(2, 0));
    SetFocus(labels);
  }
}

int LabelsRow(HWND dlg) {
  auto cur = static_cast<uintptr_t>(SendDlgItemMessage(dlg, kFilterEditLabels, SPM_GETCURRENT, 0, 0));
  // The signed cast turns a row word of 0xFFFF into -1, which AddColumn takes as "append" and
  // RemoveColumn ignores.
  return static_cast<int16_t>(LOWORD(cur));
}

void AddColumn(HWND dlg, EditRun* r, int at) {
  // Tested before the list opens, so that nobody picks a field for a filter that is already full.
  if (Count(r) >= kFilterColumnsMax || r->f->header->bindingCount >= kFilterColumnsMax) {
    g_hookFilterEditMessage(dlg, 135);
    return;
  }
  if (at < 0 || at > Count(r)) at = Count(r);
  ListChoiceSpec spec{"Tarvik - Add Column to Filter", nullptr, {}, -1, false};
  int current = -1;
  // When inserting before an existing column, that column's field is preselected. When appending,
  // `current` stays -1 and matches no entry.
  if (at < Count(r)) {
    FilterBinding b;
    std::memcpy(&b, &r->f->bindings[at], sizeof b);
    current = FilterBindingMatch(r->catalogue, b);
  }
  for (int i = 0; i < r->catalogue->header->columnCount; ++i) {
    spec.entries.push_back({FilterLabel(r->catalogue, i), i});
    if (i == current) spec.preselected = i;
  }
  int entry = -1;
  // Leaving the list without a choice leaves the filter as it was.
  if (ListChoiceRun(dlg, spec, &entry) != kChoiceOk || entry < 0) return;
  if (Code c = FilterColumnInsert(r->f, at, r->catalogue, entry); c != kDone) {
    g_hookFilterEditMessage(dlg, c);
    return;
  }
  ColumnsChanged(dlg, r, at);
}

void RemoveColumn(HWND dlg, EditRun* r) {
  int at = LabelsRow(dlg);
  if (at < 0 || at >= Count(r)) return;
  FilterColumnRemove(r->f, at);
  // The same row stays current and now shows the column that followed. With 5 columns, removing
  // row 4 leaves 4, and the current row is the one just past the last.
  ColumnsChanged(dlg, r, at < Count(r) ? at : Count(r));
}

void Install(HWND dlg, EditRun* r) {
  char name[kFilterNameSize];
  TextCopy(name, sizeof name, r->f->header->name);
  // One less than the name field, which leaves room for the NUL.
  SendDlgItemMessage(dlg, kFilterEditName, EM_LIMITTEXT, kFilterNameSize - 1, 0);
  SetDlgItemText(dlg, kFilterEditName, name);

  HWND labels = GetDlgItem(dlg, kFilterEditLabels);
  // Width 0 hides the order column. Negative widths are thousandths, so field and heading take
  // half each; the field alone is not editable.
  r->labelsColumns[0] = SpreadColumn{0, 0, SPC_EDITABLE, 0};
  r->labelsColumns[1] = SpreadColumn{-500, 0, kTextLeft, 6};
  r->labelsColumns[2] = SpreadColumn{-500, 0, static_cast<uint16_t>(kTextLeft | SPC_EDITABLE), 17};
  r->labelsLayout = SpreadLayout{3, 3, 0, r->labelsColumns, g_labelsHeads};
  SpreadMetrics m{SPMF_APPENDROW, kLabelsLargestRow, -1, -1};
  SendMessage(labels, SPM_SETVISIBLEROWS, kLabelsVisibleRows, reinterpret_cast<LPARAM>(&m));
  SendMessage(labels, SPM_SETLAYOUT, 0, reinterpret_cast<LPARAM>(&r->labelsLayout));
  SpreadProvider p{};
  // Copies the pointer itself, not the EditRun it points to; Of reads it back in every callback.
  std::memcpy(p.owner0, &r, sizeof r);
  p.GetRowCount = &LabelsRows;
  p.GetCell = &LabelsGet;
  p.SetCell = &LabelsSet;
  p.GetRow = &AnyRow;
  p.QueryFormats = &NoFormats;
  p.DoOperation = &NoOperation;
  SendMessage(labels, SPM_SETPROVIDER, 0, reinterpret_cast<LPARAM>(&p));
  SendMessage(labels, SPM_SETDLGCODE, 0, DLGC_WANTALLKEYS);

  HWND widths = GetDlgItem(dlg, kFilterEditWidths);
  SpreadMetrics wm{SPMF_NOAPPENDROW, -1, -1, -1};
  SendMessage(widths, SPM_SETVISIBLEROWS, kWidthsVisibleRows, reinterpret_cast<LPARAM>(&wm));
  SpreadProvider q{};
  std::memcpy(q.owner0, &r, sizeof r);
  q.GetRowCount = &WidthsRows;
  q.GetCell = &WidthsGet;
  q.CanEdit = &WidthsCanEdit;
  q.SetCell = &WidthsSet;
  q.GetRow = &AnyRow;
  q.QueryFormats = &NoFormats;
  q.DoOperation = &NoOperation;
  SendMessage(widths, SPM_SETPROVIDER, 0, reinterpret_cast<LPARAM>(&q));
  SendMessage(widths, SPM_SETDLGCODE, 0, DLGC_WANTALLKEYS);
  // Comes after the provider is set, because it also refreshes and repaints the grid, which then
  // asks for rows and cells.
  WidthsLayoutSet(dlg, r);
  SpinSet(dlg, r);
  // The Item Takeoff filter's sorting cannot be changed from this dialog.
  EnableWindow(GetDlgItem(dlg, kFilterEditSorting), r->f->header->number == kFilterTakeoff ? FALSE : TRUE);
}

// A pending cell edit is stored, then the name read back.
void ReadBack(HWND dlg, EditRun* r) {
  // Losing the focus is what makes a grid store its pending edit, so this must happen while the
  // dialog and its run still exist.
  for (int id : {kFilterEditLabels, kFilterEditWidths}) SendDlgItemMessage(dlg, id, WM_KILLFOCUS, 0, 0);
  char name[kFilterNameSize] = "";
  GetDlgItemText(dlg, kFilterEditName, name, sizeof name);
  // Clears the whole field first, so that no bytes of a longer old name stay behind the new one in
  // the record.
  std::memset(r->f->header->name, 0, sizeof r->f->header->name);
  TextCopy(r->f->header->name, sizeof r->f->header->name, name);
}

// Keeps the two grids in step: a row of Labels and a column of Widths are the same filter column.
// Moving in Widths moves the current row of Labels, and a double click on a row or column label
// inserts before it.
void OnGrid(HWND dlg, EditRun* r, int id, UINT code) {
  HWND widths = GetDlgItem(dlg, kFilterEditWidths), labels = GetDlgItem(dlg, kFilterEditLabels);
  if (id == kFilterEditLabels) {
    // An edited heading is also a column label of the Widths grid, so its layout is sent again.
    if (code == SPN_CELLEDITED) WidthsLayoutSet(dlg, r);
    if (code == SPN_DBLCLKROWLABEL) AddColumn(dlg, r, LabelsRow(dlg));
    return;
  }
  if (code != SPN_CURRENTCHANGED && code != SPN_DBLCLKCOLLABEL) return;
  auto cur = static_cast<uintptr_t>(SendMessage(widths, SPM_GETCURRENT, 0, 0));
  int column = static_cast<int16_t>(HIWORD(cur));
  if (column >= 0) {
    auto at = static_cast<uintptr_t>(SendMessage(labels, SPM_GETCURRENT, 0, 0));
    // Labels keeps its current column while the row follows; a column word outside 0..2, such as
    // 0xFFFF, falls back to the heading.
    SendMessage(labels, SPM_SETCURRENT, static_cast<WPARAM>(column), MAKELPARAM(HIWORD(at) < 3 ? HIWORD(at) : 2, 0));
  }
  if (code == SPN_DBLCLKCOLLABEL) AddColumn(dlg, r, column >= 0 ? column : Count(r));
}

void OnSpin(HWND dlg, EditRun* r) {
  auto v = static_cast<int16_t>(SendDlgItemMessage(dlg, kFilterEditFixed, SPIN_GETVALUE, 0, 0));
  // SpinSet sets the spin to fixedColumns, so a notice about that same value ends here.
  if (v < 0 || v > Count(r) || v == r->f->header->fixedColumns) return;
  // The record changes first, then the grid is told; its current cell goes back to the first
  // column.
  r->f->header->fixedColumns = v;
  HWND widths = GetDlgItem(dlg, kFilterEditWidths);
  SendMessage(widths, SPM_SETFROZEN, static_cast<WPARAM>(v), 0);
  SendMessage(widths, SPM_INVALIDATE, static_cast<WPARAM>(0xFFFF), MAKELPARAM(0xFFFF, 0));
  SendMessage(widths, SPM_SETCURRENT, 0, MAKELPARAM(0, 0));
}

LRESULT EditProc(HWND dlg, UINT msg, WPARAM w, LPARAM l) {
  if (msg == WM_INITDIALOG) {
    // `l` is the EditRun given to DialogBoxParam; Run finds it here for all later messages.
    SetWindowLongPtr(dlg, DWL_USER, l);
    Install(dlg, reinterpret_cast<EditRun*>(l));
    return TRUE;
  }
  EditRun* r = Run(dlg);
  // Messages can come before WM_INITDIALOG has stored the run, so a null run is left to the
  // default handling.
  if (!r || msg != WM_COMMAND) return FALSE;
  int id = LOWORD(w);
  UINT code = CommandCode(l);
  switch (id) {
    case IDOK:
    case kFilterEditDone:
      ReadBack(dlg, r);
      EndDialog(dlg, IDOK);
      return TRUE;
    case IDCANCEL:
      // The name is not read back, but column, heading and width changes are already in the
      // record.
      EndDialog(dlg, IDCANCEL);
      return TRUE;
    case kFilterEditAdd:
      AddColumn(dlg, r, LabelsRow(dlg));
      return TRUE;
    case kFilterEditRemove:
      RemoveColumn(dlg, r);
      return TRUE;
    case kFilterEditSorting:
      (void)SortDialogRun(dlg, r->f);
      return TRUE;
    case kFilterEditLabels:
    case kFilterEditWidths:
      OnGrid(dlg, r, id, code);
      return TRUE;
    case kFilterEditFixed:
      if (code == SPINN_VALUE) OnSpin(dlg, r);
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

Hook<void(HWND owner, Code message)> g_hookFilterEditMessage("FilterEditMessage", &DefaultMessage);

// The text outlives the catalogue's release because it is a copy in the thread's buffer; the next
// call overwrites it.
const char* FilterEditLabelsCell(const Filter* f, int row, int column) {
  const Filter* catalogue = FilterCatalogueAcquire();
  const char* text = LabelsCell(f, catalogue, row, column);
  if (catalogue) FilterCatalogueRelease();
  return text;
}

// Only the heading is stored. The field column takes no text and gives 0, as does a row outside
// the columns.
uint32_t FilterEditLabelsStore(Filter* f, int row, int column, const char* text) {
  if (row < 0 || row >= f->header->columnCount) return 0;
  if (column == 2) return FilterHeadingStore(f, row, text) ? 1 : 0;
  if (column == 0) {
    // The order is shown, not stored: another number paints the row again.
    char* end = nullptr;
    long n = std::strtol(text ? text : "", &end, 10);
    // Typing 3 in row 3 changes nothing and gives 0; 7 or "x" gives the repaint flags, and the
    // cell shows 3 again.
    return end != text && n == row ? 0 : SPR_ROW | SPR_COLUMN;
  }
  return 0;
}

Code FilterEditDialogRun(HWND owner, Filter* f) {
  EditRun r{};
  r.f = f;
  // Held for the whole run, since the Labels cells and the Add Column list read it until the
  // dialog closes.
  r.catalogue = FilterCatalogueAcquire();
  if (!r.catalogue) return kOutOfMemory;
  LRESULT result =
      DialogBoxParam(0, MAKEINTRESOURCE(kFilterEditDialog), owner, &EditProc, reinterpret_cast<LPARAM>(&r));
  FilterCatalogueRelease();
  // Any result but IDOK counts as cancelled, including a dialog that could not be created.
  return result == IDOK ? kDone : kCancelled;
}
