/*
 * Keeps the pane's current formula in two parts that have to agree: an image at a fixed place in
 * the caller's buffer, and a tagged record in the pane state saying which kind of image it is.
 * Storing a formula writes both parts and clearing empties both, zeroing the variable values as
 * well. Display, unit switching and evaluation work on a view, which is made afresh from the
 * record over the buffer's present address. The caller must keep the buffer in place while it uses
 * a view.
 */
#include "takeoff/takeoff_formula.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "formula/formula_args.h"
#include "formula/formula_eval.h"
#include "formula/units.h"

namespace {

// The record holds offsets and no address, so it stays good when the buffer moves. TakeoffViewMake
// reads back just the tag and imageAt.
void ViewRecord(TakeoffPaneState* s, uint16_t tag, const FormulaView& v) {
  TakeoffViewRecord r{};
  r.tag = tag;
  r.imageAt = kTakeoffImageAt;
  const uint16_t f[12] = {v.codeAt, v.flagsAt,  v.nameAt,     v.nameSize, v.unitAt,   v.nVarsAt,
                          v.varsAt, v.calledAt, v.calledSize, v.lengthAt, v.streamAt, v.streamSize};
  std::memcpy(r.fields, f, sizeof f);
  std::memcpy(&s->view, &r, sizeof r);
}

void BlockZero(TakeoffPaneState* s) {
  const double zero[kFormulaEvalSlots] = {};
  std::memcpy(&s->eval, zero, sizeof zero);
}

}  // namespace

bool TakeoffViewMake(const TakeoffPaneState& s, uint8_t* buffer, size_t size, FormulaView* out) {
  TakeoffViewRecord r;
  std::memcpy(&r, &s.view, sizeof r);
  if (!buffer || r.tag == kPaneViewNone) return false;
  size_t need = r.tag == kPaneViewTakeoff ? sizeof(FormulaRecord) : sizeof(AssemblyFormulaImage);
  if (r.tag != kPaneViewTakeoff && r.tag != kPaneViewAssembly) return false;
  // The order matters: the first test keeps the unsigned subtraction from wrapping. With size 100
  // and imageAt 120, 100 - 120 would otherwise become a huge room.
  if (r.imageAt > size || size - r.imageAt < need) return false;
  uint8_t* image = buffer + r.imageAt;
  *out = r.tag == kPaneViewTakeoff ? FormulaViewOfRecord(reinterpret_cast<FormulaRecord*>(image))
                                   : FormulaViewOfAssembly(reinterpret_cast<AssemblyFormulaImage*>(image));
  return true;
}

bool TakeoffFormulaPut(TakeoffPaneState* s, uint8_t* buffer, size_t size, const FormulaRecord& record) {
  // Clearing first leaves no formula if the size test fails, and leaves zeros after a record
  // shorter than the image it replaces.
  TakeoffFormulaClear(s, buffer, size);
  if (!buffer || size < kTakeoffImageAt + kTakeoffImageSize) return false;
  std::memcpy(buffer + kTakeoffImageAt, &record, sizeof record);
  ViewRecord(s, kPaneViewTakeoff, FormulaViewOfRecord(reinterpret_cast<FormulaRecord*>(buffer + kTakeoffImageAt)));
  return true;
}

bool TakeoffAssemblyImagePut(TakeoffPaneState* s, uint8_t* buffer, size_t size, const AssemblyFormulaImage& image) {
  TakeoffFormulaClear(s, buffer, size);
  if (!buffer || size < kTakeoffImageAt + kTakeoffImageSize) return false;
  std::memcpy(buffer + kTakeoffImageAt, &image, sizeof image);
  ViewRecord(s, kPaneViewAssembly,
             FormulaViewOfAssembly(reinterpret_cast<AssemblyFormulaImage*>(buffer + kTakeoffImageAt)));
  return true;
}

void TakeoffFormulaClear(TakeoffPaneState* s, uint8_t* buffer, size_t size) {
  if (buffer && size >= kTakeoffImageAt + kTakeoffImageSize)
    std::memset(buffer + kTakeoffImageAt, 0, kTakeoffImageSize);
  TakeoffViewRecord none{};
  std::memcpy(&s->view, &none, sizeof none);
  BlockZero(s);
}

void TakeoffFormulaUnitsApply(TakeoffPaneState* s, const FormulaView& v) {
  UnitField unit = FormulaViewUnit(v);
  if (!(FormulaViewFlags(v) & kFormulaSmartUnits)) {
    s->unitSystem = static_cast<uint16_t>(UnitFieldIsMetric(unit));
    return;
  }
  // A state value other than 1 counts as 0. The new units are written through the view into the
  // image itself, so a display made afterwards names the switched units.
  int system = s->unitSystem == 1 ? 1 : 0;
  UnitFieldSetSelector(&unit, system);
  std::memcpy(v.base + v.unitAt, &unit, sizeof unit);
  for (int i = 1; i <= FormulaViewVarCount(v); ++i) {
    UnitField u = FormulaViewVarUnit(v, i);
    UnitFieldSetSelector(&u, system);
    FormulaViewSetVarUnit(v, i, u);
  }
}

void TakeoffFormulaDisplay(const FormulaView* v, TakeoffDisplay* out) {
  std::memset(out, 0, sizeof *out);
  if (!v) return;
  out->exists = true;
  FormulaViewName(*v, out->name, sizeof out->name);
  UnitFieldCurrentName(FormulaViewUnit(*v), kUnitWhichOwn, out->resultUnit);
  int n = FormulaViewVarCount(*v);
  for (int i = 1; i <= kFormulaVariables; ++i) {
    TakeoffDisplay::Variable& var = out->vars[i - 1];
    // Slots past the variable count keep the zeros of the memset: not shown, with empty texts.
    if (i > n) continue;
    var.shown = true;
    FormulaViewVarName(*v, i, var.name);
    UnitFieldCurrentName(FormulaViewVarUnit(*v, i), kUnitWhichOwn, var.unit);
  }
}

Code TakeoffFormulaEvaluate(TakeoffPaneState* s, const FormulaView& v, char* text, size_t size) {
  double block[kFormulaEvalSlots];
  std::memcpy(block, &s->eval, sizeof block);
  FormulaArgsClear();
  Code c = FormulaCheckAndEvaluate(v, block);
  if (c != kDone) {
    if (text && size) FormulaMessageFormat(text, size, c);
    return c;
  }
  // Reached on success alone, so a failed evaluation leaves the state's whole block as it was.
  std::memcpy(&s->eval, block, sizeof block);
  if (text && size) text[0] = '\0';
  return kDone;
}

// The test against 0 also catches negative zero, which would otherwise print as -0.0000.
void TakeoffResultText(double value, char* out, size_t size) {
  // Infinity and NaN (a division by zero) read back as no number.
  if (!std::isfinite(value))
    std::snprintf(out, size, "!TooLarge!");
  else
    std::snprintf(out, size, "%.4f", value == 0 ? 0.0 : value);
}
