/*
 * Resolves unit names, codes and six-byte fields against a 256-entry table that is built at
 * compile time from a short list of rows. A name becomes a code by a linear scan and a code
 * becomes an entry by a bounded index, so a stored value above 255 lands on a neutral entry. Code
 * that reads a field's slots tests for the custom form first, because those bytes are then text
 * and not codes. A selector of 2 is resolved through one program-wide variable, so the same field
 * can show another unit after UnitSystemSet.
 */
#include "formula/units.h"

#include <array>
#include <cassert>
#include <cstring>

#include "platform/os/text.h"

namespace {

// Carries the code beside the entry so that the list can leave gaps between classes;
// UnitTableBuild spreads the rows out to their codes.
struct UnitRow {
  UnitCode code;
  UnitEntry entry;
};

// Factor 1 keeps the divisions in UnitFieldRatio and UnitFieldSwitchFactor finite when a code
// names nothing. UnitTableEntry may return a reference to this object because it has static
// storage.
constexpr UnitEntry kUnused = {"", "", 1.0, kUnitBoth, kDimNone, kDigiNone};

// The named entries in code order, which is also the order of every unit
// chooser. An empty counterpart means the unit is the same in both systems.
// The factors of lb, ton, oz and gal are the rounded trade values, not the
// legal definitions: keep them, stored quantities were computed with them.
constexpr UnitRow kNamedUnits[] = {
    // code  name    counterpart  factor to base  system  dimension  DigiMode
    {1, {"box", "", 1, kUnitBoth, kDimCount, kDigiCount}},
    {2, {"pair", "", 1, kUnitBoth, kDimCount, kDigiCount}},
    {3, {"cnt", "", 1, kUnitBoth, kDimCount, kDigiCount}},
    {4, {"each", "", 1, kUnitBoth, kDimCount, kDigiCount}},
    {5, {"set", "", 1, kUnitBoth, kDimCount, kDigiCount}},
    {6, {"bag", "", 1, kUnitBoth, kDimCount, kDigiCount}},
    {7, {"M", "", 1, kUnitBoth, kDimCount, kDigiCount}},  // thousands, not meters
    {8, {"C", "", 1, kUnitBoth, kDimCount, kDigiCount}},
    {9, {"tube", "", 1, kUnitBoth, kDimCount, kDigiCount}},
    {10, {"fact", "", 1, kUnitBoth, kDimNone, kDigiNone}},
    {16, {"lsum", "", 1, kUnitBoth, kDimLumpSum, kDigiNone}},
    {32, {"sec", "", 1.0 / 3600, kUnitBoth, kDimTime, kDigiNone}},
    {33, {"min", "", 1.0 / 60, kUnitBoth, kDimTime, kDigiNone}},
    {34, {"hour", "", 1, kUnitBoth, kDimTime, kDigiNone}},
    {35, {"days", "", 24, kUnitBoth, kDimTime, kDigiNone}},
    {36, {"week", "", 168, kUnitBoth, kDimTime, kDigiNone}},
    {37, {"mnth", "", 720, kUnitBoth, kDimTime, kDigiNone}},
    {38, {"year", "", 8760, kUnitBoth, kDimTime, kDigiNone}},
    {48, {"oz", "gm", 0.45359 / 16, kUnitEnglish, kDimWeight, kDigiNone}},  // 0.028349375
    {49, {"lb", "kilo", 0.45359, kUnitEnglish, kDimWeight, kDigiNone}},
    {50, {"ton", "mton", 907.18, kUnitEnglish, kDimWeight, kDigiNone}},
    {51, {"gm", "oz", 0.001, kUnitMetric, kDimWeight, kDigiNone}},
    {52, {"kilo", "lb", 1, kUnitMetric, kDimWeight, kDigiNone}},
    {53, {"mton", "ton", 1000, kUnitMetric, kDimWeight, kDigiNone}},
    {64, {"in", "cm", 0.0254, kUnitEnglish, kDimLength, kDigiLength}},
    {65, {"ft", "m", 0.3048, kUnitEnglish, kDimLength, kDigiLength}},
    {66, {"yd", "m", 0.9144, kUnitEnglish, kDimLength, kDigiLength}},
    {67, {"mi", "km", 1609.344, kUnitEnglish, kDimLength, kDigiLength}},
    {68, {"mm", "in", 0.001, kUnitMetric, kDimLength, kDigiLength}},
    {69, {"cm", "in", 0.01, kUnitMetric, kDimLength, kDigiLength}},
    {70, {"m", "yd", 1, kUnitMetric, kDimLength, kDigiLength}},
    {71, {"km", "mi", 1000, kUnitMetric, kDimLength, kDigiLength}},
    {72, {"lnft", "lnm", 0.3048, kUnitEnglish, kDimLength, kDigiLength}},
    {73, {"lnm", "lnyd", 1, kUnitMetric, kDimLength, kDigiLength}},
    {74, {"lnyd", "lnm", 0.9144, kUnitEnglish, kDimLength, kDigiLength}},
    {75, {"vlft", "vlm", 0.3048, kUnitEnglish, kDimLength, kDigiLength}},
    {76, {"vlm", "vlft", 1, kUnitMetric, kDimLength, kDigiLength}},
    {80, {"sqin", "cm2", 0.00064516, kUnitEnglish, kDimArea, kDigiArea}},
    {81, {"sqft", "m2", 0.09290304, kUnitEnglish, kDimArea, kDigiArea}},
    {82, {"sqyd", "m2", 0.83612736, kUnitEnglish, kDimArea, kDigiArea}},
    {83, {"sqmi", "km2", 2589988.110336, kUnitEnglish, kDimArea, kDigiArea}},
    {84, {"acre", "km2", 4046.8564224, kUnitEnglish, kDimArea, kDigiArea}},
    {85, {"mm2", "sqin", 0.000001, kUnitMetric, kDimArea, kDigiArea}},
    {86, {"cm2", "sqin", 0.0001, kUnitMetric, kDimArea, kDigiArea}},
    {87, {"m2", "sqyd", 1, kUnitMetric, kDimArea, kDigiArea}},
    {88, {"km2", "sqmi", 1000000, kUnitMetric, kDimArea, kDigiArea}},
    {89, {"bdft", "bdm", 0.09290304, kUnitEnglish, kDimArea, kDigiArea}},
    {90, {"bdm", "bdft", 1, kUnitMetric, kDimArea, kDigiArea}},
    {91, {"sfca", "smca", 0.09290304, kUnitEnglish, kDimArea, kDigiArea}},
    {92, {"smca", "sfca", 1, kUnitMetric, kDimArea, kDigiArea}},
    {93, {"mbft", "mbm", 92.90304, kUnitEnglish, kDimArea, kDigiArea}},
    {94, {"mbm", "mbft", 1000, kUnitMetric, kDimArea, kDigiArea}},
    {95, {"sq", "m2", 9.290304, kUnitEnglish, kDimArea, kDigiArea}},
    {96, {"cuin", "cc", 0.000016387064, kUnitEnglish, kDimVolume, kDigiNone}},
    {97, {"cuft", "m3", 0.028316846592, kUnitEnglish, kDimVolume, kDigiNone}},
    {98, {"cuyd", "m3", 0.764554857984, kUnitEnglish, kDimVolume, kDigiNone}},
    {99, {"cc", "cuin", 0.000001, kUnitMetric, kDimVolume, kDigiNone}},
    {100, {"litr", "gal", 0.001, kUnitMetric, kDimVolume, kDigiNone}},
    {101, {"m3", "cuyd", 1, kUnitMetric, kDimVolume, kDigiNone}},
    {102, {"gal", "litr", 0.0037853, kUnitEnglish, kDimVolume, kDigiNone}},
};

// Each slot is set to kUnused first, since zero-initialization alone would leave factor 0 and
// system English. The rows then overwrite their own slots: "lb" lands at index 49, while index 54
// has no row and stays unused.
constexpr std::array<UnitEntry, kUnitTableSize> UnitTableBuild() {
  std::array<UnitEntry, kUnitTableSize> table{};
  for (UnitEntry& e : table) e = kUnused;
  for (const UnitRow& row : kNamedUnits) table[row.code] = row.entry;
  return table;
}

// Evaluated at compile time by the static_assert below, so a bad row stops the build. A repeated
// code, for instance, would otherwise silently replace the earlier row in UnitTableBuild.
constexpr bool UnitRowsValid() {
  int last = 0;
  for (const UnitRow& row : kNamedUnits) {
    if (row.code <= last) return false;              // ascending, no duplicates, code 0 stays no unit
    // The array has room for five letters, but UnitFieldSetFromShortName cuts its text to 4
    // characters and could never find such a name.
    if (row.entry.name[4] != '\0') return false;     // names fit in 4 characters
    if (row.entry.factor <= 0) return false;         // from-base divides by it
    if (UnitCodeBlock(row.code) != 0) return false;  // block 1 stays empty
    last = row.code;
  }
  return true;
}
static_assert(UnitRowsValid());

// Indexed directly by code. The 256 slots cover the whole range of the one-byte UnitCode, so only
// wider stored values need a bounds check.
constexpr std::array<UnitEntry, kUnitTableSize> kUnitTable = UnitTableBuild();

// Indexed by DigiMode value, so the order must follow kDigiNone to kDigiArea: UnitFieldSetDigiMode
// stores the index it finds here as the mode.
const char* const kDigiModeNames[kDigiModeCount] = {"None", "Count", "Length", "Perim", "Area"};

// Holds only English or Metric, because UnitSystemSet is its one writer and maps other values to
// English. UnitFieldCurrentCode counts on a definite answer when it resolves a selector of 2.
uint16_t gUnitSystem = kUnitEnglish;

// The table code of a stored 16-bit value, or -1 when it names no entry.
int UnitCodeBound(unsigned code) { return code < static_cast<unsigned>(kUnitTableSize) ? static_cast<int>(code) : -1; }

}  // namespace

const char* DigiModeName(unsigned mode) { return mode < kDigiModeCount ? kDigiModeNames[mode] : kDigiModeNames[0]; }

// Code 300 is answered with the shared kUnused, which reads the same as a gap in the table such as
// code 11.
const UnitEntry& UnitTableEntry(unsigned code) {
  int c = UnitCodeBound(code);
  return c < 0 ? kUnused : kUnitTable[c];
}

// Case decides between some units: "M" finds code 7, a count, and "m" finds code 70, a length.
UnitCode UnitCodeFromName(const char* name) {
  if (name == nullptr || name[0] == '\0') return kNoUnit;
  for (int c = 0; c < kUnitTableSize; ++c) {
    if (kUnitTable[c].name[0] != '\0' && std::strcmp(kUnitTable[c].name, name) == 0) return static_cast<UnitCode>(c);
  }
  return kNoUnit;
}

// These accessors inherit the bound of UnitTableEntry. The name pointer leads into static storage,
// so it stays valid for the whole run.
const char* UnitCodeName(unsigned code) { return UnitTableEntry(code).name; }
uint8_t UnitCodeSystem(unsigned code) { return UnitTableEntry(code).system; }
uint8_t UnitCodeDimension(unsigned code) { return UnitTableEntry(code).dimension; }
double UnitCodeFactor(unsigned code) { return UnitTableEntry(code).factor; }
DigiMode UnitCodeDigiMode(unsigned code) { return UnitTableEntry(code).digiMode; }

// The table names a counterpart by text, so its code has to be searched for. The relation is not
// symmetric: "ft" (65) leads to "m" (70), but "m" leads to "yd" (66). Applying this twice need not
// return the starting unit.
UnitCode UnitCodeCounterpart(unsigned code) {
  int c = UnitCodeBound(code);
  if (c < 0) return kNoUnit;
  const char* other = kUnitTable[c].counterpart;
  if (other[0] == '\0') return static_cast<UnitCode>(c);
  // Only the same class is searched: a counterpart always measures the same
  // kind of quantity.
  int unitClass = UnitCodeClass(static_cast<UnitCode>(c));
  // For "ft" this tries codes 64 to 70 and stops at "m"; without a match it would go on through 71
  // to 79 and then 192 to 207. Unused slots cannot match, because the wanted name is not empty
  // here.
  for (int block = 0; block < kUnitBlocks; ++block) {
    for (int index = 0; index < kUnitsPerClass; ++index) {
      UnitCode candidate = UnitCodeMake(block, unitClass, index);
      if (std::strcmp(kUnitTable[candidate].name, other) == 0) return candidate;
    }
  }
  return static_cast<UnitCode>(c);
}

// The exemption goes by the class bits of the code, not by its dimension. For code 65, 3 ft become
// 3 * 0.3048 = 0.9144 m; an unused code in another class is multiplied by 1.
double UnitCodeToBase(unsigned code, double value) {
  int c = UnitCodeBound(code);
  if (c < 0 || UnitCodeClass(static_cast<UnitCode>(c)) == kUnitClassCount) return value;
  return value * kUnitTable[c].factor;
}

// Undoes UnitCodeToBase and must exempt the same codes. The divisor is positive: UnitRowsValid
// demands it of the named rows, and kUnused has 1.
double UnitCodeFromBase(unsigned code, double value) {
  int c = UnitCodeBound(code);
  if (c < 0 || UnitCodeClass(static_cast<UnitCode>(c)) == kUnitClassCount) return value;
  return value / kUnitTable[c].factor;
}

uint16_t UnitSystemGet() { return gUnitSystem; }

void UnitSystemSet(uint16_t system) { gUnitSystem = system == kUnitMetric ? kUnitMetric : kUnitEnglish; }

// In the custom form, selector is the first byte of the text. It is compared unsigned, so
// characters above 127 count as text too.
bool UnitFieldIsCustom(const UnitField& field) { return field.selector > kUnitBoth; }

// Looks at the stored selector alone: a selector of 2 gives 0 even while the program-wide system
// is Metric.
int UnitFieldIsMetric(const UnitField& field) { return field.selector == kUnitMetric ? 1 : 0; }

DigiMode UnitFieldDigiMode(const UnitField& field) {
  // In a custom field, flags holds the second character of the name, so its low bits are no mode.
  if (UnitFieldIsCustom(field)) return kDigiNone;
  DigiMode mode = field.flags & kUnitDigiModeMask;
  return mode < kDigiModeCount ? mode : kDigiNone;
}

uint16_t UnitFieldCurrentCode(const UnitField& field, int which) {
  assert(which >= kUnitWhichEnglish && which <= kUnitWhichOwn);
  if (UnitFieldIsCustom(field)) return 0;
  // The values 0 to 2 of `which` equal the system values, so they pass straight through. A 2 from
  // either source is then replaced by the program-wide system: with codes 65 and 70 and selector
  // 2, the result is 65 under English and 70 under Metric.
  int system = which == kUnitWhichOwn ? field.selector : which;
  if (system == kUnitBoth) system = UnitSystemGet();
  return system == kUnitMetric ? field.metric : field.english;
}

void UnitFieldCurrentName(const UnitField& field, int which, char (&out)[kUnitNameSize]) {
  if (UnitFieldIsCustom(field)) {
    // The text may fill all six bytes when the field came from outside.
    char text[sizeof(UnitField)];
    // Copying the bytes out lets the name be read as one run of text across the borders of the
    // struct's members.
    std::memcpy(text, &field, sizeof text);
    size_t n = 0;
    while (n < sizeof text && text[n] != '\0') ++n;
    std::memcpy(out, text, n);
    // n is at most 6, so the terminator still fits into the seven bytes of out.
    out[n] = '\0';
    return;
  }
  const char* name = UnitCodeName(UnitFieldCurrentCode(field, which));
  std::strcpy(out, name);  // table names are at most 4 characters
}

namespace {

// Stores up to four characters of `name` as a custom field, zero-padded.
void StoreCustom(UnitField* field, const char* name, size_t n) {
  // The zero fill supplies the terminator for shorter readers of the text, and writing all six
  // bytes leaves nothing of the codes held before. Callers must keep n within 4, as
  // UnitFieldSetFromName does.
  char bytes[sizeof(UnitField)] = {};
  std::memcpy(bytes, name, n);
  std::memcpy(field, bytes, sizeof bytes);
}

// The unit name the field shows under its own selector.
struct Name {
  char text[kUnitNameSize];
};
// An array cannot be returned by value, so the struct carries it. That lets the comparisons below
// hold the names of both fields at once.
Name OwnName(const UnitField& field) {
  Name n;
  UnitFieldCurrentName(field, kUnitWhichOwn, n.text);
  return n;
}

}  // namespace

bool UnitFieldSetFromName(UnitField* field, int how, const char* name) {
  assert(how >= kUnitHowEnglish && how <= kUnitHowOwn);
  size_t n = name ? std::strlen(name) : 0;
  // This limits only what is stored. The lookup below sees the whole name, so "boxes" is not taken
  // for "box" and is kept as the custom text "boxe".
  if (n > 4) n = 4;
  if (n == 0) {
    *field = UnitField{};
    return true;
  }
  UnitCode code = UnitCodeFromName(name);
  if (code == kNoUnit) {
    // Bytes 1 and 2 would make the text read as the coded form.
    if (static_cast<unsigned char>(name[0]) <= kUnitBoth) {
      *field = UnitField{};
      return false;
    }
    StoreCustom(field, name, n);
    return false;
  }
  // Text bytes of a custom name are no codes and no DigiMode.
  if (UnitFieldIsCustom(*field)) *field = UnitField{};

  // With `how` 3 on an empty field, "lb" gives selector 0, English 49 and Metric 52 ("kilo").
  // "each" gives selector 2 and code 4 in both slots, because it is its own counterpart.
  uint8_t system = UnitCodeSystem(code);
  // A unit of both systems must replace the other slot as well; an old code left there would make
  // the field show a different unit once the system switches.
  bool refresh = how == kUnitHowOwn || system == kUnitBoth;
  uint8_t selector = how == kUnitHowMetric ? kUnitMetric : how == kUnitHowOwn ? system : kUnitEnglish;
  bool metricSlot = selector == kUnitMetric;
  field->selector = selector;
  if (metricSlot)
    field->metric = code;
  else
    field->english = code;
  // The other slot (the one the selector does not name) gets the counterpart.
  uint16_t other = metricSlot ? field->english : field->metric;
  // Setting "ft" with `how` 0 keeps a Metric slot that already holds "cm" (69), while an empty one
  // receives "m" (70).
  if (other == 0 || refresh) {
    other = UnitCodeCounterpart(code);
    if (metricSlot)
      field->english = other;
    else
      field->metric = other;
  }
  return true;
}

bool UnitFieldSetFromShortName(UnitField* field, const char* text) {
  // Five zeroed bytes with at most 4 copied keep the terminator in place. The cut comes before the
  // lookup, so "eaches" is found as the table unit "each" here, whereas UnitFieldSetFromName would
  // store it as custom text.
  char name[5] = {};
  if (text) std::strncpy(name, text, 4);
  bool table = UnitFieldSetFromName(field, kUnitHowOwn, name);
  // The English slot supplies the default even for a Metric unit, and UnitFieldDigiModeIsDefault
  // compares against the same slot. For "m" that slot holds "yd", whose default is also Length.
  if (!UnitFieldIsCustom(*field))
    field->flags = static_cast<uint8_t>((field->flags & ~kUnitDigiModeMask) | UnitCodeDigiMode(field->english));
  return table;
}

void UnitFieldCopy(UnitField* dst, const UnitField& src) {
  if (UnitFieldIsCustom(src)) {
    // The text is taken out before dst is written, so dst and src may be the same field.
    Name n = OwnName(src);
    UnitFieldSetFromName(dst, kUnitHowOwn, n.text);
    return;
  }
  *dst = src;
}

// A lone Metric "gm" (51) gets English "oz" (48). When the one code present is above 255, its
// counterpart is 0 and the empty slot stays empty.
void UnitFieldComplete(UnitField* field) {
  if (UnitFieldIsCustom(*field)) return;
  if (field->english == 0 && field->metric != 0)
    field->english = UnitCodeCounterpart(field->metric);
  else if (field->metric == 0 && field->english != 0)
    field->metric = UnitCodeCounterpart(field->english);
}

void UnitFieldSetSelector(UnitField* field, int system) {
  if (UnitFieldIsCustom(*field)) return;
  // Without the clamp, a value above 2 would turn the coded field into a custom one, with its
  // codes read as text.
  field->selector = static_cast<uint8_t>(system < 0 ? 0 : system > kUnitBoth ? kUnitBoth : system);
}

const char* UnitFieldDigiModeName(UnitField* field) {
  if (UnitFieldIsCustom(*field)) return DigiModeName(kDigiNone);
  unsigned mode = field->flags & kUnitDigiModeMask;
  // UnitFieldDigiMode merely reads such a value as None; here the stored byte changes too, which
  // is why the field is not const. Flags 0x2E hold mode 6 and become 0x28.
  if (mode >= kDigiModeCount) {
    field->flags = static_cast<uint8_t>(field->flags & ~kUnitDigiModeMask);
    mode = kDigiNone;
  }
  return DigiModeName(mode);
}

bool UnitFieldSetDigiMode(UnitField* field, const char* name) {
  if (name == nullptr) return false;
  for (unsigned mode = 0; mode < kDigiModeCount; ++mode) {
    if (TextCompareNoCase(name, kDigiModeNames[mode]) != 0) continue;
    // Storing a mode would alter the second character of the custom name. "None" still succeeds,
    // because that is what such a field already reads as.
    if (UnitFieldIsCustom(*field)) return mode == kDigiNone;
    field->flags = static_cast<uint8_t>((field->flags & ~kUnitDigiModeMask) | mode);
    return true;
  }
  return false;
}

// Stored modes 5 to 7 count as None here, so they pass as the default for a unit such as "lb".
bool UnitFieldDigiModeIsDefault(const UnitField& field) {
  return UnitFieldIsCustom(field) || UnitFieldDigiMode(field) == UnitCodeDigiMode(field.english);
}

bool UnitsEquivalent(const UnitField& a, const UnitField& b) {
  Name na = OwnName(a), nb = OwnName(b);
  if (std::strcmp(na.text, nb.text) == 0) return true;
  // Custom text missing from the table would look up as kNoUnit and then match "fact" or an empty
  // field, which share dimension none and factor 1.
  if (UnitFieldIsCustom(a) || UnitFieldIsCustom(b)) return false;
  UnitCode ca = UnitCodeFromName(na.text), cb = UnitCodeFromName(nb.text);
  // Exact comparison of doubles works because both sides are table constants: "ft" and "vlft" hold
  // the same 0.3048.
  return UnitCodeDimension(ca) == UnitCodeDimension(cb) && UnitCodeFactor(ca) == UnitCodeFactor(cb);
}

// The factor plays no part, so "lb" and "mton" pass. A custom field passes only on an identical
// name.
bool UnitsConvertible(const UnitField& a, const UnitField& b) {
  Name na = OwnName(a), nb = OwnName(b);
  if (std::strcmp(na.text, nb.text) == 0) return true;
  if (UnitFieldIsCustom(a) || UnitFieldIsCustom(b)) return false;
  return UnitCodeDimension(UnitCodeFromName(na.text)) == UnitCodeDimension(UnitCodeFromName(nb.text));
}

// With p "in" and q "ft" the ratio is 0.3048 / 0.0254 = 12, so 2 ft are 24 in. The dimensions are
// not compared here; UnitsConvertible does that.
double UnitFieldRatio(const UnitField& p, const UnitField& q) {
  if (UnitFieldIsCustom(p) || UnitFieldIsCustom(q)) return 1;
  return UnitCodeFactor(UnitFieldCurrentCode(q, kUnitWhichOwn)) /
         UnitCodeFactor(UnitFieldCurrentCode(p, kUnitWhichOwn));
}

double UnitFieldSwitchFactor(UnitField* field, int target) {
  assert(target == kUnitEnglish || target == kUnitMetric);
  if (UnitFieldIsCustom(*field)) return 0;
  // Where asserts are compiled out, a target other than Metric counts as English.
  target = target == kUnitMetric ? kUnitMetric : kUnitEnglish;
  double e = UnitCodeFactor(field->english);
  double m = UnitCodeFactor(field->metric);
  // This comes before the selector is settled, so a field holding "each" keeps its selector of 2.
  // An empty target slot also reads as Both and ends here.
  if (UnitCodeSystem(target == kUnitMetric ? field->metric : field->english) == kUnitBoth) return 1;
  uint16_t program = UnitSystemGet();
  // A selector of 2 that already shows the target stays 2 and falls through to the final return.
  // Otherwise it is pinned to the system shown so far, so that one of the two branches below
  // applies.
  if (field->selector == kUnitBoth && target != program) field->selector = static_cast<uint8_t>(program);
  if (field->selector == kUnitMetric && target == kUnitEnglish) {
    field->selector = kUnitEnglish;
    // For "lb" and "kilo" this is 1 / 0.45359, about 2.2046 lb for each kilo.
    return m / e;
  }
  if (field->selector == kUnitEnglish && target == kUnitMetric) {
    field->selector = kUnitMetric;
    return e / m;
  }
  return 1;
}
