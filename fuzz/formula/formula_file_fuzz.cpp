// The formula file reader on arbitrary bytes: never a crash; every saved
// formula has a non-zero code and a stream that validates; every log line
// names a line of the file; and what was saved, written and read again,
// gives the same records, and a second write the same bytes.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "formula/formula_file.h"
#include "formula/formula_stream.h"
#include "formula/formula_view.h"
#include "platform/os/core_init.h"
#include "platform/os/text.h"

namespace {

struct MemoryDb {
  std::map<int32_t, FormulaRecord> formulas;
  static Code Save(void* ctx, FormulaRecord* r) {
    static_cast<MemoryDb*>(ctx)->formulas[r->code] = *r;
    return kDone;
  }
  static Code Read(void* ctx, int32_t code, FormulaRecord* out) {
    auto& f = static_cast<MemoryDb*>(ctx)->formulas;
    auto it = f.find(code);
    if (it == f.end()) return 521;
    *out = it->second;
    return kDone;
  }
  FormulaFileDb Db() { return {this, &Save, &Read}; }
  std::string Write(std::string* log) {
    std::vector<int32_t> codes;
    for (auto& [code, r] : formulas) codes.push_back(code);
    std::string out;
    FormulaFileWrite(codes.data(), codes.size(), Db(), &out, log);
    return out;
  }
};

// The line numbers of the log's "Error on line N, ..." lines; -1 for a line
// of another form.
std::vector<long> LoggedLines(const std::string& log) {
  std::vector<long> lines;
  static const std::string kHead = "Error on line ";
  size_t at = 0;
  while (at < log.size()) {
    size_t end = log.find("\r\n", at);
    if (end == std::string::npos) end = log.size();
    bool ok = log.compare(at, kHead.size(), kHead) == 0;
    lines.push_back(ok ? std::strtol(log.c_str() + at + kHead.size(), nullptr, 10) : -1);
    at = end + 2;
  }
  return lines;
}

bool SameRecords(const MemoryDb& a, const MemoryDb& b) {
  if (a.formulas.size() != b.formulas.size()) return false;
  for (auto& [code, r] : a.formulas) {
    auto it = b.formulas.find(code);
    if (it == b.formulas.end() || std::memcmp(&r, &it->second, sizeof r) != 0) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = (CoreInit(), true);
  (void)ready;
  const char* bytes = reinterpret_cast<const char*>(data);
  long lines = 0;
  for (size_t i = 0; i < size; ++i)
    if (bytes[i] == '\n') ++lines;
  if (size > 0 && bytes[size - 1] != '\n') ++lines;

  MemoryDb first;
  std::string log;
  FormulaFileRead(bytes, size, first.Db(), &log, nullptr);
  for (long line : LoggedLines(log))
    if (line < 1 || line > lines) abort();
  for (auto& [code, r] : first.formulas) {
    FormulaRecord copy = r;
    if (code <= 0 || FormulaValidate(FormulaViewOfRecord(&copy)) != kDone) abort();
  }

  // Left out of the round trip: variables that cannot be told apart in text
  // (a name ending in a control character, which the compiler takes from
  // braces and a line drops; two variables of one name), and units of the
  // variable that decides the file's system whose lines in the selector's
  // order do not give its codes back.
  for (auto& [code, r] : first.formulas) {
    for (const FormulaVariable& v : r.vars) {
      const UnitField& u = v.unit;
      if (UnitFieldIsCustom(u) || (u.english == 0 && u.metric == 0)) continue;
      if (u.selector != kUnitBoth && !FormulaFileUnitReadsBack(u, u.selector == kUnitMetric)) return 0;
      break;
    }
    for (int i = 0; i < kFormulaVarEntries; ++i) {
      const char* name = r.vars[i].name;
      size_t n = strnlen(name, kFormulaNameSize);
      if (n > 0 && static_cast<unsigned char>(name[n - 1]) < ' ') return 0;
      for (int j = 0; j < i && n > 0; ++j)
        if (TextCompareNoCase(r.vars[j].name, name) == 0) return 0;
    }
  }

  std::string writeLog;
  std::string file = first.Write(&writeLog);
  if (!writeLog.empty()) return 0;
  MemoryDb second;
  std::string readLog;
  FormulaFileRead(file.data(), file.size(), second.Db(), &readLog, nullptr);
  if (!readLog.empty() || !SameRecords(first, second)) abort();
  std::string again = second.Write(&writeLog);
  MemoryDb third;
  FormulaFileRead(again.data(), again.size(), third.Db(), &readLog, nullptr);
  if (!readLog.empty() || !SameRecords(second, third) || third.Write(&writeLog) != again) abort();
  return 0;
}
