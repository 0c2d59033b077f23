// The formula view: one way to reach the pieces of a compiled formula in
// either image (FormulaRecord or AssemblyFormulaImage), so that one compiler,
// printer and evaluator serve takeoff formulas, assembly formulas and member
// expressions.
//
// A view is a byte pointer and field offsets; it owns nothing and stays valid
// as long as the image it was made from. Every accessor copies values in and
// out with memcpy (the images are packed), and bounds what it reads: counts
// by the capacities, names by their field widths.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "formula/formula_format.h"
#include "formula/units.h"

struct FormulaView {
  uint8_t* base;
  uint16_t codeAt;      // int32 formula code
  uint16_t flagsAt;     // uint32 flags
  uint16_t nameAt;      // name text
  uint16_t nameSize;    // 36 (takeoff) or 70 (assembly)
  uint16_t unitAt;      // UnitField
  uint16_t nVarsAt;     // uint16 variable count
  uint16_t varsAt;      // first 42-byte variable entry
  uint16_t calledAt;    // called-formula list
  uint16_t calledSize;  // 150 (takeoff) or 36 (assembly)
  uint16_t lengthAt;    // uint16 stream length
  uint16_t streamAt;    // token stream
  uint16_t streamSize;  // 182 (takeoff) or 60 (assembly)
};

// A view over a takeoff formula image / an assembly formula image.
FormulaView FormulaViewOfRecord(FormulaRecord* record);
FormulaView FormulaViewOfAssembly(AssemblyFormulaImage* image);

// ---- Header fields ------------------------------------------------------------------------------------------------

inline int32_t FormulaViewCode(const FormulaView& v) {
  int32_t x;
  std::memcpy(&x, v.base + v.codeAt, 4);
  return x;
}
inline void FormulaViewSetCode(const FormulaView& v, int32_t x) { std::memcpy(v.base + v.codeAt, &x, 4); }

inline uint32_t FormulaViewFlags(const FormulaView& v) {
  uint32_t x;
  std::memcpy(&x, v.base + v.flagsAt, 4);
  return x;
}
inline void FormulaViewSetFlags(const FormulaView& v, uint32_t x) { std::memcpy(v.base + v.flagsAt, &x, 4); }

// The formula's name into `out` (capacity `size`): the field's bytes up to the
// first NUL, at most the field width.
void FormulaViewName(const FormulaView& v, char* out, size_t size);

inline UnitField FormulaViewUnit(const FormulaView& v) {
  UnitField u;
  std::memcpy(&u, v.base + v.unitAt, sizeof u);
  return u;
}

// The variable count as stored, bounded to 0..6 (the stored word is kept as
// read; only the answer is bounded).
inline int FormulaViewVarCount(const FormulaView& v) {
  uint16_t n;
  std::memcpy(&n, v.base + v.nVarsAt, 2);
  return n > kFormulaVariables ? kFormulaVariables : n;
}
inline void FormulaViewSetVarCount(const FormulaView& v, int n) {
  uint16_t x = static_cast<uint16_t>(n);
  std::memcpy(v.base + v.nVarsAt, &x, 2);
}

// ---- Variables (n is 1-based, 1..6) ---------------------------------------------------------------------------------

// The 36-byte name field of variable n; may lack its NUL when it came from
// outside: read it with FormulaViewVarName.
inline char* FormulaViewVarField(const FormulaView& v, int n) {
  return reinterpret_cast<char*>(v.base + v.varsAt + (n - 1) * sizeof(FormulaVariable));
}
// Variable n's name into `out` (at most 35 characters and a NUL).
void FormulaViewVarName(const FormulaView& v, int n, char (&out)[kFormulaNameSize]);
// Sets variable n's name (cut to 35 characters, NUL-padded).
void FormulaViewSetVarName(const FormulaView& v, int n, const char* name);
// True when variable n's entry has a name.
inline bool FormulaViewVarExists(const FormulaView& v, int n) { return FormulaViewVarField(v, n)[0] != '\0'; }

inline UnitField FormulaViewVarUnit(const FormulaView& v, int n) {
  UnitField u;
  std::memcpy(&u, FormulaViewVarField(v, n) + kFormulaNameSize, sizeof u);
  return u;
}
inline void FormulaViewSetVarUnit(const FormulaView& v, int n, const UnitField& u) {
  std::memcpy(FormulaViewVarField(v, n) + kFormulaNameSize, &u, sizeof u);
}

// ---- Called-formula list ------------------------------------------------------------------------------------------

inline char* FormulaViewCalled(const FormulaView& v) { return reinterpret_cast<char*>(v.base + v.calledAt); }

// The name at 1-based `position` into `out`; false when the list has no such
// entry (it ends first, or runs off its capacity).
bool FormulaViewCalledName(const FormulaView& v, int position, char (&out)[kFormulaNameSize]);

// Bytes the list occupies including its final empty name; capacity + 1 for a
// list that runs off its capacity unterminated.
int FormulaViewCalledUsed(const FormulaView& v);

// ---- Token stream -------------------------------------------------------------------------------------------------

inline uint8_t* FormulaViewStream(const FormulaView& v) { return v.base + v.streamAt; }
// The stored length, as stored (readers bound themselves by streamSize).
inline int FormulaViewStreamLength(const FormulaView& v) {
  uint16_t n;
  std::memcpy(&n, v.base + v.lengthAt, 2);
  return n;
}
inline void FormulaViewSetStreamLength(const FormulaView& v, int n) {
  uint16_t x = static_cast<uint16_t>(n);
  std::memcpy(v.base + v.lengthAt, &x, 2);
}
