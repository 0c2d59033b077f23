// The values of the formula language's built-in functions and constants.
//
// Pure arithmetic over doubles, kept apart from the evaluator's stacks so that
// each rule can be read, and tested, on its own. The evaluator calls these
// inline from its token loop.
//
// The constants are the rounded ones stored quantities were computed with:
// PI is 3.141592654 and the degree factors are derived from that value, not
// from the full-precision pi. Do not "improve" them.
#pragma once

#include <cmath>
#include <cstdint>

#include "formula/formula_format.h"  // kFormulaPi, 3.141592654
// Degrees to radians and radians to degrees, from the rounded PI.
inline constexpr double kFormulaDegToRad = kFormulaPi / 180;
inline constexpr double kFormulaRadToDeg = 180 / kFormulaPi;
static_assert(kFormulaDegToRad == 0.017453292522222223 && kFormulaRadToDeg == 57.29577950560105);

// What a division by zero and the logarithm of a number <= 0 give: the largest
// single-precision value, as a double.
inline constexpr double kFormulaHuge = 3.4028234663852886e+38;

// ---- One argument -------------------------------------------------------------------------------------------------

// x when x > 0, else 1 (a quantity is never zero or negative).
inline double FormulaQuantity(double x) { return x > 0 ? x : 1; }

// To the nearest whole number, an exact half going down: 2.5 gives 2, 2.51
// gives 3, -2.5 gives -3.
inline double FormulaRound(double x) {
  double c = std::ceil(x);
  return c - x < 0.5 ? c : std::floor(x);
}

inline double FormulaRoundUp(double x) { return std::ceil(x); }
inline double FormulaRoundDown(double x) { return std::floor(x); }

// Trigonometry in degrees.
inline double FormulaSin(double x) { return std::sin(x * kFormulaDegToRad); }
inline double FormulaCos(double x) { return std::cos(x * kFormulaDegToRad); }
inline double FormulaTan(double x) { return std::tan(x * kFormulaDegToRad); }
inline double FormulaArcSin(double x) { return std::asin(x) * kFormulaRadToDeg; }
inline double FormulaArcCos(double x) { return std::acos(x) * kFormulaRadToDeg; }
inline double FormulaArcTan(double x) { return std::atan(x) * kFormulaRadToDeg; }

// Logarithms: kFormulaHuge for x <= 0 (and for NaN, which is not > 0).
inline double FormulaLog(double x) { return x > 0 ? std::log(x) : kFormulaHuge; }
inline double FormulaLog10(double x) { return x > 0 ? std::log10(x) : kFormulaHuge; }

// ---- Two arguments ------------------------------------------------------------------------------------------------

// left / right; a right operand of exactly zero (either sign) gives kFormulaHuge.
inline double FormulaDivide(double left, double right) { return right == 0 ? kFormulaHuge : left / right; }

// first - q * second with q the quotient truncated toward zero: the result has
// the sign of the first argument. fmod computes exactly this without rounding
// the intermediate product.
inline double FormulaRemainder(double first, double second) { return std::fmod(first, second); }

// ---- Argument lists -----------------------------------------------------------------------------------------------
// `args` holds `count` values, the first argument first; count >= 1.

// The first argument, truncated toward zero, picks one of the others counted
// from 0; below 0 picks the first choice, beyond the last the last. Fewer than
// two arguments give 0.
inline double FormulaSelect(const double* args, int count) {
  if (count < 2) return 0;
  int choices = count - 1;
  double i = std::trunc(args[0]);
  if (!(i > 0)) return args[1];  // NaN chooses the first, like 0
  if (i >= choices - 1) return args[count - 1];
  return args[1 + static_cast<int>(i)];
}

// (condition, value) pairs: the value of the first pair whose condition is
// nonzero, else 0. An unpaired last argument is ignored.
inline double FormulaSelectIf(const double* args, int count) {
  for (int i = 0; i + 1 < count; i += 2) {
    if (args[i] != 0) return args[i + 1];
  }
  return 0;
}

inline double FormulaMaximum(const double* args, int count) {
  double m = args[0];
  for (int i = 1; i < count; ++i) {
    if (args[i] > m) m = args[i];
  }
  return m;
}

inline double FormulaMinimum(const double* args, int count) {
  double m = args[0];
  for (int i = 1; i < count; ++i) {
    if (args[i] < m) m = args[i];
  }
  return m;
}

inline double FormulaSum(const double* args, int count) {
  double s = args[0];
  for (int i = 1; i < count; ++i) s += args[i];
  return s;
}

inline double FormulaAverage(const double* args, int count) { return FormulaSum(args, count) / count; }
