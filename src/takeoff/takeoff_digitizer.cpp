/*
 * Answers the messages an extension module sends to the takeoff pane. TakeoffPaneModuleMessage
 * passes each one to Dispatch, which reads or changes the pane state, the current formula or a
 * row's cached item. Parameter blocks are copied into a local struct, and those that carry results
 * are copied back at the end. Formula work goes through FormulaAccess, which holds the assembly
 * buffer locked for its lifetime. Writes to work breakdown or raw values end in ItemTouched, which
 * marks the record and refreshes the pane.
 */
#include "takeoff/takeoff_digitizer.h"

#include <algorithm>
#include <cstring>

#include "estimate/item.h"
#include "formula/units.h"
#include "platform/os/text.h"
#include "platform/ui/dialog.h"
#include "platform/ui/global_memory.h"
#include "platform/ui/message_queue.h"
#include "takeoff/takeoff_add.h"
#include "takeoff/takeoff_formula.h"
#include "takeoff/takeoff_pane_internal.h"

namespace {

constexpr int16_t kFirstWbsTable = 40, kLastWbsTable = 55;
constexpr WPARAM kRawDataTable = 64;
constexpr size_t kDescriptionMax = 70;
constexpr size_t kItemWbsAt = 340, kItemRawAt = 372;

// Sets a control's text without the pane taking it for typing.
void PaneTextSet(HWND dlg, int id, const char* text) {
  PaneLocal* l = PaneLocalOf(dlg);
  // The earlier value is put back rather than false, so a call made while the flag is already set
  // does not clear it for the outer one.
  bool was = l->settingText;
  l->settingText = true;
  SetDlgItemText(dlg, id, text);
  l->settingText = was;
}

// The current formula's view over the locked buffer; unlock afterwards.
struct FormulaAccess {
  HWND dlg;
  FormulaView view;
  bool have;
  // view is made over the locked buffer and may be used only when have is true, and only while
  // this object lives. The destructor unlocks in either case.
  explicit FormulaAccess(HWND d) : dlg(d) {
    size_t size;
    uint8_t* buffer = PaneBufferLock(dlg, &size);
    have = buffer && TakeoffViewMake(*PaneState(dlg), buffer, size, &view);
  }
  ~FormulaAccess() { PaneBufferUnlock(dlg); }
  FormulaAccess(const FormulaAccess&) = delete;
  FormulaAccess& operator=(const FormulaAccess&) = delete;
};

// 1128: the block's result shown, its values stored, then Add or Subtract
// without the unit question (unless the flags ask for it).
LRESULT Push(HWND dlg, bool add, const void* block) {
  if (!block) return 0;
  TakeoffPaneState* s = PaneState(dlg);
  TarvikPush push;
  std::memcpy(&push, block, sizeof push);
  char text[64];
  TakeoffResultText(push.values[0], text, sizeof text);
  PaneTextSet(dlg, kPaneResult, text);
  // values[0] is the result and went into the result box as text. values[1] to values[6] fill the
  // six doubles after the first one of eval, which is left alone here.
  std::memcpy(reinterpret_cast<uint8_t*>(&s->eval) + sizeof(double), &push.values[1], 6 * sizeof(double));
  // Set just for the duration of the call: TakeoffValueAdd reads it as leave to skip the unit
  // question.
  s->flags = static_cast<uint8_t>(s->flags | kPaneFlagPushed);
  // The parameter asks for subtracting, hence the negation.
  PaneAddSubtract(dlg, !add);
  // The state is looked up again because the pane may have gone during the call, and s must not be
  // written through then.
  if (PaneState(dlg)) s->flags = static_cast<uint8_t>(s->flags & ~kPaneFlagPushed);
  return 0;
}

// 1129: a measurement for the result unit and every variable unit.
LRESULT Measure(HWND dlg, void* block) {
  if (!block) return 0;
  TarvikMeasure m;
  std::memcpy(&m, block, sizeof m);
  TakeoffPaneState* s = PaneState(dlg);
  FormulaAccess f(dlg);
  // Without a formula the module's block stays as it came, since the copy back is at the end.
  if (!f.have) return 0;
  uint16_t system = s->unitSystem ? 1 : 0;
  int16_t mode = 0;
  m.result = TakeoffMeasureFor(m.measurement, FormulaViewUnit(f.view), system, &mode);
  m.resultMode = mode;
  // Variables are numbered from 1 in the view and from 0 in the block, so vars[0] gets the unit of
  // variable 1.
  for (int i = 0; i < kFormulaVariables; ++i) {
    m.vars[i] = TakeoffMeasureFor(m.measurement, FormulaViewVarUnit(f.view, i + 1), system, &mode);
    m.varModes[i] = mode;
  }
  std::memcpy(block, &m, sizeof m);
  return 0;
}

// 1130: the formula shown in the module's dialog as the pane shows its own.
LRESULT FormulaShowIn(HWND dlg, const void* block) {
  if (!block) return 0;
  TarvikFormulaDisplay d;
  std::memcpy(&d, block, sizeof d);
  TakeoffPaneState* s = PaneState(dlg);
  TakeoffDisplay shown;
  {
    // The inner scope releases the buffer before the module's dialog is written to; from there on
    // only shown is used.
    FormulaAccess f(dlg);
    if (f.have) TakeoffFormulaUnitsApply(s, f.view);
    TakeoffFormulaDisplay(f.have ? &f.view : nullptr, &shown);
  }
  HWND target = static_cast<HWND>(d.dialog);
  // Bounded by the variables shown holds, however many rows the module's dialog has.
  int rows = std::min<int>(d.rows, kFormulaVariables);
  SetDlgItemText(target, d.nameId, shown.exists ? shown.name : "");
  SetDlgItemText(target, d.unitId, shown.resultUnit);
  SetDlgItemText(target, d.resultId, "0.0000");
  for (int i = 0; i < rows; ++i) {
    // Row i uses the control after the result's own: with a nameId of 200 the formula's name goes
    // to 200 and the first variable's to 201. Rows without a variable are emptied, hidden and
    // disabled, so nothing of an earlier formula remains.
    const TakeoffDisplay::Variable& v = shown.vars[i];
    SetDlgItemText(target, d.nameId + 1 + i, v.shown ? v.name : "");
    SetDlgItemText(target, d.unitId + 1 + i, v.shown ? v.unit : "");
    SetDlgItemText(target, d.resultId + 1 + i, "");
    for (int id : {d.nameId + 1 + i, d.unitId + 1 + i, d.resultId + 1 + i})
      if (HWND c = GetDlgItem(target, id)) {
        ShowWindow(c, v.shown ? SW_SHOWNA : SW_HIDE);
        EnableWindow(c, v.shown);
      }
  }
  if (d.values) {
    const double zero = 0;
    // Clears one value more than there are rows: the result's slot, then one for each row. Three
    // rows clear values[0] to values[3].
    for (int i = 0; i <= rows; ++i) std::memcpy(d.values + i, &zero, sizeof zero);
  }
  return 0;
}

// 1131: the current formula checked and evaluated with the module's values;
// the pane's own values are kept.
LRESULT EvaluateFor(HWND dlg, void* block) {
  if (!block) return 0;
  TarvikEvaluate e;
  std::memcpy(&e, block, sizeof e);
  // Static because the module reads the text through e.text after this function has returned. The
  // next evaluation overwrites it.
  static char text[300];
  text[0] = '\0';
  e.text = nullptr;
  e.message = 0;
  TakeoffPaneState* s = PaneState(dlg);
  FormulaAccess f(dlg);
  if (f.have && e.values) {
    double saved[kFormulaEvalSlots];
    // TakeoffFormulaEvaluate works on the pane's eval, so the module's values are swapped in and
    // the pane's put back afterwards, whatever the outcome. The module's values are overwritten
    // only on success; on failure it gets the message and its text instead.
    std::memcpy(saved, &s->eval, sizeof saved);
    std::memcpy(&s->eval, e.values, sizeof saved);
    Code c = TakeoffFormulaEvaluate(s, f.view, text, sizeof text);
    if (c == kDone) {
      std::memcpy(e.values, &s->eval, sizeof saved);
    } else {
      e.text = text;
      e.message = c;
    }
    std::memcpy(&s->eval, saved, sizeof saved);
  }
  std::memcpy(block, &e, sizeof e);
  return 0;
}

// 1132: addresses inside the row's cached item.
LRESULT RowItemOf(HWND dlg, WPARAM row, void* block) {
  if (!block) return 0;
  // Starts zeroed, so a row without a cached record reports null addresses. Otherwise they point
  // into the record itself, not into a copy.
  TarvikRowItem r{};
  if (uint8_t* item = PaneRowRecord(dlg, static_cast<int16_t>(row))) {
    r.item = item;
    r.wbs = item + kItemWbsAt;
    r.raw = item + kItemRawAt;
  }
  std::memcpy(block, &r, sizeof r);
  return 0;
}

// An item changed by a module: written back later, and the pane set up again.
void ItemTouched(HWND dlg, uint8_t* item, int row) {
  // The flags are a 16-bit field at byte 4 of the record. They are set before the hook and the
  // repaint run, so both find the record already marked as changed.
  int16_t flags;
  std::memcpy(&flags, item + 4, sizeof flags);
  flags = static_cast<int16_t>(flags | kItemChanged);
  std::memcpy(item + 4, &flags, sizeof flags);
  g_hookTakeoffRowChanged(row);
  PaneRowRepaint(dlg, row);
  // Sends the pane the notification its grid gives for a change, so the pane's own handler does
  // the setting up.
  SendMessage(dlg, WM_COMMAND, kPaneGridNotify, CommandLParam(PaneGrid(dlg), kGridNotifyChanged));
}

LRESULT Dispatch(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  TakeoffPaneState* s = PaneState(dlg);
  void* block = reinterpret_cast<void*>(lp);
  int row = PaneCurrentRow(dlg);
  switch (msg) {
    case TARVIK_PANE_PUSH:
      return Push(dlg, wp != 0, block);
    case TARVIK_PANE_MEASURE:
      return Measure(dlg, block);
    case TARVIK_PANE_SHOW_FORMULA:
      return FormulaShowIn(dlg, block);
    case TARVIK_PANE_EVALUATE:
      return EvaluateFor(dlg, block);
    case TARVIK_PANE_ROW_ITEM:
      return RowItemOf(dlg, wp, block);
    case TARVIK_PANE_REPAINT_ROW:
      // A row above 65280 means the current one: 65535, which is -1 as a 16-bit word, repaints the
      // current row, while 12 repaints row 12.
      PaneRowRepaint(dlg, wp > 65280 ? row : static_cast<int>(wp));
      return 0;
    case TARVIK_PANE_GET_BASE:
      if (block) std::memcpy(block, &s->baseQuantity, sizeof(double));
      return 0;
    case TARVIK_PANE_RESET_BASE: {
      // Must come before the item is read, so that the base is taken from the recomputed quantity.
      if (wp) g_hookTakeoffRecompute();
      EstItem item;
      s->baseQuantity = PaneRowItem(dlg, row, &item) && TakeoffItemTakesQuantity(item) ? item.quantity : 0.0;
      return 0;
    }
    case TARVIK_PANE_STATE_GET:
    case TARVIK_PANE_STATE_SET: {
      if (!block) return 0;
      // The block starts with two 16-bit words, the offset and the length; the bytes to copy begin
      // at TARVIK_STATE_DATA. TakeoffStateCopy checks the range.
      uint16_t at[2];
      std::memcpy(at, block, sizeof at);
      TakeoffStateCopy(s, at[0], at[1], static_cast<uint8_t*>(block) + TARVIK_STATE_DATA, msg == TARVIK_PANE_STATE_SET);
      return 0;
    }
    case TARVIK_PANE_DESCRIPTION: {
      if (!block || wp == 0) return 0;
      char* out = static_cast<char*>(block);
      // wp is the size of the module's buffer, terminator included: 20 stays 20, and 200 is cut to
      // 71. A size of 0 has left above, as even an empty text needs one byte.
      size_t size = std::min<size_t>(wp, kDescriptionMax + 1);
      EstItem item;
      if (PaneRowItem(dlg, row, &item))
        TextCopyN(out, size, item.description, kDescriptionMax);
      else
        out[0] = '\0';
      return 0;
    }
    case TARVIK_PANE_WBS_GET:
    case TARVIK_PANE_WBS_SET: {
      // Keeps the offset below inside the work breakdown values, as wp comes from the module.
      if (wp < static_cast<WPARAM>(kFirstWbsTable) || wp > static_cast<WPARAM>(kLastWbsTable)) return 0;
      uint8_t* item = PaneRowRecord(dlg, row);
      if (!item) return 0;
      // Two bytes for each table: table 43 is at 346, and table 55 at 370 ends just where the raw
      // data begins at 372.
      size_t at = kItemWbsAt + 2 * (wp - kFirstWbsTable);
      if (msg == TARVIK_PANE_WBS_GET) {
        if (block) std::memcpy(block, item + at, sizeof(uint16_t));
        return 0;
      }
      // For a set, lp is the value itself and not an address, so block must not be followed here.
      uint16_t value = static_cast<uint16_t>(lp & 0xFFFF);
      std::memcpy(item + at, &value, sizeof value);
      ItemTouched(dlg, item, row);
      return 0;
    }
    case TARVIK_PANE_RAW_GET:
    case TARVIK_PANE_RAW_SET: {
      if (wp != kRawDataTable) return 0;
      uint8_t* item = PaneRowRecord(dlg, row);
      if (!item) return 0;
      if (msg == TARVIK_PANE_RAW_GET) {
        if (block) std::memcpy(block, item + kItemRawAt, sizeof(uint32_t));
        return 0;
      }
      // As with the work breakdown values, lp carries the value itself, here with 32 bits.
      uint32_t value = static_cast<uint32_t>(lp);
      std::memcpy(item + kItemRawAt, &value, sizeof value);
      ItemTouched(dlg, item, row);
      return 0;
    }
    default:
      return 0;
  }
}

}  // namespace

bool TakeoffPaneCurrentTakesQuantity(HWND pane) {
  if (!pane || !IsWindow(pane)) return false;
  EstItem item;
  return PaneRowItem(pane, PaneCurrentRow(pane), &item) && TakeoffItemTakesQuantity(item);
}

LRESULT TakeoffPaneModuleMessage(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  // FALSE leaves the message unhandled while the pane has no state, so Dispatch can rely on having
  // one.
  if (!PaneState(dlg)) return FALSE;
  LRESULT r = Dispatch(dlg, msg, wp, lp);
  // Handling the message may have closed the pane, so the window is tested before the result is
  // stored. TRUE tells the dialog manager to take the answer from DWL_MSGRESULT.
  if (IsWindow(dlg)) SetWindowLongPtr(dlg, DWL_MSGRESULT, r);
  return TRUE;
}
