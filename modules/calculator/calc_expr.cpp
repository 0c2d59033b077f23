/*
 * Evaluates typed arithmetic by recursive descent and formats the result. CalcEvaluate strips
 * commas and blanks into the parser's string, then one pass runs from sums down to products,
 * signs, and numbers or parentheses, each level taking its operands from the next. The levels
 * share the read position, the nesting depth and a failure flag that is never set back; a failure
 * only clears the flag, and CalcEvaluate checks it once at the end.
 */
#include "calc_expr.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr int kMaxDepth = 64;

struct Parser {
  std::string s;  // the text without commas and blanks
  size_t at = 0;
  int depth = 0;
  bool ok = true;

  char Peek() const { return at < s.size() ? s[at] : '\0'; }

  // expr -> term { ("+" | "-") term }
  double Expr() {
    double v = Term();
    while (ok && (Peek() == '+' || Peek() == '-')) {
      char op = s[at++];
      double r = Term();
      v = op == '+' ? v + r : v - r;
    }
    return v;
  }
  // term -> unary { ("*" | "/" | "%") unary }
  double Term() {
    double v = Unary();
    while (ok && (Peek() == '*' || Peek() == '/' || Peek() == '%')) {
      char op = s[at++];
      double r = Unary();
      if (op == '*') {
        v *= r;
      } else if (op == '%') {
        // Same level as * and /, so 200 + 10 % 50 adds 10 * 50 / 100 = 5 and gives 205.
        v = v * r / 100.0;
      } else if (r == 0) {
        ok = false;
      } else {
        v /= r;
      }
    }
    return v;
  }
  // unary -> ("+" | "-") unary | primary
  double Unary() {
    // Each sign and each parenthesis passes through here, so this one counter bounds the recursion
    // and with it the stack.
    if (++depth > kMaxDepth) {
      ok = false;
      return 0;
    }
    double v;
    if (Peek() == '-' || Peek() == '+') {
      char op = s[at++];
      v = Unary();
      if (op == '-') v = -v;
    } else {
      v = Primary();
    }
    --depth;
    return v;
  }
  // primary -> number | "(" expr ")"
  double Primary() {
    if (Peek() == '(') {
      ++at;
      double v = Expr();
      if (Peek() != ')') ok = false;
      ++at;
      return v;
    }
    size_t start = at;
    while (std::isdigit(static_cast<unsigned char>(Peek()))) ++at;
    if (Peek() == '.') {
      ++at;
      while (std::isdigit(static_cast<unsigned char>(Peek()))) ++at;
    }
    if (at == start || (at == start + 1 && s[start] == '.')) {
      ok = false;
      return 0;
    }
    if (Peek() == 'e' || Peek() == 'E') {
      size_t mark = at++;
      if (Peek() == '+' || Peek() == '-') ++at;
      if (!std::isdigit(static_cast<unsigned char>(Peek()))) {
        at = mark;  // "2e" is 2 followed by a stray 'e': an error below
      } else {
        while (std::isdigit(static_cast<unsigned char>(Peek()))) ++at;
      }
    }
    // Only the scanned characters reach strtod, which by itself would also accept forms such as
    // 0x10.
    return std::strtod(s.substr(start, at - start).c_str(), nullptr);
  }
};

}  // namespace

bool CalcEvaluate(const char* text, double* out) {
  if (!text) return false;
  Parser p;
  for (const char* c = text; *c; ++c)
    if (*c != ',' && *c != ' ' && *c != '\t') p.s += *c;
  if (p.s.empty()) return false;
  double v = p.Expr();
  // Text left after a complete expression fails here, like the last parenthesis of "(1))".
  if (!p.ok || p.at != p.s.size() || !std::isfinite(v)) return false;
  *out = v == 0 ? 0.0 : v;  // no "-0"
  return true;
}

void CalcFormat(double value, char* out, int size) {
  if (size <= 0) return;
  auto n = static_cast<size_t>(size);
  std::snprintf(out, n, "%.12g", value);
  // Whole numbers of 13 to 15 digits are shown whole, not with an exponent.
  if (std::strchr(out, 'e') && std::fabs(value) >= 1 && std::fabs(value) < 1e15) std::snprintf(out, n, "%.0f", value);
}
