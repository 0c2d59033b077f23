#include "formula/unit_convert.h"

#include <cassert>
#include <cmath>
#include <cstring>

#include "platform/os/program_ini.h"

namespace {

int QuietAsk(void*, const char*, int, UnitConvertAnswer*) { return kUnitAnswerCancel; }

// The side of a memory entry that names the unit being converted: its
// English side when going to Metric, its metric side when going to English.
constexpr int kSideEnglish = 0;
constexpr int kSideMetric = 1;

// A factor that scales both ways without reaching 0 or infinity.
bool FactorUsable(double f) { return std::isfinite(f) && f > 0 && std::isnormal(f) && std::isnormal(1 / f); }

// A Convert answer the memory can hold and find again.
bool AnswerUsable(const UnitConvertAnswer& a) {
  return a.unit[0] != '\0' && std::memchr(a.unit, '\0', sizeof a.unit) && FactorUsable(a.factor);
}

struct MemoryScope {
  UnitMemory memory{};
  bool read = false;
  ~MemoryScope() { UnitMemoryFree(&memory); }
};

}  // namespace

Hook<int(const char* unit, int target, UnitConvertAnswer* answer)> g_hookUnitConvertAsk("UnitConvertAsk", QuietAsk);

Code UnitFieldConvert(UnitField* field, int target, double* factor) {
  assert(target == kUnitEnglish || target == kUnitMetric);
  const UnitField before = *field;
  char lookup[kUnitNameSize];
  UnitFieldCurrentName(*field, kUnitWhichOwn, lookup);

  double r = UnitFieldSwitchFactor(field, target);
  MemoryScope scope;
  // Each pass either settles r, stops, or records an answer that the next
  // pass finds; three passes are always enough.
  for (int pass = 0; pass < 3; ++pass) {
    if (r != 0) {
      if (r == 1 && std::memcmp(&before, field, sizeof before) == 0) return kNotDone;
      *factor = r;
      return kTrue;
    }
    if (!scope.read) {
      if (UnitMemoryRead(&scope.memory) != kDone) return kOutOfMemory;
      scope.read = true;
    }
    int side = target == kUnitMetric ? kSideEnglish : kSideMetric;
    if (UnitMemoryFind(scope.memory.nonConvertible, side, lookup)) return kNotDone;
    const UnitMemoryEntry* known = UnitMemoryFind(scope.memory.convertible, side, lookup);
    if (known == nullptr) {
      UnitConvertAnswer answer{};
      int choice = g_hookUnitConvertAsk(lookup, target, &answer);
      if (choice == kUnitAnswerIgnore) {
        // Remembering is a courtesy: the unit is left alone either way.
        (void)UnitMemoryRecord(&scope.memory.nonConvertible, kIniSectionNonConvertible, 0, lookup, lookup);
        return kNotDone;
      }
      if (choice != kUnitAnswerConvert || !AnswerUsable(answer)) return kCancelled;
      const char* english = target == kUnitEnglish ? answer.unit : lookup;
      const char* metric = target == kUnitEnglish ? lookup : answer.unit;
      if (UnitMemoryRecord(&scope.memory.convertible, kIniSectionConvertible, answer.factor, english, metric) ==
          kOutOfMemory)
        return kOutOfMemory;
      continue;
    }
    const char* other = side == kSideEnglish ? known->metric : known->english;
    if (other[0] == '\0') return kNotDone;  // a pair without a unit to convert to
    double f = FactorUsable(known->factor) ? known->factor : 1;
    UnitFieldSetFromName(field, kUnitHowOwn, other);
    r = target == kUnitMetric ? 1 / f : f;
  }
  return kNotDone;
}
