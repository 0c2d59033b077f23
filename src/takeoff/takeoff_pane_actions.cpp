// The takeoff pane's buttons: Add and Subtract (with the member loop of an
// assembly row), Next and Previous, and Accept of the work breakdown values.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "formula/formula_view.h"
#include "platform/os/format.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_box.h"
#include "platform/ui/message_queue.h"
#include "takeoff/takeoff_add.h"
#include "takeoff/takeoff_assembly.h"
#include "takeoff/takeoff_formula.h"
#include "takeoff/takeoff_number.h"
#include "takeoff/takeoff_pane_internal.h"

namespace {

// Quantities at least this far from 0 count as taken off when Shift moves on.
constexpr double kTakenOff = 0.00001;

int Ask(void*, Code message, int member, const char* itemUnit, const char* resultUnit) {
  bool yesNo = message == 161 || message == 163;
  UINT style = (yesNo ? MB_YESNOCANCEL : MB_OKCANCEL) | MB_ICONQUESTION;
  if (member) {
    const FormatArg args[3] = {FormatArg(member), FormatArg(itemUnit), FormatArg(resultUnit)};
    return g_hookTakeoffMessage(style, message, args, 3);
  }
  const FormatArg args[2] = {FormatArg(itemUnit), FormatArg(resultUnit)};
  return g_hookTakeoffMessage(style, message, args, 2);
}

// Adds `value` in `unit` to row `row` as member `member`; the row is written
// back into the grid's cache, joins the pending refresh and is repainted.
void RowAdd(HWND dlg, int row, double value, const UnitField& unit, int member) {
  TakeoffPaneState* s = PaneState(dlg);
  uint8_t* record = PaneRowRecord(dlg, row);
  if (!record) return;
  EstItem item;
  std::memcpy(&item, record, sizeof item);
  double base;
  std::memcpy(&base, &s->baseQuantity, sizeof base);
  bool changed = TakeoffValueAdd(&item, &base, value, unit, member, s->flags, &Ask, nullptr);
  s->baseQuantity = base;
  if (!changed) return;
  // The question may have let the grid reread its rows: write where the row is now.
  if ((record = PaneRowRecord(dlg, row)) == nullptr) return;
  std::memcpy(record, &item, sizeof item);
  g_hookTakeoffRowChanged(row);
  PaneRowRepaint(dlg, row);
}

// The result unit of the current formula.
UnitField ResultUnit(HWND dlg) {
  UnitField u{};
  size_t size;
  uint8_t* buffer = PaneBufferLock(dlg, &size);
  FormulaView v;
  if (TakeoffViewMake(*PaneState(dlg), buffer, size, &v)) u = FormulaViewUnit(v);
  PaneBufferUnlock(dlg);
  return u;
}

// Every member row below an assembly row, each with its own expression over
// the same variable values.
void MembersAdd(HWND dlg, int row, bool subtract) {
  TakeoffPaneState* s = PaneState(dlg);
  double saved;
  std::memcpy(&saved, &s->baseQuantity, sizeof saved);
  double values[kFormulaEvalSlots];
  std::memcpy(values, &s->eval, sizeof values);
  for (int k = 1; k <= s->memberCount; ++k) {
    EstItem member;
    if (!PaneRowItem(dlg, row + k, &member)) break;
    int16_t index;
    std::memcpy(&index, reinterpret_cast<const uint8_t*>(&member) + kOffAssemblyIndex, sizeof index);
    if (index != s->assemblyId) break;
    size_t size;
    uint8_t* buffer = PaneBufferLock(dlg, &size);
    AssemblyFormulaImage image;
    Code c = TakeoffAssemblyMember(buffer, size, member.formulaCode, &image);
    FormulaView v;
    char text[300] = "";
    if (c == kDone && TakeoffAssemblyImagePut(s, buffer, size, image) && TakeoffViewMake(*s, buffer, size, &v)) {
      uint16_t system = s->unitSystem;
      s->unitSystem = static_cast<uint16_t>(UnitFieldIsMetric(member.takeoffUnit));
      TakeoffFormulaUnitsApply(s, v);
      s->unitSystem = system;
      std::memcpy(&s->eval, values, sizeof values);
      c = TakeoffFormulaEvaluate(s, v, text, sizeof text);
    }
    UnitField unit = c == kDone ? FormulaViewUnit(v) : UnitField{};
    PaneBufferUnlock(dlg);
    if (c != kDone) {
      const FormatArg arg[1] = {FormatArg(static_cast<const char*>(text))};
      g_hookTakeoffMessage(MB_OK | MB_ICONEXCLAMATION, 0, arg, 1);
      break;
    }
    double result;
    std::memcpy(&result, &s->eval[0], sizeof result);
    s->baseQuantity = member.quantity;
    // Members add their own evaluation as it is; only the row's own result is
    // the rounded one shown.
    RowAdd(dlg, row + k, subtract ? -result : result, unit, k);
  }
  s->baseQuantity = saved;
  size_t size;
  uint8_t* buffer = PaneBufferLock(dlg, &size);
  AssemblyFormulaImage image;
  if (TakeoffAssemblyMember(buffer, size, 0, &image) == kDone) TakeoffAssemblyImagePut(s, buffer, size, image);
  PaneBufferUnlock(dlg);
  std::memcpy(&s->eval, values, sizeof values);
}

}  // namespace

void PaneAddSubtract(HWND dlg, bool subtract) {
  TakeoffPaneState* s = PaneState(dlg);
  if (!s->addEnabled) return;
  char text[64];
  GetDlgItemText(dlg, kPaneResult, text, sizeof text);
  double value = TakeoffNumberRead(text);
  if (subtract) value = -value;
  int row = PaneCurrentRow(dlg);
  EstItem item;
  if (!PaneRowItem(dlg, row, &item)) return;
  RowAdd(dlg, row, value, ResultUnit(dlg), 0);
  if (s->assemblyId != 0 && item.recordType == kAssemblyRecordType) MembersAdd(dlg, row, subtract);
  PaneDefaultButton(dlg, kPaneNext);
  SetFocus(GetDlgItem(dlg, kPaneNext));
}

void PaneMove(HWND dlg, int direction) {
  TakeoffPaneState* s = PaneState(dlg);
  HWND g = PaneGrid(dlg);
  int count = PaneRowCount(dlg);
  if (!g || count == 0) return;
  int row = PaneCurrentRow(dlg);
  if (row < 0) row = 0;
  int next = std::clamp(row + direction, 0, count - 1);
  if (GetKeyState(VK_SHIFT) < 0) {
    // On to the next row whose quantity is zero, or the end.
    auto taken = [&](int r) {
      EstItem item;
      return PaneRowItem(dlg, r, &item) && std::fabs(item.quantity) >= kTakenOff;
    };
    while (taken(next) && next + direction >= 0 && next + direction < count) next += direction;
  }
  SendMessage(g, kGridSetCurrent, static_cast<WPARAM>(next), MAKELONG(static_cast<unsigned>(s->quantityColumn), 0));
  if (IsWindowEnabled(GetDlgItem(dlg, kPaneVarFirst))) {
    int pressed = direction > 0 ? kPaneNext : kPanePrevious;
    SendDlgItemMessage(dlg, pressed, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
    PaneFocusFirstBox(dlg);
  }
}

void PaneAccept(HWND dlg) {
  HWND g = PaneGrid(dlg);
  int count = PaneRowCount(dlg);
  int row = PaneCurrentRow(dlg);
  if (!g || row < 0) return;
  int16_t values[kPaneWbsCombos] = {};
  bool read[kPaneWbsCombos] = {};
  (void)PaneWbsRead(dlg, values, read);
  int end = static_cast<int16_t>(LOWORD(static_cast<uintptr_t>(SendMessage(g, kGridGetSelEnd, 0, 0))));
  end = std::clamp(end, 0, count - 1);
  int first = std::min(row, end), last = std::max(row, end);
  for (int r = first; r <= last; ++r) {
    uint8_t* record = PaneRowRecord(dlg, r);
    if (!record) continue;
    EstItem item;
    std::memcpy(&item, record, sizeof item);
    if (item.recordType != kItemRecordType && item.recordType != kAssemblyRecordType) continue;
    for (int k = 0; k < kPaneWbsCombos; ++k)
      if (read[k]) item.wbs[kPaneWbsFirstTable - 40 + k] = values[k];
    item.flags = static_cast<int16_t>(item.flags | kItemChanged);
    std::memcpy(record, &item, sizeof item);
    g_hookTakeoffRowChanged(r);
  }
  SendMessage(g, kGridInvalidate, 0xFFFF, MAKELONG(0xFFFF, 0));
  g_hookTakeoffRecompute();
}
