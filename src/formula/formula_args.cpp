/*
 * Holds the argument texts of a formula message and builds the finished message from them. The
 * setters write to one static array, which FormulaMessageFormat later reads, so slots must be
 * filled before formatting. Formatting does not empty them: a text stays until it is overwritten
 * or FormulaArgsClear runs.
 */
#include "formula/formula_args.h"

#include <cstdlib>
#include <cstring>

#include "platform/os/format.h"
#include "platform/os/strings.h"
#include "platform/os/text.h"

namespace {

char g_args[kFormulaArgCount][kFormulaArgSize];

}  // namespace

void FormulaArgsClear() { std::memset(g_args, 0, sizeof g_args); }

void FormulaArgSet(int slot, const char* text) {
  if (slot < 0 || slot >= kFormulaArgCount) return;
  TextCopy(g_args[slot], kFormulaArgSize, text ? text : "");
}

void FormulaArgSetNumber(int slot, long value) {
  if (slot < 0 || slot >= kFormulaArgCount) return;
  Format(g_args[slot], kFormulaArgSize, "%ld", value);
}

const char* FormulaArg(int slot) { return slot >= 0 && slot < kFormulaArgCount ? g_args[slot] : ""; }

size_t FormulaMessageFormat(char* out, size_t size, Code code) {
  const char* text = StringFind(code);
  if (!text) return MessageFormatArgs(out, size, code, nullptr, 0);
  // Give each conversion of the text, in order, its slot in the type the
  // conversion asks for; the formatter never reads past the list.
  FormatArg args[kFormulaArgCount] = {FormatArg(""), FormatArg(""), FormatArg("")};
  size_t count = 0;
  for (const char* p = text; *p && count < kFormulaArgCount; ++p) {
    if (*p != '%') continue;
    ++p;
    // "%%" prints a percent sign and uses up no slot.
    if (*p == '%') continue;
    while (*p && std::strchr("-+ #0123456789.hlL", *p)) ++p;
    if (!*p) break;
    const char* slot = g_args[count];
    // The conversion letter decides the type: for "%s: %d" with slots "Area" and "3", the
    // arguments are the text "Area" and the number 3.
    if (std::strchr("diuxXoc", *p)) {
      args[count] = FormatArg(std::strtol(slot, nullptr, 10));
    } else if (std::strchr("eEfgG", *p)) {
      args[count] = FormatArg(std::strtod(slot, nullptr));
    } else {
      args[count] = FormatArg(static_cast<const char*>(slot));
    }
    ++count;
  }
  return MessageFormatArgs(out, size, code, args, count);
}
