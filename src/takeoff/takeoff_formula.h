// The pane's current formula: where its image sits in the assembly buffer,
// the live view made from the pane state's tag, the Smart Units switch, the
// display it gives and its evaluation with the pane's variable values.
#pragma once

#include <cstddef>
#include <cstdint>

#include "formula/formula_format.h"
#include "formula/formula_view.h"
#include "itemdb/assembly_buffer.h"
#include "platform/os/code.h"
#include "takeoff/takeoff_pane_state.h"

// The assembly buffer (itemdb/assembly_buffer.h): its current-formula image,
// a FormulaRecord for a plain formula or an AssemblyFormulaImage in assembly
// mode, starts at kTakeoffImageAt.
inline constexpr size_t kTakeoffBufferSize = kAssemblyBufferInitialBytes;
inline constexpr uint16_t kTakeoffImageAt = offsetof(AssemblyBuffer, image);
inline constexpr size_t kTakeoffImageSize = sizeof(AssemblyFormulaImage);
static_assert(sizeof(FormulaRecord) <= kTakeoffImageSize);

// The live view of the state's formula over `buffer` (`size` bytes): the
// canonical view of the tag's image kind at the recorded place. False, with
// *out untouched, for no formula or an image that would not lie inside the
// buffer.
bool TakeoffViewMake(const TakeoffPaneState& s, uint8_t* buffer, size_t size, FormulaView* out);

// Puts a takeoff formula / an assembly formula image into the buffer as the
// current formula and records its view in the state. The evaluation block is
// zeroed. False when the buffer is too small (the state then has no formula).
bool TakeoffFormulaPut(TakeoffPaneState* s, uint8_t* buffer, size_t size, const FormulaRecord& record);
bool TakeoffAssemblyImagePut(TakeoffPaneState* s, uint8_t* buffer, size_t size, const AssemblyFormulaImage& image);
// No formula: the image cleared, the tag none, the block zeroed.
void TakeoffFormulaClear(TakeoffPaneState* s, uint8_t* buffer, size_t size);

// The units of the formula: with Smart Units, its unit and every variable's
// unit are switched to the state's unit system; otherwise the state's unit
// system becomes that of the formula's unit.
void TakeoffFormulaUnitsApply(TakeoffPaneState* s, const FormulaView& v);

// What the pane shows of a formula.
struct TakeoffDisplay {
  bool exists;
  char name[kAssemblyNameSize + 1];
  char resultUnit[kUnitNameSize];
  struct Variable {
    bool shown;
    char name[kFormulaNameSize];
    char unit[kUnitNameSize];
  } vars[kFormulaVariables];
};
// The display of `v` (null: no formula, nothing shown).
void TakeoffFormulaDisplay(const FormulaView* v, TakeoffDisplay* out);

// Checks the calls and evaluates `v` with the state's variable values (in an
// aligned copy of the block). 0 with the result in slot 0 of the state's
// block; the failure's message number otherwise (the block's result is kept),
// with its text in `text` (may be null).
[[nodiscard]] Code TakeoffFormulaEvaluate(TakeoffPaneState* s, const FormulaView& v, char* text, size_t size);

// A result as the result box shows it and Add reads it back: plain digits
// with 4 decimals, no thousands commas; "!TooLarge!" (which reads as no
// number) for infinity and NaN.
void TakeoffResultText(double value, char* out, size_t size);
