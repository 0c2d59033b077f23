// Switching one unit field between the English and the Metric system, table
// units by their factors and custom units through the conversion memory and,
// when it does not know the unit, the user's answer.
#pragma once

#include <cstddef>

#include "formula/unit_memory.h"
#include "formula/units.h"
#include "platform/os/code.h"
#include "platform/os/hook.h"

// The answers to "Don't know how to convert <unit>".
inline constexpr int kUnitAnswerConvert = 0;  // with a unit name and a factor
inline constexpr int kUnitAnswerIgnore = 1;   // leave the unit alone, now and later
inline constexpr int kUnitAnswerCancel = 2;   // stop the whole conversion

struct UnitConvertAnswer {
  char unit[kUnitMemoryMetricSize];  // the unit of the target system
  double factor;                     // English-side units in one metric-side unit; never 0
};

// Asks how to convert the custom unit `unit` to `target` (0 English, 1
// Metric). Returns one of the answers; for Convert fills `answer`. The quiet
// default answers Cancel, so nothing is decided or remembered without a user.
extern Hook<int(const char* unit, int target, UnitConvertAnswer* answer)> g_hookUnitConvertAsk;

// Switches `field` to system `target` and gives in *factor the multiplier
// that turns a quantity in the old unit into the same quantity in the new one.
//   kTrue         the field changed; *factor is set (1 only when a custom unit
//                 was renamed by a remembered pair of factor 1)
//   kNotDone      nothing changed: a unit of both systems, the target system
//                 already, a unit remembered as not convertible, or Ignore
//   kCancelled    the user cancelled: the caller stops its whole conversion
//   kOutOfMemory  the conversion memory could not be read: stop likewise
// A custom unit reads both memory sections, asks when neither knows it,
// records the answer (Convert in "Convertable Units", Ignore in
// "Non-convertable Units") and frees the memory again before returning. A
// remembered factor that is not positive (or too close to 0 or infinity to be
// turned round) counts as 1; a pair without the other unit's name leaves the
// field alone.
[[nodiscard]] Code UnitFieldConvert(UnitField* field, int target, double* factor);
