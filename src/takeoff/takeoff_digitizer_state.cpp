/*
 * Copies byte ranges between a module's block and the pane state, and converts a measurement into
 * a unit's own measure.
 */
#include "takeoff/takeoff_digitizer_state.h"

#include <cstring>

bool TakeoffStateCopy(TakeoffPaneState* state, uint16_t offset, uint16_t length, uint8_t* data, bool toState) {
  // Added as size_t, so an offset of 65535 with a length of 2 gives 65537 and is refused instead
  // of wrapping round to 1.
  if (!state || !data || size_t{offset} + length > kPaneModuleStateSize) return false;
  uint8_t* bytes = reinterpret_cast<uint8_t*>(state);
  if (!toState) {
    std::memcpy(data, bytes + offset, length);
    return true;
  }
  // The handle is the pane's to free: a module must not swap in another block.
  uint16_t buffer = state->assemblyBuffer;
  std::memcpy(bytes + offset, data, length);
  state->assemblyBuffer = buffer;
  return true;
}

double TakeoffMeasureFor(double m, const UnitField& unit, uint16_t system, int16_t* mode) {
  static const UnitCode kFeet = UnitCodeFromName("ft");
  static const UnitCode kSquareFeet = UnitCodeFromName("sqft");
  DigiMode d = UnitFieldDigiMode(unit);  // None for a custom unit
  *mode = static_cast<int16_t>(d);
  // A measurement of 24 is taken as 2 square feet for an area unit and as 2 feet for other units,
  // then goes through the base unit to the wanted one.
  double taken = m / 12.0;
  bool area = d == kDigiArea;
  double base = UnitCodeToBase(area ? kSquareFeet : kFeet, taken);
  uint16_t code = UnitFieldCurrentCode(unit, system ? kUnitWhichMetric : kUnitWhichEnglish);
  return UnitCodeFromBase(code, base);
}
