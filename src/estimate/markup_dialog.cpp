// The markup dialogs. The dialog keeps the table indexes of its kind's
// records (appended ones join at the end, deleted ones leave and the later
// indexes move down), the position shown, and the shown record as the
// controls left it.
#include "estimate/markup_dialog.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "estimate/item.h"
#include "estimate/markup.h"
#include "estimate/sort_table.h"
#include "estimate/totals.h"
#include "platform/os/message_ids.h"
#include "platform/os/text.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_box.h"
#include "platform/ui/message_queue.h"
#include "sheet/spin.h"
#include "sheet/spread.h"
#include "store/item_cache.h"
#include "store/record.h"
#include "store/table.h"

namespace {

struct MarkupDialog {
  EstFileHandle* h;
  int16_t kind;
  std::vector<int32_t> indexes;  // table indexes of the kind's records, in table order
  int32_t position;              // into indexes; == indexes.size() for a new record
  bool isNew;
  MarkupRecord shown;
  Code failure;
  bool counterSetting;  // the dialog itself is setting the counter
};

int Categories() { return 5; }

MarkupDialog* Dialog(HWND dlg) { return reinterpret_cast<MarkupDialog*>(GetWindowLongPtr(dlg, DWL_USER)); }

bool KindMatches(int16_t kind, const MarkupRecord& m) {
  int16_t k = m.kind < kMarkupGross && !m.percent ? kMarkupGross : m.kind;
  if (kind == kMarkupNet) return k < kMarkupGross;
  if (kind == kMarkupGross) return k == kMarkupGross;
  return k > kMarkupGross;
}

Code IndexesLoad(MarkupDialog* d) {
  d->indexes.clear();
  int32_t n = TableCount(d->h, kMarkupTable, kMarkupRecordType);
  for (int32_t i = 0; i < n; ++i) {
    MarkupRecord m;
    if (Code c = RecordRead(d->h, kMarkupTable, kMarkupRecordType, i, &m, sizeof m); c != kDone) return c;
    if (KindMatches(d->kind, m)) d->indexes.push_back(i);
  }
  return kDone;
}

int32_t Count(const MarkupDialog* d) { return static_cast<int32_t>(d->indexes.size()); }

void Enable(HWND dlg, int id, bool on) { EnableWindow(GetDlgItem(dlg, id), on ? TRUE : FALSE); }

// The enabling rules of the shown record.
void EnableControls(HWND dlg, const MarkupDialog* d) {
  bool percent = d->kind == kMarkupNet || IsDlgButtonChecked(dlg, kMarkupAsPercentId);
  bool all = IsDlgButtonChecked(dlg, kMarkupAllId) != 0;
  if (d->kind != kMarkupNet) Enable(dlg, kMarkupAmountId, !percent);
  Enable(dlg, kMarkupPercentId, percent);
  Enable(dlg, kMarkupRangeId, percent);
  Enable(dlg, kMarkupAllId, percent);
  for (int k = 0; k < Categories(); ++k) Enable(dlg, kMarkupLaborId + k, percent && !all);
  bool range = percent && IsDlgButtonChecked(dlg, kMarkupRangeId) && d->kind != kMarkupTax;
  Enable(dlg, kMarkupFromId, range);
  Enable(dlg, kMarkupToId, range);
  int32_t n = Count(d);
  Enable(dlg, kMarkupNextId, d->position + 1 < n);
  Enable(dlg, kMarkupPrevId, d->position > 0);
  Enable(dlg, kMarkupDeleteId, n > 0 && !d->isNew);
  Enable(dlg, kMarkupNewId, TableCount(d->h, kMarkupTable, kMarkupRecordType) < kMarkupsMax);
}

void NumberShow(HWND dlg, int id, double v) {
  char text[64];
  snprintf(text, sizeof text, "%.10g", v);
  SetDlgItemText(dlg, id, text);
}

void CounterShow(HWND dlg, MarkupDialog* d) {
  HWND spin = GetDlgItem(dlg, kMarkupCounterId);
  int32_t n = Count(d) + (d->isNew ? 1 : 0);
  char of[16];
  snprintf(of, sizeof of, "of %02d", n);
  SendMessage(spin, SPIN_SETTEXT, 0, reinterpret_cast<LPARAM>(of));
  SendMessage(spin, SPIN_SETRANGE, 0, MAKELPARAM(n > 0 ? 1 : 0, static_cast<unsigned>(n)));
  d->counterSetting = true;
  SendMessage(spin, SPIN_SETVALUE, static_cast<WPARAM>(n > 0 ? d->position + 1 : 0), 0);
  d->counterSetting = false;
}

void RecordShow(HWND dlg, MarkupDialog* d) {
  const MarkupRecord& m = d->shown;
  char name[sizeof m.name];
  TextCopyN(name, sizeof name, m.name, sizeof m.name - 1);
  SetDlgItemText(dlg, kMarkupNameId, name);
  double rate = m.rate, amount = m.amount;
  NumberShow(dlg, kMarkupPercentId, m.percent ? rate : 0.0);
  if (d->kind != kMarkupNet) {
    NumberShow(dlg, kMarkupAmountId, m.percent ? 0.0 : amount);
    CheckRadioButton(dlg, kMarkupAsPercentId, kMarkupAsLumpSumId, m.percent ? kMarkupAsPercentId : kMarkupAsLumpSumId);
  }
  CheckDlgButton(dlg, kMarkupRangeId, m.range ? BST_CHECKED : BST_UNCHECKED);
  if (d->kind != kMarkupTax) {
    int32_t from = m.rangeFrom, to = m.rangeTo;
    if (from)
      SetDlgItemInt(dlg, kMarkupFromId, static_cast<UINT>(from), FALSE);
    else
      SetDlgItemText(dlg, kMarkupFromId, "");
    if (to)
      SetDlgItemInt(dlg, kMarkupToId, static_cast<UINT>(to), FALSE);
    else
      SetDlgItemText(dlg, kMarkupToId, "");
  }
  int32_t mask = m.mask;
  CheckDlgButton(dlg, kMarkupAllId, mask == kApplyAll ? BST_CHECKED : BST_UNCHECKED);
  for (int k = 0; k < Categories(); ++k)
    CheckDlgButton(dlg, kMarkupLaborId + k, (mask & (1 << k)) ? BST_CHECKED : BST_UNCHECKED);
  CounterShow(dlg, d);
  EnableControls(dlg, d);
}

// Loads the record at position p and shows it.
Code Show(HWND dlg, MarkupDialog* d, int32_t p) {
  int32_t n = Count(d);
  d->isNew = false;
  if (n == 0) {
    d->position = 0;
    d->isNew = true;
    d->shown = MarkupEmpty(d->kind);
  } else {
    d->position = p < 0 ? 0 : p >= n ? n - 1 : p;
    if (Code c = RecordRead(d->h, kMarkupTable, kMarkupRecordType, d->indexes[static_cast<size_t>(d->position)],
                            &d->shown, sizeof d->shown);
        c != kDone)
      return c;
  }
  RecordShow(dlg, d);
  return kDone;
}

// A number typed into `id`: empty is 0; false (with a message) when it is
// not a finite number.
bool NumberRead(HWND dlg, int id, double* out) {
  char text[64];
  GetDlgItemText(dlg, id, text, sizeof text);
  char* p = text;
  while (*p == ' ') ++p;
  if (!*p) {
    *out = 0.0;
    return true;
  }
  char* end = nullptr;
  double v = strtod(p, &end);
  while (end && *end == ' ') ++end;
  if (!end || *end || !std::isfinite(v)) {
    MessageBox(dlg, "Please type a number.", "Tarvik", MB_OK | MB_ICONEXCLAMATION);
    SetFocus(GetDlgItem(dlg, id));
    return false;
  }
  *out = v;
  return true;
}

// Reads the controls into the shown record. False when a number is refused.
bool RecordRead(HWND dlg, MarkupDialog* d) {
  MarkupRecord& m = d->shown;
  char name[sizeof m.name];
  GetDlgItemText(dlg, kMarkupNameId, name, sizeof name);
  memset(m.name, 0, sizeof m.name);
  memcpy(m.name, name, strnlen(name, sizeof m.name - 1));
  double percent = 0, amount = 0;
  if (!NumberRead(dlg, kMarkupPercentId, &percent)) return false;
  if (d->kind != kMarkupNet && !NumberRead(dlg, kMarkupAmountId, &amount)) return false;
  bool asPercent = d->kind == kMarkupNet || IsDlgButtonChecked(dlg, kMarkupAsPercentId);
  m.kind = d->kind == kMarkupNet && m.kind == kMarkupNetOld ? kMarkupNetOld : d->kind;
  m.percent = asPercent ? 1 : 0;
  if (!asPercent) {
    m.amount = amount;
    return true;  // a lump sum reads nothing more
  }
  m.rate = percent;
  m.range = IsDlgButtonChecked(dlg, kMarkupRangeId) ? 1 : 0;
  if (d->kind != kMarkupTax) {
    m.rangeFrom = static_cast<int32_t>(GetDlgItemInt(dlg, kMarkupFromId, nullptr, FALSE));
    m.rangeTo = static_cast<int32_t>(GetDlgItemInt(dlg, kMarkupToId, nullptr, FALSE));
  }
  if (IsDlgButtonChecked(dlg, kMarkupAllId)) {
    m.mask = kApplyAll;
  } else {
    int32_t mask = 0;
    for (int k = 0; k < Categories(); ++k)
      if (IsDlgButtonChecked(dlg, kMarkupLaborId + k)) mask |= 1 << k;
    m.mask = mask;
  }
  return true;
}

// Stores the shown record: in place, or appended when new; an empty one is
// not stored.
Code Store(MarkupDialog* d) {
  if (MarkupIsEmpty(d->shown)) return kDone;
  d->shown.header.size = kMarkupRecordSize;
  d->shown.header.recordType = kMarkupRecordType;
  if (!d->isNew)
    return RecordWrite(d->h, kMarkupTable, kMarkupRecordType, d->indexes[static_cast<size_t>(d->position)], &d->shown,
                       sizeof d->shown);
  if (TableCount(d->h, kMarkupTable, kMarkupRecordType) >= kMarkupsMax) return kDone;
  int32_t first = -1;
  if (Code c = RecordsAppend(d->h, kMarkupTable, kMarkupRecordType, 1, &d->shown, sizeof d->shown, &first); c != kDone)
    return c;
  d->indexes.push_back(TableCount(d->h, kMarkupTable, kMarkupRecordType) - 1);
  d->position = Count(d) - 1;
  d->isNew = false;
  return kDone;
}

Code Delete(MarkupDialog* d) {
  if (d->isNew || Count(d) == 0) return kDone;
  int32_t index = d->indexes[static_cast<size_t>(d->position)];
  if (Code c = RecordDelete(d->h, kMarkupTable, kMarkupRecordType, index); c != kDone) return c;
  d->indexes.erase(d->indexes.begin() + d->position);
  for (int32_t& i : d->indexes)
    if (i > index) --i;
  return kDone;
}

bool Fail(HWND dlg, MarkupDialog* d, Code c) {
  if (c == kDone) return false;
  d->failure = c;
  EndDialog(dlg, IDCANCEL);
  return true;
}

LRESULT OnCommand(HWND dlg, MarkupDialog* d, int id, WORD code) {
  switch (id) {
    case kMarkupAcceptId:
    case kMarkupDoneId:
      if (!RecordRead(dlg, d)) return TRUE;
      if (Fail(dlg, d, Store(d))) return TRUE;
      if (id == kMarkupDoneId)
        EndDialog(dlg, IDOK);
      else
        RecordShow(dlg, d);
      return TRUE;
    case kMarkupCancelId:
      EndDialog(dlg, IDCANCEL);
      return TRUE;
    case kMarkupNextId:
    case kMarkupPrevId:
      Fail(dlg, d, Show(dlg, d, d->position + (id == kMarkupNextId ? 1 : -1)));
      return TRUE;
    case kMarkupNewId:
      // What was typed into the shown record is kept, as Accept keeps it.
      if (!RecordRead(dlg, d)) return TRUE;
      if (Fail(dlg, d, Store(d))) return TRUE;
      if (TableCount(d->h, kMarkupTable, kMarkupRecordType) >= kMarkupsMax) {
        RecordShow(dlg, d);
        return TRUE;
      }
      d->isNew = true;
      d->position = Count(d);
      d->shown = MarkupEmpty(d->kind);
      RecordShow(dlg, d);
      SetFocus(GetDlgItem(dlg, kMarkupNameId));
      return TRUE;
    case kMarkupDeleteId:
      if (Fail(dlg, d, Delete(d))) return TRUE;
      Fail(dlg, d, Show(dlg, d, d->position));
      return TRUE;
    case kMarkupCounterId:
      // The counter moved by the user: jump to that record.
      if (code == SPINN_VALUE && !d->counterSetting) {
        int32_t v = static_cast<int32_t>(SendMessage(GetDlgItem(dlg, kMarkupCounterId), SPIN_GETVALUE, 0, 0));
        if (v - 1 != d->position && v >= 1 && v <= Count(d)) Fail(dlg, d, Show(dlg, d, v - 1));
      }
      return TRUE;
    case kMarkupAsPercentId:
    case kMarkupAsLumpSumId:
    case kMarkupRangeId:
    case kMarkupAllId:
      EnableControls(dlg, d);
      return FALSE;
  }
  return FALSE;
}

LRESULT MarkupProc(HWND dlg, UINT msg, WPARAM w, LPARAM l) {
  if (msg == WM_INITDIALOG) {
    SetWindowLongPtr(dlg, DWL_USER, l);
    auto* d = reinterpret_cast<MarkupDialog*>(l);
    SendDlgItemMessage(dlg, kMarkupNameId, EM_LIMITTEXT, sizeof d->shown.name - 1, 0);
    if (Fail(dlg, d, Show(dlg, d, d->position))) return TRUE;
    return TRUE;
  }
  MarkupDialog* d = Dialog(dlg);
  if (!d) return FALSE;
  if (msg == WM_COMMAND) return OnCommand(dlg, d, LOWORD(w), HIWORD(static_cast<uintptr_t>(l)));
  return FALSE;
}

}  // namespace

void MarkupDialogsRegister() {
  SpinRegister(0);
  SpreadRegister(0);
}

Code MarkupDialogRun(HWND owner, EstFileHandle* h, int16_t kind, int32_t atIndex) {
  if (!h) return kMsgNeedEstimate;
  MarkupDialogsRegister();
  auto* d = new (std::nothrow) MarkupDialog{h, kind, {}, 0, false, MarkupEmpty(kind), kDone, false};
  if (!d) return kOutOfMemoryMarkups;
  if (Code c = ItemCacheFlush(h); c >= kFirstMessage) {
    delete d;
    return c;
  }
  if (Code c = IndexesLoad(d); c != kDone) {
    delete d;
    return c;
  }
  for (size_t i = 0; i < d->indexes.size(); ++i)
    if (d->indexes[i] == atIndex) d->position = static_cast<int32_t>(i);
  int templateId = kind == kMarkupNet ? 11 : kind == kMarkupGross ? 22 : 41;
  LRESULT r = DialogBoxParam(0, MAKEINTRESOURCE(templateId), owner, &MarkupProc, reinterpret_cast<LPARAM>(d));
  Code failure = r < 0 ? kOutOfMemoryMarkups : d->failure;
  delete d;
  // Afterwards: the markups grouped again, the gross views dropped, the cache emptied.
  Totals* t = TotalsCurrent();
  Code c = t ? MarkupsLoad(h, t) : kOutOfMemoryTotals;
  (void)SortTablesDropGross(h, kItemRecordType);
  ItemCacheInvalidate(h);
  return failure != kDone ? failure : c;
}
