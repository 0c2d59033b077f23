// The takeoff pane's window: creation, refresh, setting up for a row's item,
// loading and showing a formula, the variable boxes, the owner-drawn
// choosers and the dialog procedure.
#include "takeoff/takeoff_pane.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "formula/formula_format.h"
#include "itemdb/db_list.h"
#include "itemdb/formula_records.h"
#include "platform/os/message_ids.h"
#include "platform/os/strings.h"
#include "platform/ui/combobox.h"
#include "platform/ui/dialog.h"
#include "platform/ui/gdi.h"
#include "platform/ui/global_memory.h"
#include "platform/ui/message_queue.h"
#include "takeoff/takeoff_add.h"
#include "takeoff/takeoff_assembly.h"
#include "takeoff/takeoff_digitizer.h"
#include "takeoff/takeoff_formula.h"
#include "takeoff/takeoff_number.h"
#include "takeoff/takeoff_pane_internal.h"
#include "takeoff/wbs_dialog.h"

namespace {

// Defaults handed to the hooks below. They ignore their arguments and answer with "nothing there":
// no estimate, gross not shown, column 0, and 2 (the value of IDCANCEL) for a message.
EstFileHandle* NoEstimate(void*) { return nullptr; }
bool NoGross(void*) { return false; }
int NoColumn(void*) { return 0; }
void NoText(void*, const char*) {}
int Cancel(void*, UINT, Code, const FormatArg*, size_t) { return 2; }
void NoRow(void*, int) {}
void Nothing(void*) {}

// Chooser entries: the dialog font's character height plus 1, 40 characters wide.
constexpr int kChooserChars = 40;
constexpr size_t kChooserText = 80;

}  // namespace

Hook<EstFileHandle*()> g_hookTakeoffEstimate("TakeoffEstimate", NoEstimate);
Hook<bool()> g_hookTakeoffGrossShown("TakeoffGrossShown", NoGross);
Hook<int()> g_hookTakeoffQuantityColumn("TakeoffQuantityColumn", NoColumn);
Hook<void(const char*)> g_hookTakeoffStatusError("TakeoffStatusError", NoText);
Hook<int(UINT, Code, const FormatArg*, size_t)> g_hookTakeoffMessage("TakeoffMessage", Cancel);
Hook<void(int)> g_hookTakeoffRowChanged("TakeoffRowChanged", NoRow);
Hook<void()> g_hookTakeoffRecompute("TakeoffRecompute", Nothing);

// ---- Shared helpers ---------------------------------------------------------------------------------------------

namespace {

// The window's own data beside the caller's state.
struct PaneData {
  // Belongs to the caller and outlives the window. The PaneData around it is allocated in
  // TakeoffPaneCreate and deleted at WM_DESTROY.
  TakeoffPaneState* state;
  PaneLocal local;
};

// Null until WM_INITDIALOG stores the pointer and again once WM_DESTROY has cleared it, so code
// that can run outside that span has to test the result.
PaneData* DataOf(HWND dlg) { return reinterpret_cast<PaneData*>(GetWindowLongPtr(dlg, DWL_USER)); }

}  // namespace

TakeoffPaneState* PaneState(HWND dlg) {
  PaneData* d = DataOf(dlg);
  return d ? d->state : nullptr;
}
PaneLocal* PaneLocalOf(HWND dlg) {
  PaneData* d = DataOf(dlg);
  return d ? &d->local : nullptr;
}
HWND PaneGrid(HWND dlg) {
  TakeoffPaneState* s = PaneState(dlg);
  return s ? static_cast<HWND>(s->grid) : 0;
}

int PaneRowCount(HWND dlg) {
  HWND g = PaneGrid(dlg);
  return g ? static_cast<int>(static_cast<uint16_t>(SendMessage(g, kGridRowCount, 0, 0))) : 0;
}

int PaneCurrentRow(HWND dlg) {
  HWND g = PaneGrid(dlg);
  if (!g) return -1;
  auto v = static_cast<uintptr_t>(SendMessage(g, kGridGetCurrent, 0, 0));
  // The low word is read as signed, so 0xFFFF becomes -1. A row at or past the row count also
  // gives -1, which lets callers test for one value.
  int row = static_cast<int16_t>(LOWORD(v));
  return row < 0 || row >= PaneRowCount(dlg) ? -1 : row;
}

// Gives the address of the row's data as the grid reports it, not a copy. Null for a row out of
// range or a block too small to hold an item record.
uint8_t* PaneRowRecord(HWND dlg, int row) {
  HWND g = PaneGrid(dlg);
  if (!g || row < 0 || row >= PaneRowCount(dlg)) return nullptr;
  // The grid's row block: the record's address, its size, the provider's words.
  struct RowBlock {
    const void* data;
    uint16_t size;
    uint16_t words[4];
  };
  const auto* r = reinterpret_cast<const RowBlock*>(SendMessage(g, kGridGetRow, static_cast<WPARAM>(row), 0));
  if (!r || !r->data || r->size < kItemRecordSize) return nullptr;
  return static_cast<uint8_t*>(const_cast<void*>(r->data));
}

bool PaneRowItem(HWND dlg, int row, EstItem* out) {
  const uint8_t* r = PaneRowRecord(dlg, row);
  if (!r) return false;
  // A copy, so the caller's item does not change while later messages go to the grid. On failure
  // *out is left untouched.
  std::memcpy(out, r, sizeof *out);
  return true;
}

void PaneRowRepaint(HWND dlg, int row) {
  if (HWND g = PaneGrid(dlg)) SendMessage(g, kGridInvalidate, static_cast<WPARAM>(row), MAKELONG(0xFFFF, 0));
}

// A successful lock needs one PaneBufferUnlock, and the address must not be used after it. With no
// state, no buffer or a failed lock the result is null and *size is 0. GlobalSize may report more
// bytes than were asked for.
uint8_t* PaneBufferLock(HWND dlg, size_t* size) {
  TakeoffPaneState* s = PaneState(dlg);
  *size = 0;
  if (!s || !s->assemblyBuffer) return nullptr;
  auto h = static_cast<HGLOBAL>(s->assemblyBuffer);
  auto* p = static_cast<uint8_t*>(GlobalLock(h));
  if (p) *size = GlobalSize(h);
  return p;
}

void PaneBufferUnlock(HWND dlg) {
  if (TakeoffPaneState* s = PaneState(dlg); s && s->assemblyBuffer)
    GlobalUnlock(static_cast<HGLOBAL>(s->assemblyBuffer));
}

// Id 0 gives all four buttons the plain style and leaves the dialog's default id as it is.
void PaneDefaultButton(HWND dlg, int id) {
  for (int b : {kPaneAdd, kPaneSubtract, kPaneNext, kPanePrevious})
    SendDlgItemMessage(dlg, b, BM_SETSTYLE, b == id ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
  if (id) SendMessage(dlg, DM_SETDEFID, static_cast<WPARAM>(id), 0);
}

bool PaneFocusFirstBox(HWND dlg) {
  HWND box = GetDlgItem(dlg, kPaneVarFirst);
  if (!box || !IsWindowEnabled(box)) return false;
  SetFocus(box);
  // Selecting 0 to -1 marks the whole text, so that typing replaces it.
  SendMessage(box, EM_SETSEL, 0, -1);
  return true;
}

void PaneError(const char* text) { g_hookTakeoffStatusError(text); }

void PaneErrorCode(Code c) {
  const char* text = c >= kOutOfMemory ? MessageOutOfMemoryText(c) : StringFind(c);
  // A code without a text is reported as an empty string, not as the null that is passed after a
  // success.
  PaneError(text ? text : "");
}

// ---- Formula and display ----------------------------------------------------------------------------------------

namespace {

// Sets a control's text without the pane taking it for typing.
void TextSet(HWND dlg, int id, const char* text) {
  PaneLocal* l = PaneLocalOf(dlg);
  // Setting an edit control's text sends EN_CHANGE before the call returns, and VariableRead
  // returns at once while this flag is set. The earlier value is put back instead of false, so
  // nested calls keep the flag up.
  bool was = l->settingText;
  l->settingText = true;
  SetDlgItemText(dlg, id, text);
  l->settingText = was;
}

void Show(HWND dlg, int id, bool shown, bool enabled) {
  HWND c = GetDlgItem(dlg, id);
  ShowWindow(c, shown ? SW_SHOWNA : SW_HIDE);
  EnableWindow(c, enabled);
}

bool AssemblyRow(const EstItem* item) { return item && item->recordType == kAssemblyRecordType; }

// 0 stands for no assembly, and is also the answer for a null item.
int16_t AssemblyIndexOf(const EstItem* item) {
  if (!item) return 0;
  int16_t v;
  std::memcpy(&v, reinterpret_cast<const uint8_t*>(item) + kOffAssemblyIndex, sizeof v);
  return v;
}

void ResultShow(HWND dlg, double value) {
  char text[64];
  TakeoffResultText(value, text, sizeof text);
  TextSet(dlg, kPaneResult, text);
}

// The shown formula: result unit and result, and per variable its row.
void FormulaShow(HWND dlg) {
  TakeoffPaneState* s = PaneState(dlg);
  size_t size;
  uint8_t* buffer = PaneBufferLock(dlg, &size);
  FormulaView v;
  bool have = TakeoffViewMake(*s, buffer, size, &v);
  TakeoffDisplay d;
  TakeoffFormulaDisplay(have ? &v : nullptr, &d);
  // The display holds its own copies of the texts, so the buffer is released before any control is
  // touched.
  PaneBufferUnlock(dlg);
  bool gross = g_hookTakeoffGrossShown();
  SetDlgItemText(dlg, kPaneResultUnit, d.resultUnit);
  ResultShow(dlg, 0);
  Show(dlg, kPaneResult, d.exists && !gross, true);
  const double zero[kFormulaEvalSlots] = {};
  // The values are zeroed together with the boxes being emptied, because an empty box reads as 0.
  std::memcpy(&s->eval, zero, sizeof zero);
  for (int i = 0; i < kFormulaVariables; ++i) {
    bool on = d.vars[i].shown && !gross;
    TextSet(dlg, kPaneVarFirst + i, "");
    SetDlgItemText(dlg, kPaneVarNameFirst + i, d.vars[i].name);
    SetDlgItemText(dlg, kPaneVarUnitFirst + i, d.vars[i].unit);
    Show(dlg, kPaneVarFirst + i, on, on);
    Show(dlg, kPaneVarNameFirst + i, on, on);
    Show(dlg, kPaneVarUnitFirst + i, on, on);
  }
  // Makes the next variable read evaluate even if its value equals the stored one: typing 0 into a
  // fresh box matches the stored 0 and still gives a result.
  s->evaluated = 0;
}

// Evaluates the current formula with the state's values and shows the
// result, or the failure in the status bar (the result box keeps its value).
void Evaluate(HWND dlg) {
  TakeoffPaneState* s = PaneState(dlg);
  size_t size;
  uint8_t* buffer = PaneBufferLock(dlg, &size);
  FormulaView v;
  if (!TakeoffViewMake(*s, buffer, size, &v)) {
    PaneBufferUnlock(dlg);
    return;
  }
  char text[300];
  Code c = TakeoffFormulaEvaluate(s, v, text, sizeof text);
  PaneBufferUnlock(dlg);
  // s->evaluated is not changed on failure. While it is still 0, leaving a variable box tries
  // again even though its value is the same.
  if (c != kDone) {
    PaneError(text);
    return;
  }
  PaneError(nullptr);
  double result;
  std::memcpy(&result, &s->eval[0], sizeof result);
  ResultShow(dlg, result);
  s->evaluated = 1;
}

// Loads formula `code` (the member number in assembly mode) as the current
// formula and shows it. False when a plain formula cannot be read while the
// row holds an item that is not an assembly row.
bool FormulaLoad(HWND dlg, int32_t code, const EstItem* item) {
  TakeoffPaneState* s = PaneState(dlg);
  size_t size;
  uint8_t* buffer = PaneBufferLock(dlg, &size);
  bool ok = true;
  char name[kAssemblyNameSize + 1] = "";
  // The branch depends on the state, so PaneSetUp sets assemblyId before it calls here. In
  // assembly mode a member that cannot be had clears the formula, but the result stays true.
  if (s->assemblyId != 0) {
    AssemblyFormulaImage image;
    if (TakeoffAssemblyMember(buffer, size, code, &image) == kDone)
      TakeoffAssemblyImagePut(s, buffer, size, image);
    else
      TakeoffFormulaClear(s, buffer, size);
    TakeoffAssemblyText(buffer, size, 0, name, sizeof name);
    // The entry of the formula in use: the assembly's own on its row, a
    // member's on a member row.
    SendDlgItemMessage(dlg, kPaneMemberChooser, CB_SETCURSEL, static_cast<WPARAM>(std::max(code, 0)), 0);
  } else {
    FormulaRecord record;
    if (code > 0 && FormulaDbRead(code, &record) == kDone && TakeoffFormulaPut(s, buffer, size, record)) {
      int32_t pos = DbFormulaPosition(code);
      SendDlgItemMessage(dlg, kPaneFormulaChooser, CB_SETCURSEL, static_cast<WPARAM>(pos), 0);
      FormulaViewName(FormulaViewOfRecord(reinterpret_cast<FormulaRecord*>(buffer + kTakeoffImageAt)), name,
                      sizeof name);
    } else {
      TakeoffFormulaClear(s, buffer, size);
      SendDlgItemMessage(dlg, kPaneFormulaChooser, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
      // Code 0 is no formula, not a lost one.
      ok = code == 0 || !(item && item->recordType == kItemRecordType);
    }
  }
  s->formulaCode = code;
  FormulaView v;
  // Has to come before FormulaShow, which takes the unit names from the image: a Smart Units
  // formula has its units switched here.
  if (TakeoffViewMake(*s, buffer, size, &v)) TakeoffFormulaUnitsApply(s, v);
  PaneBufferUnlock(dlg);
  TextSet(dlg, kPaneNameBox, name);
  // Has to come before the evaluation below, since it zeroes the values and shows 0 as the result.
  // It takes its own lock, which is why the buffer was released above and is locked again for the
  // test.
  FormulaShow(dlg);
  // A formula without variables has its result at once.
  if (TakeoffViewMake(*s, PaneBufferLock(dlg, &size), size, &v) && FormulaViewVarCount(v) == 0) {
    // Evaluate locks the buffer itself, so the lock taken in the condition is given back first.
    // The other branch releases the same lock.
    PaneBufferUnlock(dlg);
    Evaluate(dlg);
  } else {
    PaneBufferUnlock(dlg);
  }
  return ok;
}

// The formula chooser's entries follow the takeoff formula list.
void ChooserFill(HWND dlg) {
  HWND c = GetDlgItem(dlg, kPaneFormulaChooser);
  const DbList* list = DbFormulaList();
  int n = list ? DbListShownCount(*list) : 0;
  // An entry carries its index and no text. ChooserText looks the text up at drawing time, so with
  // an equal count there is nothing to refill.
  if (static_cast<int>(SendMessage(c, CB_GETCOUNT, 0, 0)) == n) return;
  SendMessage(c, CB_RESETCONTENT, 0, 0);
  for (int i = 0; i < n; ++i) SendMessage(c, CB_ADDSTRING, 0, static_cast<LPARAM>(i));
}

void MemberChooserFill(HWND dlg) {
  TakeoffPaneState* s = PaneState(dlg);
  HWND c = GetDlgItem(dlg, kPaneMemberChooser);
  SendMessage(c, CB_RESETCONTENT, 0, 0);
  // One entry more than there are members: entry 0 is the assembly itself. Three members give
  // entries 0 to 3.
  for (int i = 0; i <= s->memberCount; ++i) SendMessage(c, CB_ADDSTRING, 0, static_cast<LPARAM>(i));
}

}  // namespace

void PaneSetUp(HWND dlg, const EstItem* item) {
  TakeoffPaneState* s = PaneState(dlg);
  bool gross = g_hookTakeoffGrossShown();
  int16_t index = AssemblyIndexOf(item);
  bool loaded = true;
  size_t size;
  // The assembly is read when the index differs from the loaded one, so moving between rows of one
  // assembly just loads another member. A change to index 0 reads nothing and sets the member
  // count to 0.
  if (item && index != s->assemblyId) {
    AssemblyBuffer* read = nullptr;
    Code c = index ? TakeoffAssemblyRead(g_hookTakeoffEstimate(), index, &read) : kDone;
    // The buffer takes the assembly's bytes, grown to hold every member.
    auto handle = static_cast<HGLOBAL>(s->assemblyBuffer);
    if (read) {
      size_t bytes = TakeoffAssemblyBytes(*read);
      // The block grows but never shrinks. It is resized before it is locked, because resizing may
      // move it and may give another handle. If growing fails, the old block and its handle stay
      // valid and the load is treated as failed.
      if (GlobalSize(handle) < bytes) {
        if (HGLOBAL grown = GlobalReAlloc(handle, bytes, GMEM_MOVEABLE | GMEM_ZEROINIT))
          s->assemblyBuffer = static_cast<uint16_t>(grown);
        else
          c = kOutOfMemoryAssembly;
      }
    }
    uint8_t* buffer = PaneBufferLock(dlg, &size);
    if (buffer && c == kDone && read) std::memcpy(buffer, read, std::min(size, TakeoffAssemblyBytes(*read)));
    AssemblyBufferFree(read);
    if (c != kDone) {
      if (buffer) std::memset(buffer, 0, size);
      TakeoffViewRecord none{};
      std::memcpy(&s->view, &none, sizeof none);
      // Going back to 0 makes the next set-up try again: for a row of assembly 5, 5 differs from 0
      // and the assembly is read anew. Zeroing the buffer and the view keeps a half-loaded
      // assembly from being shown.
      s->assemblyId = 0;
      loaded = false;
    }
    s->memberCount = c == kDone && index ? static_cast<int16_t>(TakeoffAssemblyMembers(buffer, size)) : 0;
    PaneBufferUnlock(dlg);
    MemberChooserFill(dlg);
    // Running out of memory while growing the buffer keeps its own message; the other failures are
    // reported as an assembly not found.
    if (!loaded) PaneErrorCode(c == kOutOfMemoryAssembly ? c : kMsgItemAssemblyNotFound);
  }
  bool hidden = !item || (AssemblyRow(item) && index == 0) || gross;
  bool assemblyMode = index != 0;
  Show(dlg, kPaneFormulaChooser, !hidden && !assemblyMode, !hidden && !assemblyMode);
  // Shown but disabled: the member follows from the grid's row and is not chosen here.
  Show(dlg, kPaneMemberChooser, !hidden && assemblyMode, false);
  // Set before FormulaLoad, which switches a Smart Units formula to this system. For other
  // formulas FormulaLoad replaces it with the system of the formula's own unit.
  s->unitSystem = item ? static_cast<uint16_t>(UnitFieldIsMetric(item->takeoffUnit)) : 0;
  bool formulaOk = loaded;
  if (loaded) {
    s->assemblyId = item ? index : 0;
    int32_t code = item ? item->formulaCode : 0;
    formulaOk = FormulaLoad(dlg, code, item);
    if (!formulaOk)
      PaneErrorCode(kMsgItemFormulaNotFound);
    else if (item)
      PaneError(nullptr);
  } else {
    TextSet(dlg, kPaneNameBox, "");
    FormulaShow(dlg);
  }
  // A row in an assembly qualifies even with formula code 0, as code 0 there means the assembly's
  // own formula. A plain row needs a code above 0.
  bool add = formulaOk && item && (item->formulaCode > 0 || index != 0) && !gross;
  s->addEnabled = add ? 1 : 0;
  EnableWindow(GetDlgItem(dlg, kPaneAdd), add);
  EnableWindow(GetDlgItem(dlg, kPaneSubtract), add);
  PaneWbsShow(dlg, item);
}

namespace {

// ---- Messages ---------------------------------------------------------------------------------------------------

void Refresh(HWND dlg, WPARAM wp, LPARAM lp) {
  TakeoffPaneState* s = PaneState(dlg);
  // Noted before the visibility test, so a rebuild asked for while the pane is hidden is done at
  // the next refresh that finds it visible.
  if (wp) s->rebuildWbs = 1;
  if (!IsWindowVisible(dlg)) return;
  s->baseQuantity = 0;
  s->quantityColumn = static_cast<int16_t>(g_hookTakeoffQuantityColumn());
  HWND g = PaneGrid(dlg);
  if (g) SendMessage(g, kGridRefreshRows, 0, 0);
  int row = PaneCurrentRow(dlg);
  EstItem item;
  // lp is a row number counted from 1, and 0 keeps the current row. With lp 5 the row is 4; if
  // that is an assembly row with index 0 it becomes 5, and the clamp brings it back to 4 when the
  // grid has just 5 rows.
  if (lp > 0 && g) {
    row = static_cast<int>(lp) - 1;
    if (PaneRowItem(dlg, row, &item) && AssemblyRow(&item) && AssemblyIndexOf(&item) == 0) ++row;
    row = std::clamp(row, 0, std::max(0, PaneRowCount(dlg) - 1));
    // Stored before the grid is told, so if the grid reports the new current row during the call,
    // GridNotify finds the same row and does nothing.
    s->row = static_cast<int16_t>(row);
    SendMessage(g, kGridSetTopRow, static_cast<WPARAM>(row), 0);
    SendMessage(g, kGridSetCurrent, static_cast<WPARAM>(row), MAKELONG(static_cast<unsigned>(s->quantityColumn), 0));
  }
  s->row = static_cast<int16_t>(row);
  bool have = PaneRowItem(dlg, row, &item);
  if (have && TakeoffItemTakesQuantity(item)) s->baseQuantity = item.quantity;
  // The entries must exist before PaneSetUp, because FormulaLoad selects the row's formula by its
  // position in the list.
  ChooserFill(dlg);
  PaneSetUp(dlg, have ? &item : nullptr);
  // The first box is disabled when the formula has no variables or gross is shown. The focus and
  // the default button then stay where they are.
  if (IsWindowEnabled(GetDlgItem(dlg, kPaneVarFirst))) {
    PaneDefaultButton(dlg, kPaneAdd);
    PaneFocusFirstBox(dlg);
  }
  if (s->rebuildWbs) {
    s->rebuildWbs = 0;
    PaneWbsBuild(dlg);
    // PaneSetUp has already shown the item's WBS, but with the contents from before the rebuild,
    // so it is shown again.
    PaneWbsShow(dlg, have ? &item : nullptr);
  }
}

// Codes 1, 7 and 8 of the grid.
void GridNotify(HWND dlg, UINT code) {
  TakeoffPaneState* s = PaneState(dlg);
  if (code != kGridNotifyCurrent && code != kGridNotifyEdited && code != kGridNotifyChanged) return;
  int row = PaneCurrentRow(dlg);
  // Just the "current" code is dropped for an unchanged row. An edit or a change within the same
  // row still has to go through.
  if (row == s->row && code == kGridNotifyCurrent) return;
  s->row = static_cast<int16_t>(row);
  EstItem item;
  bool have = PaneRowItem(dlg, row, &item);
  if (have && TakeoffItemTakesQuantity(item)) s->baseQuantity = item.quantity;
  // An edit of the row updates the base quantity and stops here, since PaneSetUp would empty the
  // variable boxes and lose the typed values.
  if (code == kGridNotifyEdited) return;
  PaneSetUp(dlg, have ? &item : nullptr);
}

// A variable box changed or was left: its value read, and the formula
// evaluated when it differs (or nothing was evaluated yet).
void VariableRead(HWND dlg, int id) {
  TakeoffPaneState* s = PaneState(dlg);
  if (PaneLocalOf(dlg)->settingText) return;
  // Slot 0 of the block holds the result, so the first box belongs to slot 1.
  int i = id - kPaneVarFirst + 1;
  char text[64];
  GetDlgItemText(dlg, id, text, sizeof text);
  double value = TakeoffNumberRead(text);
  double stored;
  std::memcpy(&stored, &s->eval[i], sizeof stored);
  // Leaving a box sends EN_KILLFOCUS after the EN_CHANGE of the last key, with the same value, and
  // this saves the second evaluation. Values are compared, not texts: "1,200" and "1200" are both
  // 1200.
  if (value == stored && s->evaluated) return;
  std::memcpy(&s->eval[i], &value, sizeof value);
  Evaluate(dlg);
}

void ChooserChanged(HWND dlg) {
  const DbList* list = DbFormulaList();
  int n = list ? DbListShownCount(*list) : 0;
  int pos = static_cast<int>(SendDlgItemMessage(dlg, kPaneFormulaChooser, CB_GETCURSEL, 0, 0));
  // CB_GETCURSEL gives -1 when nothing is selected, which becomes position 0. An empty list ends
  // at 0 too, as the upper bound is kept from going below 0.
  pos = std::clamp(pos, 0, std::max(0, n - 1));
  int32_t code = DbFormulaCodeAt(pos);
  TakeoffPaneState* s = PaneState(dlg);
  EstItem item;
  // The item just decides whether a failed load counts as an error. The choice changes the pane's
  // formula; the grid's row is not written here.
  bool have = PaneRowItem(dlg, s->row, &item);
  if (!FormulaLoad(dlg, code, have ? &item : nullptr) && code != 0)
    PaneErrorCode(kMsgItemFormulaNotFound);
  else if (code != 0)
    PaneError(nullptr);
}

// Uses no pane state, because Windows asks for the size of an owner-drawn combo box before
// WM_INITDIALOG has stored it.
LRESULT Measure(HWND dlg, MEASUREITEMSTRUCT* m) {
  HDC dc = GetDC(dlg);
  HGDIOBJ old = SelectObject(dc, static_cast<HGDIOBJ>(SendMessage(dlg, WM_GETFONT, 0, 0)));
  TEXTMETRIC tm{};
  GetTextMetrics(dc, &tm);
  // The former font goes back into the device context before it is released, so that the dialog's
  // font is not left selected there.
  SelectObject(dc, old);
  ReleaseDC(dlg, dc);
  m->itemHeight = static_cast<UINT>(tm.tmHeight + 1);
  m->itemWidth = static_cast<UINT>(tm.tmAveCharWidth * kChooserChars);
  return TRUE;
}

// The result is an empty string for entry -1 and when the list or the entry is not there, so Draw
// can print it without a test.
void ChooserText(HWND dlg, UINT id, int entry, char* out, size_t size) {
  out[0] = '\0';
  if (entry < 0) return;
  if (id == kPaneFormulaChooser) {
    const DbList* list = DbFormulaList();
    const uint8_t* e = list ? DbListEntry(*list, entry) : nullptr;
    char first[16];
    if (e) DbListEntryTexts(*list, e, first, sizeof first, out, size);
  } else {
    size_t n;
    uint8_t* buffer = PaneBufferLock(dlg, &n);
    TakeoffAssemblyText(buffer, n, entry, out, size);
    PaneBufferUnlock(dlg);
  }
}

LRESULT Draw(HWND dlg, const DRAWITEMSTRUCT* d) {
  if (d->CtlID != kPaneFormulaChooser && d->CtlID != kPaneMemberChooser) return FALSE;
  bool selected = (d->itemState & ODS_SELECTED) != 0;
  // The disabled state wins over the selection: the member chooser, which PaneSetUp keeps
  // disabled, is drawn in grey without a highlight.
  bool disabled = (d->itemState & ODS_DISABLED) != 0 || !IsWindowEnabled(d->hwndItem);
  FillRect(d->hDC, &d->rcItem, GetSysColorBrush(selected && !disabled ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  // Windows passes an item id of -1 when there is no entry to draw, as in an empty combo box; just
  // the background and focus are then painted.
  int entry = d->itemID == static_cast<UINT>(-1) ? -1 : static_cast<int>(d->itemID);
  char text[kChooserText + 1];
  ChooserText(dlg, d->CtlID, entry, text, sizeof text);
  SetBkMode(d->hDC, TRANSPARENT);
  SetTextColor(d->hDC, GetSysColor(disabled ? COLOR_GRAYTEXT : selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  RECT r = d->rcItem;
  r.left += 2;
  // DT_NOPREFIX prints an ampersand in a name as it is, where it would otherwise underline the
  // next letter.
  DrawText(d->hDC, text, -1, &r, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX);
  if (d->itemState & ODS_FOCUS) DrawFocusRect(d->hDC, &d->rcItem);
  return TRUE;
}

void Command(HWND dlg, int id, UINT code) {
  if (id >= kPaneVarFirst && id < kPaneVarFirst + kFormulaVariables) {
    if (code == EN_SETFOCUS) PaneDefaultButton(dlg, 0);
    if (code == EN_CHANGE || code == EN_KILLFOCUS) VariableRead(dlg, id);
    return;
  }
  switch (id) {
    case kPaneGridNotify:
      GridNotify(dlg, code);
      return;
    // This box does not keep the focus; it hands it to the grid, if one is attached.
    case kPaneFormulaBox:
      if (code == EN_SETFOCUS)
        if (HWND g = PaneGrid(dlg)) SetFocus(g);
      return;
    case kPaneFormulaChooser:
      if (code == CBN_SELCHANGE) ChooserChanged(dlg);
      return;
    case kPaneAdd:
    case kPaneSubtract:
      if (code == BN_CLICKED) PaneAddSubtract(dlg, id == kPaneSubtract);
      return;
    case kPaneNext:
    case kPanePrevious:
      if (code == BN_CLICKED) PaneMove(dlg, id == kPaneNext ? 1 : -1);
      return;
    case kPaneAccept:
      if (code == BN_CLICKED) PaneAccept(dlg);
      return;
    // Both buttons end by showing the WBS of the pane's row again. The WBS button first runs its
    // dialog and rebuilds, whatever the dialog returned.
    case kPaneCancel:
    case kPaneWbs:
      if (code != BN_CLICKED) return;
      if (id == kPaneWbs) {
        (void)WbsDialogRun(GetParent(dlg), g_hookTakeoffEstimate());
        PaneWbsBuild(dlg);
      }
      {
        EstItem item;
        TakeoffPaneState* s = PaneState(dlg);
        bool have = PaneRowItem(dlg, s->row, &item);
        PaneWbsShow(dlg, have ? &item : nullptr);
      }
      return;
    default:
      return;
  }
}

LRESULT PaneProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_INITDIALOG:
      SetWindowLongPtr(dlg, DWL_USER, lp);
      // FALSE tells Windows not to set the focus to the dialog's first control.
      return FALSE;
    case WM_COMMAND:
      // Controls can send notifications before the state is attached and after it is detached.
      if (!PaneState(dlg)) return FALSE;
      Command(dlg, CommandId(wp), CommandCode(lp));
      return TRUE;
    case WM_MEASUREITEM:
      return Measure(dlg, reinterpret_cast<MEASUREITEMSTRUCT*>(lp));
    case WM_DRAWITEM:
      return PaneState(dlg) ? Draw(dlg, reinterpret_cast<const DRAWITEMSTRUCT*>(lp)) : FALSE;
    case kPaneRefresh:
      if (PaneState(dlg)) Refresh(dlg, wp, lp);
      return TRUE;
    case kPaneAttachGrid:
      if (TakeoffPaneState* s = PaneState(dlg)) s->grid = static_cast<uint16_t>(wp);
      return TRUE;
    case WM_DESTROY:
      // The caller's state stays alive, so its buffer and pane handles are zeroed to leave nothing
      // stale. The window's pointer is cleared before the data is deleted, so that later messages
      // find no state.
      if (PaneData* d = DataOf(dlg)) {
        if (d->state->assemblyBuffer) GlobalFree(static_cast<HGLOBAL>(d->state->assemblyBuffer));
        d->state->assemblyBuffer = 0;
        d->state->pane = 0;
        SetWindowLongPtr(dlg, DWL_USER, 0);
        delete d;
      }
      return FALSE;
    default:
      if (msg >= kPaneModuleFirst && msg <= kPaneModuleLast) return TakeoffPaneModuleMessage(dlg, msg, wp, lp);
      return FALSE;
  }
}

}  // namespace

HWND TakeoffPaneCreate(HWND parent, TakeoffPaneState* state) {
  // Everything the caller had put into the state is lost, so the grid has to be attached after
  // this call.
  std::memset(state, 0, sizeof *state);
  // Movable and zero-filled: PaneSetUp may have to grow it for a large assembly. On success the
  // window owns it and frees it at WM_DESTROY.
  HGLOBAL buffer = GlobalAlloc(GHND, kTakeoffBufferSize);
  if (!buffer) return 0;
  state->assemblyBuffer = static_cast<uint16_t>(buffer);
  state->rebuildWbs = 1;
  // No row yet. With 0 here, the first notice that row 0 is current would be dropped as unchanged.
  state->row = -1;
  auto* data = new PaneData{state, {}};
  HWND dlg =
      CreateDialogParam(0, MAKEINTRESOURCE(kTakeoffPaneDialog), parent, &PaneProc, reinterpret_cast<LPARAM>(data));
  if (!dlg) {
    delete data;
    GlobalFree(buffer);
    state->assemblyBuffer = 0;
    return 0;
  }
  state->pane = static_cast<uint16_t>(dlg);
  PaneWbsBuild(dlg);
  return dlg;
}
