// Helpers shared by the formula tests: a fresh formula image, compiling and
// listing in one call, and the text tables under data/.
#pragma once

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "formula/formula_compiler.h"
#include "formula/formula_format.h"
#include "formula/formula_listing.h"
#include "formula/formula_view.h"

struct TestFormula {
  FormulaRecord record;
  FormulaView view;
  explicit TestFormula(const char* name = "Test") {
    std::memset(&record, 0, sizeof record);
    record.code = 1;
    std::strncpy(record.name, name, sizeof record.name - 1);
    view = FormulaViewOfRecord(&record);
  }
  TestFormula(const TestFormula& o) : record(o.record), view(FormulaViewOfRecord(&record)) {}
  TestFormula& operator=(const TestFormula&) = delete;

  std::string Listing() const {
    char out[2048];
    FormulaList(view, out, sizeof out);
    return out;
  }
  std::string Var(int n) const {
    char name[kFormulaNameSize];
    FormulaViewVarName(view, n, name);
    return name;
  }
  // The variable names, comma-separated, up to the last used entry.
  std::string Vars() const {
    std::string s;
    int last = 0;
    for (int n = 1; n <= kFormulaVariables; ++n)
      if (FormulaViewVarExists(view, n)) last = n;
    for (int n = 1; n <= last; ++n) s += (n > 1 ? "," : "") + Var(n);
    return s;
  }
  std::vector<uint8_t> Stream() const {
    return std::vector<uint8_t>(record.stream, record.stream + record.streamLength);
  }
};

// The image of an assembly member expression: variables fixed.
struct TestAssembly {
  AssemblyFormulaImage image;
  FormulaView view;
  TestAssembly() {
    std::memset(&image, 0, sizeof image);
    image.flags = kFormulaVarsFixed | kFormulaAssembly;
    view = FormulaViewOfAssembly(&image);
  }
};

// Lines of a table file, without comments (#) and blank lines, split at
// `separator` into trimmed fields.
inline std::vector<std::vector<std::string>> ReadTable(const std::string& file, const std::string& separator) {
  std::vector<std::vector<std::string>> rows;
  std::ifstream in(std::string(TARVIK_FORMULA_TEST_DATA) + "/" + file);
  std::string line;
  auto trim = [](std::string s) {
    size_t a = s.find_first_not_of(' ');
    size_t b = s.find_last_not_of(' ');
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
  };
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (trim(line).empty() || line[0] == '#') continue;
    std::vector<std::string> fields;
    size_t at = 0;
    while (true) {
      size_t next = line.find(separator, at);
      fields.push_back(trim(line.substr(at, next == std::string::npos ? std::string::npos : next - at)));
      if (next == std::string::npos) break;
      at = next + separator.size();
    }
    rows.push_back(fields);
  }
  return rows;
}
