// Units: the built-in unit table, the one-byte UnitCode that names an entry,
// the six-byte UnitField that every record stores, the DigiMode that rides in
// a UnitField, and the program-wide unit system.
//
// These are plain data and functions over them, usable from any layer above
// the platform. Units know nothing of items: rescaling an estimate item when
// its unit switches system lives with the estimate code and calls these
// primitives; the remembered conversions of custom units are unit_memory.h,
// the switch of one field that may consult them unit_convert.h.
//
// Every lookup takes a code as the 16-bit value it is stored in and bounds it:
// a value above 255 names no table entry and behaves as an unused entry (empty
// name, factor 1). No lookup reads outside the table, whatever a record holds.
#pragma once

#include <cstddef>
#include <cstdint>

// ---- Unit codes ---------------------------------------------------------------------------------------------------

// UnitCode, one byte, kept in a 16-bit slot wherever it is stored:
//   bit  7    system block (0-1); every built-in unit is in block 0, block 1 is
//             empty and is only searched as a fallback for counterparts
//   bits 4-6  unit class (0-7)
//   bits 0-3  index within the class (0-15)
// Code 0 is no unit: empty name, factor 1, dimension none.
using UnitCode = uint8_t;

inline constexpr int kUnitBlocks = 2;
inline constexpr int kUnitClasses = 8;
inline constexpr int kUnitsPerClass = 16;
inline constexpr int kUnitTableSize = kUnitBlocks * kUnitClasses * kUnitsPerClass;  // 256

inline constexpr UnitCode kNoUnit = 0;

constexpr UnitCode UnitCodeMake(int block, int unitClass, int index) {
  return static_cast<UnitCode>(block * 128 + unitClass * 16 + index);
}
constexpr int UnitCodeBlock(UnitCode code) { return code >> 7; }
constexpr int UnitCodeClass(UnitCode code) { return (code >> 4) & 7; }
constexpr int UnitCodeIndex(UnitCode code) { return code & 15; }

// Unit classes: the middle three bits of a code.
inline constexpr int kUnitClassCount = 0;  // counts and "fact"; never converted
inline constexpr int kUnitClassLumpSum = 1;
inline constexpr int kUnitClassTime = 2;
inline constexpr int kUnitClassWeight = 3;
inline constexpr int kUnitClassLength = 4;
inline constexpr int kUnitClassArea = 5;
inline constexpr int kUnitClassVolume = 6;
inline constexpr int kUnitClassUnused = 7;

// Dimensions. Two units convert into each other only when their dimensions are
// equal. Base units: hour, kilo, m, m2, m3; count and lump sum have factor 1.
inline constexpr uint8_t kDimNone = 0;
inline constexpr uint8_t kDimCount = 1;
inline constexpr uint8_t kDimLength = 2;
inline constexpr uint8_t kDimArea = 3;
inline constexpr uint8_t kDimVolume = 4;
inline constexpr uint8_t kDimWeight = 5;
inline constexpr uint8_t kDimTime = 6;
inline constexpr uint8_t kDimLumpSum = 7;

// Unit systems. Also the values of a coded UnitField's selector, where Both
// means "follow the program-wide system".
inline constexpr uint8_t kUnitEnglish = 0;
inline constexpr uint8_t kUnitMetric = 1;
inline constexpr uint8_t kUnitBoth = 2;

// ---- DigiMode -----------------------------------------------------------------------------------------------------

// How a digitizer measures a quantity in a unit. Three bits; 5-7 are invalid
// and read as None.
using DigiMode = uint8_t;

inline constexpr DigiMode kDigiNone = 0;
inline constexpr DigiMode kDigiCount = 1;
inline constexpr DigiMode kDigiLength = 2;
inline constexpr DigiMode kDigiPerim = 3;
inline constexpr DigiMode kDigiArea = 4;
inline constexpr int kDigiModeCount = 5;  // valid values, in chooser order

// "None", "Count", "Length", "Perim", "Area"; any other value gives "None".
const char* DigiModeName(unsigned mode);

// ---- The unit table -----------------------------------------------------------------------------------------------

// One entry of the unit table. Unused entries have an empty name, an empty
// counterpart, factor 1, system Both, dimension none and DigiMode None.
struct UnitEntry {
  char name[6];         // up to 4 characters, NUL-terminated; case-sensitive
  char counterpart[6];  // the unit of the other system; empty: the unit itself
  double factor;        // size of one unit in the base unit of its dimension
  uint8_t system;       // kUnitEnglish, kUnitMetric or kUnitBoth
  uint8_t dimension;    // kDim...
  DigiMode digiMode;    // default DigiMode of the unit
};

// The entry of a code; codes above 255 give an unused entry. Never null.
const UnitEntry& UnitTableEntry(unsigned code);

// The code of the table unit named exactly `name` (case-sensitive), searching
// codes 0 to 255 in order. Null, empty or unknown names give kNoUnit.
UnitCode UnitCodeFromName(const char* name);

// The entry's name: "" for code 0, unused entries and codes above 255.
const char* UnitCodeName(unsigned code);

uint8_t UnitCodeSystem(unsigned code);
uint8_t UnitCodeDimension(unsigned code);
double UnitCodeFactor(unsigned code);
DigiMode UnitCodeDigiMode(unsigned code);

// The code of the unit's counterpart in the other system: the code itself when
// the counterpart name is empty or names no unit of the same class (searched in
// block 0, then block 1). Codes above 255 give kNoUnit.
UnitCode UnitCodeCounterpart(unsigned code);

// value * factor and value / factor. Codes of class 0 (counts, "fact", no unit)
// and codes above 255 return the value unchanged.
double UnitCodeToBase(unsigned code, double value);
double UnitCodeFromBase(unsigned code, double value);

// ---- Program-wide unit system -------------------------------------------------------------------------------------

// 0 English or 1 Metric; resolves a selector of 2. English until set. The
// setter stores 1 for 1 and 0 for any other value.
uint16_t UnitSystemGet();
void UnitSystemSet(uint16_t system);

// ---- UnitField ----------------------------------------------------------------------------------------------------

// The six bytes stored for every unit (item takeoff and material units,
// formula and variable units, assembly and member units). Two forms, told
// apart by byte 0:
//
//   Coded form, byte 0 = 0, 1 or 2:
//     OFFSET SIZE MEANING
//        0    1   selector: 0 English code current, 1 Metric code current,
//                 2 the program-wide system decides
//        1    1   bits 0-2 DigiMode; bits 3-7 kept unchanged by every operation
//        2    2   English UnitCode (16-bit little-endian)
//        4    2   Metric UnitCode (16-bit little-endian)
//   Custom form, byte 0 > 2: the unit name as text, at most 4 characters,
//     padded with zero bytes; its DigiMode is always None.
//
// Six zero bytes are no unit. The struct has alignment 1, so a UnitField
// member of a packed record may be handed to these functions by address.
struct UnitField {
  uint8_t selector;  // 0
  uint8_t flags;     // 1  bits 0-2 DigiMode
  uint16_t english;  // 2
  uint16_t metric;   // 4
} __attribute__((packed));
static_assert(sizeof(UnitField) == 6 && alignof(UnitField) == 1);
static_assert(offsetof(UnitField, selector) == 0 && offsetof(UnitField, flags) == 1);
static_assert(offsetof(UnitField, english) == 2 && offsetof(UnitField, metric) == 4);

inline constexpr uint8_t kUnitDigiModeMask = 0x07;  // DigiMode bits of UnitField.flags

// Room for any unit name a field can yield: six text bytes and a NUL.
inline constexpr size_t kUnitNameSize = 7;

// Which code of a coded field a name or code request refers to.
inline constexpr int kUnitWhichEnglish = 0;
inline constexpr int kUnitWhichMetric = 1;
inline constexpr int kUnitWhichProgram = 2;  // the program-wide system's code
inline constexpr int kUnitWhichOwn = 3;      // the field's selector (2: program-wide)

// True when byte 0 is greater than 2.
bool UnitFieldIsCustom(const UnitField& field);

// 1 when the selector is 1, else 0 (custom fields give 0).
int UnitFieldIsMetric(const UnitField& field);

// The field's DigiMode: None for a custom field and for the invalid values 5-7.
DigiMode UnitFieldDigiMode(const UnitField& field);

// The stored code `which` refers to, as stored (it may be above 255). 0 for a
// custom field.
uint16_t UnitFieldCurrentCode(const UnitField& field, int which);

// The current name into `out`: for a custom field its text (up to the first
// zero byte, at most six bytes), otherwise the table name of the code `which`
// refers to ("" when that code names no unit).
void UnitFieldCurrentName(const UnitField& field, int which, char (&out)[kUnitNameSize]);

// ---- Changing and comparing fields --------------------------------------------------------------------------------

// How UnitFieldSetFromName picks the system of the code it stores.
inline constexpr int kUnitHowEnglish = 0;
inline constexpr int kUnitHowMetric = 1;
inline constexpr int kUnitHowEnglishToo = 2;  // the same as English
inline constexpr int kUnitHowOwn = 3;         // the unit's own system (Both units get selector 2)

// Sets `field` from a unit name:
//   - an empty (or null) name clears all six bytes; returns true;
//   - a name that is not a table unit (the whole text is looked up, so "ft "
//     and five-letter names are not) is stored as a custom field of its first
//     4 characters; returns false. A name whose first byte is 1 or 2 cannot be
//     told from the coded form and clears the field instead; also false;
//   - a table unit goes into the slot of the chosen system (Metric for `how`
//     1, for `how` 3 when the unit is Metric; else English) with the selector
//     0, 1 or, for `how` 3 and a unit of both systems, 2. The other slot gets
//     the unit's counterpart when it is empty, or always for `how` 3 and for
//     units of both systems; otherwise it keeps its code. Byte 1 is kept,
//     except that a field that held a custom name starts from six zero bytes.
//     Returns true.
bool UnitFieldSetFromName(UnitField* field, int how, const char* name);

// Sets `field` from at most the first 4 characters of `text` with `how` 3,
// then, for a coded result, sets its DigiMode to the default of its English
// code. Returns what UnitFieldSetFromName returns.
bool UnitFieldSetFromShortName(UnitField* field, const char* text);

// Copies `src` into `dst`: a custom source is set again from its text with
// `how` 3 (a name that has become a table unit becomes coded); a coded one is
// copied byte for byte.
void UnitFieldCopy(UnitField* dst, const UnitField& src);

// For a coded field with exactly one of its codes 0, fills that code with the
// counterpart of the other. Other fields are left alone.
void UnitFieldComplete(UnitField* field);

// For a coded field, selector := `system` clamped to 0..2. Custom fields are
// left alone.
void UnitFieldSetSelector(UnitField* field, int system);

// The name of the field's DigiMode ("None" for a custom field). A stored value
// of 5-7 reads as "None" and its three bits are cleared in the field.
const char* UnitFieldDigiModeName(UnitField* field);

// Sets the field's DigiMode from its name, without regard to case, keeping
// bits 3-7 of byte 1. False for an unknown name; a custom field accepts only
// "None" and stores nothing.
bool UnitFieldSetDigiMode(UnitField* field, const char* name);

// True when the field is custom or its DigiMode is the default of its English
// code.
bool UnitFieldDigiModeIsDefault(const UnitField& field);

// True when the current names (own selector) are equal; otherwise when both
// fields are coded and the two names name table units of the same dimension
// and exactly the same factor ("each" and "cnt"; "ft", "lnft" and "vlft").
bool UnitsEquivalent(const UnitField& a, const UnitField& b);

// True when the current names are equal, or both fields are coded and their
// table units have the same dimension.
bool UnitsConvertible(const UnitField& a, const UnitField& b);

// How many units of `p` make one unit of `q` (the factor of q's current code
// over the factor of p's): a value in q times the ratio is the value in p. 1
// when either field is custom.
double UnitFieldRatio(const UnitField& p, const UnitField& q);

// Switches `field` to system `target` (0 English, 1 Metric) and returns the
// factor that turns a quantity in the old unit into the same quantity in the
// new one (10 ft switched to Metric: 0.3048, giving 3.048 m):
//   - 0 for a custom field: the table cannot decide, nothing changes;
//   - 1 with no change when the code in the target's slot belongs to both
//     systems, or the field already shows the target system;
//   - else the selector becomes `target` and the factor is the old code's
//     factor over the new one's. A selector of 2 first takes the program-wide
//     system.
double UnitFieldSwitchFactor(UnitField* field, int target);
