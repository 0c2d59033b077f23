// The bonds' dialog: one bond record at a time, its steps edited in a 5 x 2
// grid whose provider reads and writes the shown record.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "estimate/markup.h"
#include "estimate/markup_dialog.h"
#include "estimate/totals.h"
#include "platform/os/message_ids.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_queue.h"
#include "sheet/spin.h"
#include "sheet/spread.h"
#include "store/item_cache.h"
#include "store/record.h"
#include "store/table.h"

namespace {

// Lives on the heap for one run of the dialog and is reached from both the dialog window and the
// grid's provider. Edits go to `shown` only; the file changes in Store and on a delete.
// `counterSetting` is true while the program itself sets the counter.
struct BondDialog {
  EstFileHandle* h;
  int32_t position;  // table index shown; == count for a new record
  bool isNew;
  BondRecord shown;
  Code failure;
  bool counterSetting;
  char text[64];
  SpreadCell cell;
};

// The provider carries the pointer as raw bytes, so it is copied out with memcpy just as BondProc
// copied it in.
BondDialog* Of(SpreadProvider* p) {
  BondDialog* d;
  memcpy(&d, p->owner0, sizeof d);
  return d;
}

// Asked of the table each time instead of being kept, so it is right straight after an append or a
// delete.
int32_t Count(const BondDialog* d) { return TableCount(d->h, kMarkupTable, kBondRecordType); }

SpreadColumn g_columns[2] = {{96, 0, SPC_EDITABLE, 0}, {64, 0, SPC_EDITABLE, 6}};
char g_labels[] = "Limit\0Rate %";
SpreadLayout g_layout{2, 2, 0, g_columns, g_labels};

uint16_t StepRows(SpreadProvider*) { return kBondSteps; }

// The result points into the dialog's single `text` and `cell`, so it holds only until the next
// call. Zero is shown as an empty cell, the counterpart of StepSet reading empty text as 0.
const SpreadCell* StepCell(SpreadProvider* p, uint16_t row, uint16_t column) {
  BondDialog* d = Of(p);
  d->text[0] = '\0';
  if (row < kBondSteps) {
    double v = column == 0 ? d->shown.steps[row].limit : d->shown.steps[row].rate;
    if (v != 0.0) snprintf(d->text, sizeof d->text, "%.10g", v);
  }
  d->cell = SpreadCell{d->text, static_cast<uint16_t>(strlen(d->text)), 0, 0, SPF_ALIGN, 0};
  return &d->cell;
}

uint16_t StepCanEdit(SpreadProvider*, uint16_t row, uint16_t column) { return row < kBondSteps && column < 2; }

// A typed step: a finite number (empty is 0); anything else is refused.
uint32_t StepSet(SpreadProvider* p, uint16_t row, uint16_t column, const char* text) {
  BondDialog* d = Of(p);
  if (row >= kBondSteps || column > 1) return 0;
  char* end = nullptr;
  while (*text == ' ') ++text;
  // strtod also accepts "inf" and "nan", which the finite test refuses. `end` must reach the end
  // of the text, so "12x" is refused and the record keeps its old value.
  double v = *text ? strtod(text, &end) : 0.0;
  if (*text && (!end || *end || !std::isfinite(v))) {
    MessageBeep(0);
    return 0;
  }
  if (column == 0)
    d->shown.steps[row].limit = v;
  else
    d->shown.steps[row].rate = v;
  return SPR_CELL;
}

void Enable(HWND dlg, int id, bool on) { EnableWindow(GetDlgItem(dlg, id), on ? TRUE : FALSE); }

void Show(HWND dlg, BondDialog* d) {
  // Copied and terminated by force, since a name read from the file may fill the field without a
  // final zero.
  char name[sizeof d->shown.name];
  memcpy(name, d->shown.name, sizeof name);
  name[sizeof name - 1] = '\0';
  SetDlgItemText(dlg, kMarkupNameId, name);
  SendDlgItemMessage(dlg, kBondStepsGridId, SPM_REFRESHROWS, 0, 0);
  SendDlgItemMessage(dlg, kBondStepsGridId, SPM_INVALIDATE, static_cast<WPARAM>(0xFFFF), MAKELPARAM(0xFFFF, 1));
  // A new record counts as one more: with 3 stored, it has position 3 and the counter shows 4 "of
  // 04". Next is then off, as 4 is not below 3.
  int32_t n = Count(d) + (d->isNew ? 1 : 0);
  HWND spin = GetDlgItem(dlg, kMarkupCounterId);
  char of[16];
  snprintf(of, sizeof of, "of %02d", n);
  SendMessage(spin, SPIN_SETTEXT, 0, reinterpret_cast<LPARAM>(of));
  SendMessage(spin, SPIN_SETRANGE, 0, MAKELPARAM(n > 0 ? 1 : 0, static_cast<unsigned>(n)));
  // Setting the value can send the counter's command back to BondProc; the flag keeps that from
  // loading a record again.
  d->counterSetting = true;
  SendMessage(spin, SPIN_SETVALUE, static_cast<WPARAM>(n > 0 ? d->position + 1 : 0), 0);
  d->counterSetting = false;
  Enable(dlg, kMarkupNextId, d->position + 1 < Count(d));
  Enable(dlg, kMarkupPrevId, d->position > 0);
  Enable(dlg, kMarkupDeleteId, !d->isNew && Count(d) > 0);
  Enable(dlg, kMarkupNewId, Count(d) < kBondsMax);
}

Code Load(HWND dlg, BondDialog* d, int32_t p) {
  int32_t n = Count(d);
  d->isNew = n == 0;
  if (d->isNew) {
    d->position = 0;
    d->shown = BondEmpty();
  } else {
    // Clamping lets callers pass a neighbour or a stale index. After deleting the last of 3
    // records, position 2 becomes 1. An empty table shows a new, empty record instead.
    d->position = p < 0 ? 0 : p >= n ? n - 1 : p;
    if (Code c = RecordRead(d->h, kMarkupTable, kBondRecordType, d->position, &d->shown, sizeof d->shown); c != kDone)
      return c;
  }
  Show(dlg, d);
  return kDone;
}

// The name into the record, the step count recomputed; a pending cell edit
// is stored first.
void Read(HWND dlg, BondDialog* d) {
  // Has to come before the step count, because the pending edit reaches `shown` through StepSet.
  SendDlgItemMessage(dlg, kBondStepsGridId, WM_KILLFOCUS, 0, 0);
  char name[sizeof d->shown.name];
  GetDlgItemText(dlg, kMarkupNameId, name, sizeof name);
  // The whole field is cleared first, so nothing of a longer earlier name is left behind the new
  // one in the stored record.
  memset(d->shown.name, 0, sizeof d->shown.name);
  memcpy(d->shown.name, name, strnlen(name, sizeof d->shown.name - 1));
  d->shown.stepCount = BondStepCount(d->shown);
}

Code Store(BondDialog* d) {
  // An empty record is not written, and that counts as success.
  if (BondIsEmpty(d->shown)) return kDone;
  d->shown.header.size = kBondRecordSize;
  d->shown.header.recordType = kBondRecordType;
  if (!d->isNew) return RecordWrite(d->h, kMarkupTable, kBondRecordType, d->position, &d->shown, sizeof d->shown);
  if (Count(d) >= kBondsMax) return kDone;
  int32_t first = -1;
  if (Code c = RecordsAppend(d->h, kMarkupTable, kBondRecordType, 1, &d->shown, sizeof d->shown, &first); c != kDone)
    return c;
  // From here on the record is a stored one, so the next accept overwrites it instead of appending
  // a second copy.
  d->position = Count(d) - 1;
  d->isNew = false;
  return kDone;
}

// True means the dialog is ending, and callers then return without touching it further. The code
// travels in `failure`, because the dialog's own result is just IDCANCEL.
bool Fail(HWND dlg, BondDialog* d, Code c) {
  if (c == kDone) return false;
  d->failure = c;
  EndDialog(dlg, IDCANCEL);
  return true;
}

LRESULT BondProc(HWND dlg, UINT msg, WPARAM w, LPARAM l) {
  if (msg == WM_INITDIALOG) {
    SetWindowLongPtr(dlg, DWL_USER, l);
    auto* d = reinterpret_cast<BondDialog*>(l);
    SendDlgItemMessage(dlg, kMarkupNameId, EM_LIMITTEXT, sizeof d->shown.name - 1, 0);
    HWND grid = GetDlgItem(dlg, kBondStepsGridId);
    SpreadProvider p{};
    memcpy(p.owner0, &d, sizeof d);
    p.GetRowCount = &StepRows;
    p.GetCell = &StepCell;
    p.CanEdit = &StepCanEdit;
    p.SetCell = &StepSet;
    SendMessage(grid, SPM_SETLAYOUT, 0, reinterpret_cast<LPARAM>(&g_layout));
    SendMessage(grid, SPM_SETPROVIDER, 0, reinterpret_cast<LPARAM>(&p));
    SendMessage(grid, SPM_SETDLGCODE, 0, DLGC_WANTALLKEYS);
    // Loading comes last: it refreshes the grid, which by then needs its layout and provider.
    Fail(dlg, d, Load(dlg, d, d->position));
    return TRUE;
  }
  auto* d = reinterpret_cast<BondDialog*>(GetWindowLongPtr(dlg, DWL_USER));
  // Messages that arrive before WM_INITDIALOG find no pointer yet and are left to the default
  // handling.
  if (!d || msg != WM_COMMAND) return FALSE;
  int id = LOWORD(w);
  switch (id) {
    case kMarkupAcceptId:
    case kMarkupDoneId:
      Read(dlg, d);
      if (Fail(dlg, d, Store(d))) return TRUE;
      if (id == kMarkupDoneId)
        EndDialog(dlg, IDOK);
      else
        Show(dlg, d);
      return TRUE;
    case kMarkupCancelId:
      EndDialog(dlg, IDCANCEL);
      return TRUE;
    case kMarkupNextId:
    case kMarkupPrevId:
      Fail(dlg, d, Load(dlg, d, d->position + (id == kMarkupNextId ? 1 : -1)));
      return TRUE;
    case kMarkupNewId:
      if (Count(d) >= kBondsMax) return TRUE;
      d->isNew = true;
      // One past the last index marks the unsaved record. Nothing is added to the table until
      // accept or done.
      d->position = Count(d);
      d->shown = BondEmpty();
      Show(dlg, d);
      SetFocus(GetDlgItem(dlg, kMarkupNameId));
      return TRUE;
    case kMarkupDeleteId:
      if (!d->isNew && Count(d) > 0 && Fail(dlg, d, RecordDelete(d->h, kMarkupTable, kBondRecordType, d->position)))
        return TRUE;
      Fail(dlg, d, Load(dlg, d, d->position));
      return TRUE;
    case kMarkupCounterId:
      if (HIWORD(static_cast<uintptr_t>(l)) == SPINN_VALUE && !d->counterSetting) {
        int32_t v = static_cast<int32_t>(SendMessage(GetDlgItem(dlg, kMarkupCounterId), SPIN_GETVALUE, 0, 0));
        // The counter is 1-based, so value 3 means position 2. The value already shown and values
        // outside the stored records are ignored.
        if (v - 1 != d->position && v >= 1 && v <= Count(d)) Fail(dlg, d, Load(dlg, d, v - 1));
      }
      return TRUE;
  }
  return FALSE;
}

}  // namespace

Code BondDialogRun(HWND owner, EstFileHandle* h, int32_t atIndex) {
  if (!h) return kMsgNeedEstimate;
  MarkupDialogsRegister();
  auto* d = new (std::nothrow) BondDialog{};
  if (!d) return kOutOfMemoryMarkups;
  d->h = h;
  d->position = atIndex < 0 ? 0 : atIndex;
  d->shown = BondEmpty();
  // Only codes from kFirstMessage up stop the dialog from opening; lower ones let it continue.
  if (Code c = ItemCacheFlush(h); c >= kFirstMessage) {
    delete d;
    return c;
  }
  LRESULT r = DialogBoxParam(0, MAKEINTRESOURCE(12), owner, &BondProc, reinterpret_cast<LPARAM>(d));
  Code failure = r < 0 ? kOutOfMemoryMarkups : d->failure;
  delete d;
  // Runs after a cancel or failure too, since records accepted or deleted before it are already in
  // the table and the totals must follow them. A failure in the dialog takes precedence over one
  // from this reload.
  Totals* t = TotalsCurrent();
  Code c = t ? MarkupsLoad(h, t) : kOutOfMemoryTotals;
  ItemCacheInvalidate(h);
  return failure != kDone ? failure : c;
}
