// The operator table of the evaluator: for every operator and function token
// (20-81) how many operands it takes, its two precedences, and its value.
// This is the one place that says what an operator does; the stream reader
// and the prepared programs both apply operators through it.
//
// A token arriving from the stream first applies every waiting operator whose
// right precedence is >= its own left precedence, then waits on the operator
// stack itself. From tightest to loosest: unit of a number; negation (tighter
// than "^": -2^2 is 4); "^" (left-associative: 2^3^2 is 64); "*" "/"; "+" "-";
// comparisons; "!" "Not"; "&&" "And"; "||" "Or". Opening parentheses and calls
// wait with right precedence 2 until the ")" arrives; the ")" then waits with
// 14 and, applied by the next token, applies the opening token below it.
#pragma once

#include <cmath>
#include <cstdint>

#include "formula/formula_builtins.h"
#include "formula/formula_format.h"
#include "formula/units.h"

// Argument kinds:
//   1, 2   that many operands are popped (the last popped is the left one)
//   -1     works on the operator stack or the comma counter; pushes nothing
//   -2     argument list: comma counter + 1 arguments read in place, popped,
//          and the result pushed
//   -3     formula call
inline constexpr int8_t kOpKindStack = -1;
inline constexpr int8_t kOpKindList = -2;
inline constexpr int8_t kOpKindCall = -3;

struct FormulaOperator {
  int8_t kind;
  uint8_t left;   // when the token arrives
  uint8_t right;  // while it waits on the operator stack
};

inline constexpr int kFormulaOpFirst = kTokStart;                            // 20
inline constexpr int kFormulaOpRows = kTokLastReservedFunc - kTokStart + 1;  // 62

// clang-format off
inline constexpr FormulaOperator kFormulaOperators[kFormulaOpRows] = {
    // kind        left right     token  value (FormulaOperatorValue, FormulaListValue)
    {kOpKindStack,  0,  0},   // 20  start
    {kOpKindStack,  0,  0},   // 21  end
    {kOpKindStack, 15,  2},   // 22  "(" grouping: no action when applied
    {kOpKindStack,  3, 14},   // 23  ")": applies the opening token below it
    {kOpKindStack, 15,  2},   // 24  "(" of a function: applies the function below it
    {kOpKindStack, 15,  2},   // 25  "(" of a call: applies the call below it
    {kOpKindStack,  4,  3},   // 26  ",": counts one more argument
    {kOpKindCall,  15,  2},   // 27  formula call
    {2,            12, 12},   // 28  ^     left raised to the power right
    {2,            11, 11},   // 29  *
    {2,            11, 11},   // 30  /     a zero divisor gives kFormulaHuge
    {2,            10, 10},   // 31  +
    {2,            10, 10},   // 32  -
    {1,            13, 12},   // 33  negation
    {2,             9,  9},   // 34  =     1 or 0
    {2,             9,  9},   // 35  <>
    {2,             9,  9},   // 36  <
    {2,             9,  9},   // 37  >
    {2,             9,  9},   // 38  <=
    {2,             9,  9},   // 39  >=
    {2,             6,  6},   // 40  &&    1 when both are nonzero
    {2,             5,  5},   // 41  ||    1 when either is nonzero
    {1,             8,  7},   // 42  !     1 when zero
    {2,             9,  9},   // 43  !=
    {2,             6,  6},   // 44  And
    {2,             5,  5},   // 45  Or
    {1,             8,  7},   // 46  Not
    {2,            13, 13},   // 47  unit of the number before it: to its base unit
    {1,            15, 15},   // 48  reserved: 605
    {1,            15, 15},   // 49  reserved: 605
    {1,            15, 15},   // 50  reserved: 605
    {1,            15,  2},   // 51  QUANTITY
    {kOpKindList,  15,  2},   // 52  SELECT
    {kOpKindList,  15,  2},   // 53  MAXIMUM
    {kOpKindList,  15,  2},   // 54  MINIMUM
    {kOpKindList,  15,  2},   // 55  SUM
    {kOpKindList,  15,  2},   // 56  AVERAGE
    {1,            15,  2},   // 57  ROUND
    {1,            15,  2},   // 58  ROUNDUP
    {1,            15,  2},   // 59  ROUNDDOWN
    {1,            15,  2},   // 60  SIN
    {1,            15,  2},   // 61  COS
    {1,            15,  2},   // 62  TAN
    {1,            15,  2},   // 63  ARCSIN
    {1,            15,  2},   // 64  ARCCOS
    {1,            15,  2},   // 65  ARCTAN
    {1,            15,  2},   // 66  ABS
    {1,            15,  2},   // 67  SQRT
    {1,            15,  2},   // 68  LOG
    {1,            15,  2},   // 69  LOG10
    {1,            15,  2},   // 70  EXP
    {2,            15,  2},   // 71  REMAINDER
    {1,            15,  2},   // 72  UNITSYSTEM (the argument is ignored)
    {kOpKindList,  15,  2},   // 73  SELECTIF
    {2,            15,  2},   // 74  UNITSELECT
    {1,            15, 15},   // 75  reserved: 605
    {1,            15, 15},   // 76
    {1,            15, 15},   // 77
    {1,            15, 15},   // 78
    {1,            15, 15},   // 79
    {1,            15, 15},   // 80
    {1,            15, 15},   // 81
};
// clang-format on
static_assert(sizeof kFormulaOperators / sizeof kFormulaOperators[0] == kFormulaOpRows);
static_assert(kFormulaOperators[kTokEnd - kFormulaOpFirst].left == 0);
static_assert(kFormulaOperators[kTokClose - kFormulaOpFirst].right == 14);
static_assert(kFormulaOperators[kTokUnitSelect - kFormulaOpFirst].kind == 2);
static_assert(kFormulaOperators[kTokSelectIf - kFormulaOpFirst].kind == kOpKindList);

// The row of operator or function token t (20-81).
constexpr const FormulaOperator& FormulaOperatorOf(uint8_t t) { return kFormulaOperators[t - kFormulaOpFirst]; }

// Reserved operators (48-50) and functions (75-81): refused with 605.
constexpr bool FormulaOperatorIsReserved(uint8_t t) {
  return (t >= kTokFirstReservedOp && t <= kTokLastReservedOp) ||
         (t >= kTokFirstReservedFunc && t <= kTokLastReservedFunc);
}

// The value of x in the unit whose code was pushed as the number `code`, in
// base units; a number that names no table entry leaves x unchanged.
inline double FormulaUnitOfNumber(double x, double code) {
  return UnitCodeToBase(code >= 0 && code < kUnitTableSize ? static_cast<unsigned>(code) : kUnitTableSize, x);
}

// The value of operator or function t of kind 1 or 2 (not reserved): `a` is
// the only operand of kind 1, the left one of kind 2, `b` the right one (not
// read by kind 1). `metric` is whether the unit of the formula being
// evaluated has selector Metric (UNITSYSTEM, UNITSELECT).
inline double FormulaOperatorValue(uint8_t t, double a, double b, bool metric) {
  switch (t) {
    case kTokPower:
      return std::pow(a, b);
    case kTokMul:
      return a * b;
    case kTokDiv:
      return FormulaDivide(a, b);
    case kTokAdd:
      return a + b;
    case kTokSub:
      return a - b;
    case kTokNeg:
      return -a;
    case kTokEq:
      return a == b ? 1 : 0;
    case kTokNe:
    case kTokBangEq:
      return a != b ? 1 : 0;
    case kTokLt:
      return a < b ? 1 : 0;
    case kTokGt:
      return a > b ? 1 : 0;
    case kTokLe:
      return a <= b ? 1 : 0;
    case kTokGe:
      return a >= b ? 1 : 0;
    case kTokAndAnd:
    case kTokAnd:
      return a != 0 && b != 0 ? 1 : 0;
    case kTokOrOr:
    case kTokOr:
      return a != 0 || b != 0 ? 1 : 0;
    case kTokBang:
    case kTokNot:
      return a == 0 ? 1 : 0;
    case kTokUnit:
      return FormulaUnitOfNumber(a, b);
    case kTokQuantity:
      return FormulaQuantity(a);
    case kTokRound:
      return FormulaRound(a);
    case kTokRoundUp:
      return FormulaRoundUp(a);
    case kTokRoundDown:
      return FormulaRoundDown(a);
    case kTokSin:
      return FormulaSin(a);
    case kTokCos:
      return FormulaCos(a);
    case kTokTan:
      return FormulaTan(a);
    case kTokArcSin:
      return FormulaArcSin(a);
    case kTokArcCos:
      return FormulaArcCos(a);
    case kTokArcTan:
      return FormulaArcTan(a);
    case kTokAbs:
      return std::fabs(a);
    case kTokSqrt:
      return std::sqrt(a);
    case kTokLog:
      return FormulaLog(a);
    case kTokLog10:
      return FormulaLog10(a);
    case kTokExp:
      return std::exp(a);
    case kTokRemainder:
      return FormulaRemainder(a, b);
    case kTokUnitSystem:
      return metric ? 1 : 0;  // the argument is ignored
    case kTokUnitSelect:
      return metric ? b : a;
    default:
      return 0;  // not an operator of kind 1 or 2
  }
}

// The value of argument-list function t (kind -2) over `count` >= 1
// arguments, the first first.
inline double FormulaListValue(uint8_t t, const double* args, int count) {
  switch (t) {
    case kTokSelect:
      return FormulaSelect(args, count);
    case kTokMaximum:
      return FormulaMaximum(args, count);
    case kTokMinimum:
      return FormulaMinimum(args, count);
    case kTokSum:
      return FormulaSum(args, count);
    case kTokAverage:
      return FormulaAverage(args, count);
    default:
      return FormulaSelectIf(args, count);
  }
}
