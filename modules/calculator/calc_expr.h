// The calculator's arithmetic: a line of text evaluated as an expression.
#pragma once

// Evaluates `text`: numbers (digits with an optional decimal part and
// exponent; commas and blanks are ignored), + - * / and % (percent of: a % b
// is a * b / 100), unary signs and parentheses, with the usual precedence.
// True with the value in *out; false for a syntax error, a division by zero,
// nesting deeper than 64, or a result that is not finite.
bool CalcEvaluate(const char* text, double* out);

// The value as the calculator shows and copies it: 12 significant digits
// without trailing zeros; whole numbers below 1e15 without an exponent.
void CalcFormat(double value, char* out, int size);
