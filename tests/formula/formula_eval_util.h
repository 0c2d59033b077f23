// Helpers of the evaluator tests: an in-memory formula library behind the
// loader, unit fields from unit names, and streams written as hex.
#pragma once

#include <strings.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "formula/formula_compiler.h"
#include "formula/formula_loader.h"
#include "formula/formula_stream.h"
#include "formula/units.h"
#include "formula_test_util.h"

// A coded unit field for a table unit: the named code in its own system's
// slot, its counterpart in the other, the selector of the unit's system (a
// unit of both systems follows `metric`). An unknown name gives a custom unit.
inline UnitField TestUnit(const std::string& name, bool metric = false) {
  UnitField u = {};
  if (name.empty()) {
    u.selector = metric ? kUnitMetric : kUnitEnglish;
    return u;
  }
  UnitCode code = UnitCodeFromName(name.c_str());
  if (code == kNoUnit) {
    char text[sizeof u] = {};
    std::strncpy(text, name.c_str(), 4);
    std::memcpy(&u, text, sizeof u);
    return u;
  }
  UnitCode other = UnitCodeCounterpart(code);
  uint8_t system = UnitCodeSystem(code);
  bool isMetric = system == kUnitMetric || (system == kUnitBoth && metric);
  u.selector = isMetric ? kUnitMetric : kUnitEnglish;
  u.english = isMetric ? other : code;
  u.metric = isMetric ? code : other;
  return u;
}

// "01 14 04 02 15" into bytes; false on anything that is not hex pairs.
inline bool TestHex(const std::string& text, std::vector<uint8_t>* out) {
  out->clear();
  std::string digits;
  for (char ch : text) {
    if (std::isxdigit(static_cast<unsigned char>(ch)))
      digits += ch;
    else if (ch != ' ')
      return false;
  }
  if (digits.size() % 2) return false;
  for (size_t i = 0; i < digits.size(); i += 2) {
    out->push_back(static_cast<uint8_t>(std::strtoul(digits.substr(i, 2).c_str(), nullptr, 16)));
  }
  return true;
}

// Formulas served through the loader, codes given in order from `firstCode`.
// Installing and removing it reports a database change.
class TestLibrary {
 public:
  explicit TestLibrary(int32_t firstCode = 101) : next_(firstCode) {}
  ~TestLibrary() { Uninstall(); }

  void Install() {
    FormulaLoader loader = {this, &FindByName, &ReadByCode};
    FormulaLoaderSet(&loader);
  }
  void Uninstall() { FormulaLoaderSet(nullptr); }

  // Compiles `text` as formula `name`; returns the compile result. The code
  // is the next one, also on failure (the error form is stored).
  Code Add(const std::string& name, const std::string& text, uint32_t flags = 0, UnitField unit = {},
           int32_t* codeOut = nullptr) {
    auto f = std::make_unique<TestFormula>(name.c_str());
    f->record.code = next_++;
    f->record.flags = flags;
    f->record.unit = unit;
    Code c = FormulaCompile(f->view, text.c_str(), nullptr);
    if (codeOut) *codeOut = f->record.code;
    formulas_.push_back(std::move(f));
    return c;
  }
  // The formula last added, to change it in place.
  FormulaRecord& Last() { return formulas_.back()->record; }
  // Resolves every call of every formula (after all were added).
  void ResolveAll() {
    for (auto& f : formulas_) (void)FormulaCheckCalls(f->view, kCheckResolveAll);
  }
  int reads = 0;

 private:
  static Code FindByName(void* ctx, const char* name, int32_t* code) {
    for (auto& f : static_cast<TestLibrary*>(ctx)->formulas_) {
      if (strcasecmp(f->record.name, name) == 0) {
        *code = f->record.code;
        return kDone;
      }
    }
    return kNotFound;
  }
  static Code ReadByCode(void* ctx, int32_t code, FormulaRecord* out) {
    auto* lib = static_cast<TestLibrary*>(ctx);
    for (auto& f : lib->formulas_) {
      if (f->record.code == code) {
        ++lib->reads;
        *out = f->record;
        return kDone;
      }
    }
    return kNotFound;
  }

  int32_t next_;
  std::vector<std::unique_ptr<TestFormula>> formulas_;
};
