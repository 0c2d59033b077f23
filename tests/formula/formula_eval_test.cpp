#include "formula/formula_eval.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "formula/formula_args.h"
#include "formula/formula_builtins.h"
#include "formula/formula_cache.h"
#include "formula/formula_program.h"
#include "formula_eval_util.h"
#include "platform/os/mem.h"
#include "platform/os/message_ids.h"
#include "platform/os/strings.h"

namespace {

// ---- The case tables ----------------------------------------------------------------------------------------------
//
// data/eval.txt, one case a line:   formula | variables | options | expected
//   formula    source text, or "hex:" and the stream's bytes
//   variables  NAME=VALUE[UNIT] ... ; {a name with blanks}=..., $n=...
//   options    smart, metric (units of both systems and the formula's own
//              count as Metric), unit=NAME (the formula's unit), nocheck
//              (evaluate without the call check), vars=N (variable count of
//              a hex stream)
//   expected   a number (within 1e-9 relative), =NUMBER (exactly), or
//              !CODE "arg" "arg"... (the message and its argument slots)
// Lines "define NAME | TEXT | options" add a formula to the library that
// every later case can call; codes are given in order from 101.

struct Case {
  int line;
  std::string formula, variables, options, expected;
};

std::vector<std::string> Words(const std::string& s) {
  std::vector<std::string> words;
  std::string word;
  int braces = 0;
  for (char ch : s) {
    if (ch == '{') ++braces;
    if (ch == '}') --braces;
    if (ch == ' ' && braces == 0) {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word += ch;
    }
  }
  if (!word.empty()) words.push_back(word);
  return words;
}

// The columns of a table line, split at each "|" that is not part of "||";
// none for blank lines and comments.
std::vector<std::string> Columns(std::string line) {
  if (!line.empty() && line.back() == '\r') line.pop_back();
  auto trim = [](const std::string& s) {
    size_t a = s.find_first_not_of(' ');
    return a == std::string::npos ? std::string() : s.substr(a, s.find_last_not_of(' ') - a + 1);
  };
  std::vector<std::string> columns;
  if (trim(line).empty() || line[0] == '#') return columns;
  std::string column;
  for (size_t i = 0; i < line.size(); ++i) {
    bool pipe = line[i] == '|';
    bool pair = pipe && ((i + 1 < line.size() && line[i + 1] == '|') || (i > 0 && line[i - 1] == '|'));
    if (pipe && !pair) {
      columns.push_back(trim(column));
      column.clear();
    } else {
      column += line[i];
    }
  }
  columns.push_back(trim(column));
  return columns;
}

bool HasOption(const std::string& options, const std::string& name) {
  for (const std::string& w : Words(options))
    if (w == name) return true;
  return false;
}

std::string OptionValue(const std::string& options, const std::string& name) {
  for (const std::string& w : Words(options))
    if (w.rfind(name + "=", 0) == 0) return w.substr(name.size() + 1);
  return "";
}

// "VALUE[UNIT]" or "VALUE".
void SplitValue(const std::string& text, double* value, std::string* unit) {
  size_t open = text.find('[');
  *value = std::strtod(text.substr(0, open).c_str(), nullptr);
  unit->clear();
  if (open != std::string::npos) *unit = text.substr(open + 1, text.find(']') - open - 1);
}

class FormulaEvalTable : public ::testing::Test {
 protected:
  void SetUp() override { library_.Install(); }

  // Builds the formula of a case into `f`; empty on success, else why not.
  std::string Build(const Case& c, TestFormula* f, double* block) {
    bool metric = HasOption(c.options, "metric");
    UnitSystemSet(metric ? kUnitMetric : kUnitEnglish);
    f->record.flags = HasOption(c.options, "smart") ? kFormulaSmartUnits : 0;
    f->record.unit = TestUnit(OptionValue(c.options, "unit"), metric);
    if (c.formula.rfind("hex:", 0) == 0) {
      std::vector<uint8_t> bytes;
      if (!TestHex(c.formula.substr(4), &bytes) || bytes.size() > sizeof f->record.stream) return "bad hex";
      if (!bytes.empty()) std::memcpy(f->record.stream, bytes.data(), bytes.size());
      f->record.streamLength = static_cast<uint16_t>(bytes.size());
      f->record.nVars = static_cast<uint16_t>(std::atoi(OptionValue(c.options, "vars").c_str()));
    } else if (Code code = FormulaCompile(f->view, c.formula.c_str(), nullptr); code != kDone) {
      return "compile gives " + std::to_string(code);
    }
    for (const std::string& w : Words(c.variables)) {
      size_t eq = w.rfind('=');
      std::string name = w.substr(0, eq);
      if (name.size() > 1 && name.front() == '{') name = name.substr(1, name.size() - 2);
      int n = 0;
      if (name[0] == '$') {
        n = std::atoi(name.c_str() + 1);
      } else {
        for (int i = 1; i <= kFormulaVariables && n == 0; ++i)
          if (strcasecmp(f->Var(i).c_str(), name.c_str()) == 0) n = i;
      }
      if (n < 1 || n > kFormulaVariables) return "no variable " + name;
      std::string unit;
      SplitValue(w.substr(eq + 1), &block[n], &unit);
      FormulaViewSetVarUnit(f->view, n, TestUnit(unit, metric));
    }
    return "";
  }

  void Define(const Case& c) {
    std::string name = c.formula.substr(std::string("define ").size());
    bool metric = HasOption(c.options, "metric");
    uint32_t flags = HasOption(c.options, "smart") ? kFormulaSmartUnits : 0;
    Code code = library_.Add(name, c.variables, flags, TestUnit(OptionValue(c.options, "unit"), metric));
    EXPECT_EQ(code, kDone) << "line " << c.line << ": " << name;
  }

  void Run(const Case& c) {
    SCOPED_TRACE("line " + std::to_string(c.line) + ": " + c.formula);
    TestFormula f;
    double block[kFormulaEvalSlots] = {};
    std::string why = Build(c, &f, block);
    ASSERT_EQ(why, "");
    block[0] = -12345;
    Code code =
        HasOption(c.options, "nocheck") ? FormulaEvaluate(f.view, block) : FormulaCheckAndEvaluate(f.view, block);

    const std::string& want = c.expected;
    if (want[0] == '!') {
      std::istringstream in(want.substr(1));
      int wantCode = 0;
      in >> wantCode;
      EXPECT_EQ(code, wantCode);
      EXPECT_EQ(block[0], -12345) << "no result is written on failure";
      std::string rest;
      std::getline(in, rest);
      std::vector<std::string> args;
      for (size_t at = rest.find('"'); at != std::string::npos; at = rest.find('"', rest.find('"', at + 1) + 1)) {
        args.push_back(rest.substr(at + 1, rest.find('"', at + 1) - at - 1));
      }
      for (int i = 0; i < kFormulaArgCount; ++i) {
        EXPECT_EQ(FormulaArg(i), i < static_cast<int>(args.size()) ? args[i] : "") << "argument " << i;
      }
      return;
    }
    ASSERT_EQ(code, kDone) << "arguments " << FormulaArg(0) << " / " << FormulaArg(1) << " / " << FormulaArg(2);
    if (want[0] == '=') {
      EXPECT_EQ(block[0], std::strtod(want.c_str() + 1, nullptr));
    } else {
      double w = std::strtod(want.c_str(), nullptr);
      EXPECT_NEAR(block[0], w, 1e-9 * std::max(1.0, std::fabs(w)));
    }
  }

  void RunFile(const char* file) {
    std::ifstream in(std::string(TARVIK_FORMULA_TEST_DATA) + "/" + file);
    std::string text;
    int line = 0;
    int cases = 0;
    while (std::getline(in, text)) {
      ++line;
      std::vector<std::string> row = Columns(text);
      if (row.empty()) continue;
      ++cases;
      ASSERT_GE(row.size(), 3u) << file << ":" << line;
      Case c = {line, row[0], row[1], row[2], row.size() > 3 ? row[3] : ""};
      if (c.formula.rfind("define ", 0) == 0) {
        Define(c);
      } else {
        Run(c);
      }
    }
    EXPECT_GT(cases, 0) << file << " has no cases";
  }

  TestLibrary library_;
};

TEST_F(FormulaEvalTable, OperatorsFunctionsAndUnits) { RunFile("eval.txt"); }

TEST_F(FormulaEvalTable, FormulaCalls) { RunFile("eval_calls.txt"); }

TEST_F(FormulaEvalTable, FaultyStreams) { RunFile("eval_streams.txt"); }

// ---- Beyond the tables --------------------------------------------------------------------------------------------

class FormulaEval : public ::testing::Test {
 protected:
  void SetUp() override {
    UnitSystemSet(kUnitEnglish);
    library_.Install();
  }
  void TearDown() override { MemFailOff(); }

  Code Eval(const char* text, double* result, std::vector<double> vars = {}) {
    TestFormula f;
    EXPECT_EQ(FormulaCompile(f.view, text, nullptr), kDone) << text;
    double block[kFormulaEvalSlots] = {};
    for (size_t i = 0; i < vars.size(); ++i) block[i + 1] = vars[i];
    Code c = FormulaCheckAndEvaluate(f.view, block);
    *result = block[0];
    return c;
  }

  TestLibrary library_;
};

TEST_F(FormulaEval, StreamWithoutEndIsReadToItsCapacity) {
  TestFormula f;
  f.record.stream[0] = kTokVersion;
  f.record.stream[1] = kTokStart;
  for (int i = 2; i < kFormulaStreamSize; ++i) f.record.stream[i] = kTokNothing;
  f.record.streamLength = 3;  // the length does not end the reading
  double block[kFormulaEvalSlots] = {};
  EXPECT_EQ(FormulaEvaluate(f.view, block), kMsgEvaluatorInternal);
  EXPECT_STREQ(FormulaArg(0), "644");

  // An operand cut by the capacity is the same fault.
  f.record.stream[kFormulaStreamSize - 2] = kTokInt16;
  EXPECT_EQ(FormulaEvaluate(f.view, block), kMsgEvaluatorInternal);
  EXPECT_STREQ(FormulaArg(0), "644");

  char text[300];
  FormulaMessageFormat(text, sizeof text, kMsgEvaluatorInternal);
  EXPECT_NE(std::string(text).find("(#644)"), std::string::npos) << text;
}

TEST_F(FormulaEval, AssemblyMemberExpressionUsesTheAssemblyVariables) {
  TestAssembly a;
  FormulaViewSetVarName(a.view, 1, "Length");
  FormulaViewSetVarName(a.view, 2, "Height");
  FormulaViewSetVarCount(a.view, 2);
  ASSERT_EQ(FormulaCompile(a.view, "Height * 2", nullptr), kDone);
  double block[kFormulaEvalSlots] = {0, 40, 10};
  EXPECT_EQ(FormulaCheckAndEvaluate(a.view, block), kDone);
  EXPECT_EQ(block[0], 20);
}

TEST_F(FormulaEval, NestingDeeperThanTheStackGives652) {
  // A formula that calls itself runs until the shared stack is full; the
  // call check refuses it first.
  ASSERT_EQ(library_.Add("Loop", "Loop($1) + 1"), kDone);
  library_.ResolveAll();
  double r;
  EXPECT_EQ(Eval("Loop(1)", &r), kMsgCallsTooDeep);

  TestFormula f;
  ASSERT_EQ(FormulaCompile(f.view, "Loop(1)", nullptr), kDone);
  double block[kFormulaEvalSlots] = {};
  EXPECT_EQ(FormulaEvaluate(f.view, block), kMsgCallsTooComplex);
  // The stacks are reset: the next evaluation works.
  EXPECT_EQ(Eval("2 * 3", &r), kDone);
  EXPECT_EQ(r, 6);
}

TEST_F(FormulaEval, NoAllocationAfterTheFirstEvaluation) {
  ASSERT_EQ(library_.Add("Area", "L * W"), kDone);
  ASSERT_EQ(library_.Add("Wall", "Area(Len, Ht) - Openings"), kDone);
  library_.ResolveAll();
  TestFormula f;
  ASSERT_EQ(FormulaCompile(f.view, "ROUNDUP(Wall(a, b, 4) / 2) + SELECT(a, 1, 2, 3) + 5 [ft]", nullptr), kDone);
  ASSERT_EQ(FormulaCheckCalls(f.view, kCheckRecursive), kDone);
  double block[kFormulaEvalSlots] = {0, 3, 2};
  ASSERT_EQ(FormulaEvaluate(f.view, block), kDone);
  long blocks = MemLiveBlocks();
  int reads = library_.reads;
  MemFailAfter(0);
  for (int i = 0; i < 100; ++i) {
    block[1] = i;
    ASSERT_EQ(FormulaEvaluate(f.view, block), kDone);
    EXPECT_EQ(block[0], std::ceil((i * 2 - 4) / 2.0) + (i <= 0 ? 1 : i == 1 ? 2 : 3) + 1.524);
  }
  EXPECT_EQ(MemLiveBlocks(), blocks);
  EXPECT_EQ(library_.reads, reads) << "callees come from the cache";
}

TEST_F(FormulaEval, CheckAndEvaluateReadEachCalleeOnce) {
  ASSERT_EQ(library_.Add("Area", "L * W"), kDone);
  ASSERT_EQ(library_.Add("Wall", "Area(Len, Ht) - Openings"), kDone);
  double r;
  int reads = library_.reads;
  ASSERT_EQ(Eval("Wall(4, 2, 1) + Area(1, 2)", &r), kDone);
  EXPECT_EQ(r, 9);
  EXPECT_EQ(library_.reads, reads + 2) << "the check loads both callees into the cache, the evaluation finds them";
  for (int i = 0; i < 3; ++i) ASSERT_EQ(Eval("Wall(4, 2, 1) + Area(1, 2)", &r), kDone);
  EXPECT_EQ(library_.reads, reads + 2);
  EXPECT_EQ(FormulaCacheLoadedCount(), 2);
}

TEST_F(FormulaEval, OutOfMemoryGives65280AndLeaksNothing) {
  ASSERT_EQ(library_.Add("Area", "L * W"), kDone);
  library_.ResolveAll();
  FormulaEvalRelease();
  FormulaCacheEmpty();
  long blocks = MemLiveBlocks();
  double r;
  MemFailAfter(0);
  EXPECT_EQ(Eval("1 + 2", &r), kOutOfMemory);  // the stack block
  MemFailOff();
  MemFailAfter(1);
  EXPECT_EQ(Eval("Area(2, 3)", &r), kOutOfMemory);  // the stack, then the cache
  MemFailOff();
  EXPECT_EQ(Eval("Area(2, 3)", &r), kDone);
  EXPECT_EQ(r, 6);
  FormulaEvalRelease();
  FormulaCacheEmpty();
  EXPECT_EQ(MemLiveBlocks(), blocks);
}

TEST_F(FormulaEval, CacheIsEmptiedWhenTheDatabaseChanges) {
  int32_t code;
  ASSERT_EQ(library_.Add("Area", "L * W", 0, {}, &code), kDone);
  double r;
  ASSERT_EQ(Eval("Area(2, 3)", &r), kDone);
  EXPECT_EQ(r, 6);
  EXPECT_EQ(FormulaCacheLoadedCount(), 1);

  // The formula is edited in the database: without a change report the
  // cached image is used; after it, the new one.
  FormulaRecord& area = library_.Last();
  ASSERT_EQ(FormulaCompile(FormulaViewOfRecord(&area), "L + W", nullptr), kDone);
  ASSERT_EQ(Eval("Area(2, 3)", &r), kDone);
  EXPECT_EQ(r, 6);
  FormulaLoaderChanged();
  ASSERT_EQ(Eval("Area(2, 3)", &r), kDone);
  EXPECT_EQ(r, 5);
}

TEST_F(FormulaEval, CacheSlotsAndUses) {
  // Nine distinct formulas active at once need nine slots: the ninth call
  // finds none free. A chain of eight fits.
  for (int i = 1; i <= 9; ++i) {
    std::string body = i < 9 ? "L" + std::to_string(i + 1) + "(x) + 1" : "x";
    ASSERT_EQ(library_.Add("L" + std::to_string(i), body), kDone);
  }
  library_.ResolveAll();
  double r;
  EXPECT_EQ(Eval("L2(5)", &r), kDone);
  EXPECT_EQ(r, 12);
  EXPECT_EQ(Eval("L1(5)", &r), kMsgCallsTooDeep);

  TestFormula f;
  ASSERT_EQ(FormulaCompile(f.view, "L1(5)", nullptr), kDone);
  double block[kFormulaEvalSlots] = {};
  EXPECT_EQ(FormulaEvaluate(f.view, block), kMsgCallsTooComplex);

  // Every slot was released: all nine load again one after another.
  for (int i = 1; i <= 9; ++i) {
    int slot;
    ASSERT_EQ(FormulaCacheLoad(100 + i, &slot), kDone) << i;
    FormulaCacheRelease(slot);
  }
  int slot;
  EXPECT_EQ(FormulaCacheLoad(999, &slot), kNotFound);
}

TEST_F(FormulaEval, FailureInACalleeNamesTheCallee) {
  ASSERT_EQ(library_.Add("Area", "L * W"), kDone);
  FormulaRecord& area = library_.Last();
  ASSERT_EQ(area.stream[3], kTokMul);
  area.stream[3] = kTokFirstReservedOp;
  double r;
  EXPECT_EQ(Eval("1 + Area(2, 3)", &r), kMsgFormulaIncompatible);
  EXPECT_STREQ(FormulaArg(0), "Area");

  // A callee without a name is named by its code.
  TestFormula f;
  ASSERT_EQ(FormulaCompile(f.view, "Area(2, 3)", nullptr), kDone);  // resolved while it has its name
  area.name[0] = '\0';
  FormulaLoaderChanged();
  double block[kFormulaEvalSlots] = {};
  EXPECT_EQ(FormulaEvaluate(f.view, block), kMsgFormulaIncompatible);
  EXPECT_STREQ(FormulaArg(0), "<Formula 101>");
}

// ---- Recorded programs against the stream ---------------------------------------------------------------------------

// Random formula text over variables a, b, c, numbers, units, every operator,
// the functions (sometimes with a wrong argument count) and calls.
class FormulaText {
 public:
  explicit FormulaText(uint32_t seed) : state_(seed * 2654435761u + 1) {}

  std::string Expression(int depth) {
    if (depth <= 0 || Below(10) < 3) return Operand();
    static const char* const kBinary[] = {" + ", " - ",  " * ",  " / ",  "^",    " = ",   " <> ", " < ",
                                          " > ", " <= ", " >= ", " && ", " || ", " And ", " Or ", " != "};
    switch (Below(8)) {
      case 0:
        return "-" + Expression(depth - 1);
      case 1:
        return (Below(2) ? "Not " : "!") + Expression(depth - 1);
      case 2:
        return "(" + Expression(depth - 1) + ")";
      case 3:
        return Function(depth - 1);
      case 4:
        return Call(depth - 1);
      default:
        return Expression(depth - 1) + kBinary[Below(16)] + Expression(depth - 1);
    }
  }

  uint32_t Below(uint32_t n) {
    state_ = state_ * 1103515245u + 12345u;
    return (state_ >> 8) % n;
  }

 private:
  std::string Operand() {
    static const char* const kUnits[] = {"ft", "in", "m", "sqft", "yd", "cm"};
    switch (Below(7)) {
      case 0:
        return "PI";
      case 1:
        return std::to_string(Below(300)) + " [" + kUnits[Below(6)] + "]";
      case 2:
        return std::to_string(Below(100)) + "." + std::to_string(Below(100));
      case 3:
        return std::to_string(Below(70000));
      default:
        return std::string(1, static_cast<char>('a' + Below(3)));
    }
  }

  std::string Args(int count, int depth) {
    std::string s;
    for (int i = 0; i < count; ++i) s += (i ? ", " : "") + Expression(depth);
    return s;
  }

  std::string Function(int depth) {
    static const char* const kOne[] = {"QUANTITY", "ROUND",  "ROUNDUP", "ROUNDDOWN", "SIN", "COS",
                                       "TAN",      "ARCSIN", "ARCCOS",  "ARCTAN",    "ABS", "SQRT",
                                       "LOG",      "LOG10",  "EXP",     "UNITSYSTEM"};
    static const char* const kList[] = {"SELECT", "MAXIMUM", "MINIMUM", "SUM", "AVERAGE", "SELECTIF"};
    bool wrong = Below(40) == 0;
    switch (Below(3)) {
      case 0:
        return std::string(kOne[Below(16)]) + "(" + Args(wrong ? 2 : 1, depth) + ")";
      case 1:
        return std::string(Below(2) ? "REMAINDER" : "UNITSELECT") + "(" + Args(wrong ? 1 : 2, depth) + ")";
      default:
        return std::string(kList[Below(6)]) + "(" + Args(1 + static_cast<int>(Below(5)), depth) + ")";
    }
  }

  std::string Call(int depth) {
    if (Below(30) == 0) return "Area(" + Expression(depth) + ")";  // one argument short
    return Below(2) ? "Area(" + Args(2, depth) + ")" : "Wall(" + Args(3, depth) + ")";
  }

  uint32_t state_;
};

TEST_F(FormulaEval, ProgramsGiveWhatTheStreamGives) {
  ASSERT_EQ(library_.Add("Area", "L * W"), kDone);
  ASSERT_EQ(library_.Add("Wall", "Area(Len, Ht) - SELECT(UNITSYSTEM(0), Openings, 1 [m])"), kDone);
  library_.ResolveAll();
  const double kValues[] = {0, -0.0, 1, -1, 2.5, -2.5, 0.1, 7, 90, 1e300, -1e-300, NAN, INFINITY};
  int evaluated = 0;
  int failed = 0;
  for (uint32_t seed = 1; seed <= 3000; ++seed) {
    FormulaText gen(seed);
    const std::string text = gen.Expression(1 + static_cast<int>(gen.Below(5)));
    TestFormula f;
    if (FormulaCompile(f.view, text.c_str(), nullptr) != kDone) continue;
    SCOPED_TRACE(text);
    const bool metric = gen.Below(2) != 0;
    UnitSystemSet(metric ? kUnitMetric : kUnitEnglish);
    if (gen.Below(2)) f.record.flags |= kFormulaSmartUnits;
    f.record.unit = TestUnit(gen.Below(2) ? "sqft" : "m", metric);
    for (int i = 1; i <= FormulaViewVarCount(f.view); ++i) FormulaViewSetVarUnit(f.view, i, TestUnit("ft", metric));
    if (FormulaCheckCalls(f.view, kCheckRecursive) != kDone) continue;  // "Not Area" is a name of its own

    // The first evaluation records; the others, with other values, run the
    // program and must give the stream's value, or its failure.
    for (int round = 0; round < 4; ++round) {
      double fast[kFormulaEvalSlots] = {-1};
      for (int i = 1; i < kFormulaEvalSlots; ++i) fast[i] = kValues[gen.Below(sizeof kValues / sizeof kValues[0])];
      double slow[kFormulaEvalSlots];
      std::memcpy(slow, fast, sizeof slow);
      FormulaArgsClear();
      const Code want = FormulaEvaluateStream(f.view, slow);
      const std::string wantArgs = std::string(FormulaArg(0)) + "|" + FormulaArg(1) + "|" + FormulaArg(2);
      FormulaArgsClear();
      const Code got = FormulaEvaluate(f.view, fast);
      ASSERT_EQ(got, want) << "round " << round;
      ASSERT_EQ(std::string(FormulaArg(0)) + "|" + FormulaArg(1) + "|" + FormulaArg(2), wantArgs);
      // Bit for bit, but a NaN is any NaN: which operand's NaN an operation
      // passes on is the compiler's choice.
      const bool same = (std::isnan(fast[0]) && std::isnan(slow[0])) || std::memcmp(&fast[0], &slow[0], 8) == 0;
      ASSERT_TRUE(same) << fast[0] << " against " << slow[0];
      ++evaluated;
      failed += got != kDone;
    }
  }
  EXPECT_GT(evaluated, 4000);
  EXPECT_GT(failed, 0) << "the failures are compared too";
  EXPECT_LT(failed, evaluated / 4);
}

// A program is used only while what it was recorded from stays the same.
TEST_F(FormulaEval, ProgramsFollowChanges) {
  int32_t areaCode;
  ASSERT_EQ(library_.Add("Area", "L * W", 0, {}, &areaCode), kDone);
  TestFormula f;
  ASSERT_EQ(FormulaCompile(f.view, "Area(a, 3) + 1", nullptr), kDone);
  ASSERT_EQ(FormulaCheckCalls(f.view, kCheckRecursive), kDone);
  double block[kFormulaEvalSlots] = {0, 2};
  ASSERT_EQ(FormulaEvaluate(f.view, block), kDone);
  ASSERT_EQ(FormulaEvaluate(f.view, block), kDone);
  EXPECT_EQ(block[0], 7);

  // The stream's bytes change in place: a constant.
  ASSERT_EQ(f.record.stream[f.record.streamLength - 3], kTokInt8);
  f.record.stream[f.record.streamLength - 2] = 5;
  ASSERT_EQ(FormulaEvaluate(f.view, block), kDone);
  EXPECT_EQ(block[0], 11);

  // The callee is edited and the change reported.
  ASSERT_EQ(FormulaCompile(FormulaViewOfRecord(&library_.Last()), "L + W", nullptr), kDone);
  FormulaLoaderChanged();
  ASSERT_EQ(FormulaEvaluate(f.view, block), kDone);
  EXPECT_EQ(block[0], 10);
  FormulaCacheEmpty();
  ASSERT_EQ(FormulaEvaluate(f.view, block), kDone);
  EXPECT_EQ(block[0], 10);

  // The callee disappears: the failure is the stream's.
  library_.Uninstall();
  EXPECT_EQ(FormulaEvaluate(f.view, block), kMsgFormulaCodeNotFound);
  EXPECT_EQ(FormulaArg(0), std::to_string(areaCode));
  library_.Install();

  // The variable count, the Smart Units flag and the units.
  TestFormula g;
  ASSERT_EQ(FormulaCompile(g.view, "UNITSELECT(a, b) * 2", nullptr), kDone);
  double values[kFormulaEvalSlots] = {0, 3, 4};
  ASSERT_EQ(FormulaEvaluate(g.view, values), kDone);
  ASSERT_EQ(FormulaEvaluate(g.view, values), kDone);
  EXPECT_EQ(values[0], 6);
  g.record.unit = TestUnit("m", true);
  ASSERT_EQ(FormulaEvaluate(g.view, values), kDone);
  EXPECT_EQ(values[0], 8);
  g.record.flags |= kFormulaSmartUnits;
  g.record.unit = TestUnit("in");
  FormulaViewSetVarUnit(g.view, 1, TestUnit("ft"));
  ASSERT_EQ(FormulaEvaluate(g.view, values), kDone);
  EXPECT_DOUBLE_EQ(values[0], 72);
  FormulaViewSetVarUnit(g.view, 1, TestUnit("in"));
  ASSERT_EQ(FormulaEvaluate(g.view, values), kDone);
  EXPECT_DOUBLE_EQ(values[0], 6);
  FormulaViewSetVarCount(g.view, 1);
  EXPECT_EQ(FormulaEvaluate(g.view, values), kMsgEvaluatorInternal);
  EXPECT_STREQ(FormulaArg(0), "643");

  // A callee pushed out of the cache by a later one is read again by every
  // evaluation, so an edit shows at once even unreported, as it does when
  // the stream is read. A1 takes slot 0, B1..B7 the others, A2 then A1's.
  for (int i = 1; i <= 7; ++i) ASSERT_EQ(library_.Add("B" + std::to_string(i), "x"), kDone);
  ASSERT_EQ(library_.Add("A2", "x * 2"), kDone);
  ASSERT_EQ(library_.Add("A1", "x * 1"), kDone);
  library_.ResolveAll();
  FormulaCacheEmpty();
  auto compiled = [](TestFormula* t, const char* source) {
    EXPECT_EQ(FormulaCompile(t->view, source, nullptr), kDone);
    EXPECT_EQ(FormulaCheckCalls(t->view, kCheckResolveAll), kDone);
  };
  TestFormula one, others, h;
  compiled(&one, "A1(1)");
  compiled(&others, "B1(1) + B2(1) + B3(1) + B4(1) + B5(1) + B6(1) + B7(1)");
  compiled(&h, "A1(1) + A2(1)");
  ASSERT_EQ(FormulaEvaluate(one.view, values), kDone);
  ASSERT_EQ(FormulaEvaluate(others.view, values), kDone);
  for (int i = 0; i < 2; ++i) {
    ASSERT_EQ(FormulaEvaluate(h.view, values), kDone);
    EXPECT_EQ(values[0], 3);
  }
  ASSERT_EQ(FormulaCompile(FormulaViewOfRecord(&library_.Last()), "x * 11", nullptr), kDone);
  ASSERT_EQ(FormulaEvaluate(h.view, values), kDone);
  EXPECT_EQ(values[0], 13);
}

// What a stream is translated into, as the program listing shows it: x<n> is
// the value the reader keeps at stack position n (variables at 1..6), c<v> a
// constant, r the step before's result.
TEST_F(FormulaEval, ProgramsAreTheStreamWithoutItsPushes) {
  ASSERT_EQ(library_.Add("Area", "L * W"), kDone);
  library_.ResolveAll();
  const struct {
    const char* text;
    const char* program;
  } kCases[] = {
      {"Length * Height - Doors * 21", "x4 = * x1 x2; x5 = * x3 c21; x4 = - x4 r; result r"},
      {"12 [in] * Width + 2 [ft]", "x2 = * c0.3048 x1; x2 = + r c0.6096; result r"},  // units folded
      {"2 * 3 + PI", "result c9.14159265"},
      {"-a ^ 2 + UNITSELECT(a, b)", "x3 = neg x1; x3 = ^ r c2; x4 = UNITSELECT x1 x2; x3 = + x3 r; result r"},
      // Constant arguments wait in their places; a variable is copied there.
      {"SUM(a, 2, 3) * a", "x2 = x1; x2 = SUM x2..4; x2 = * r x1; result r"},
      // A call inline: the callee's L is a, its W the constant 3.
      {"Area(a, 3) + 1", "x2 = * x1 c3; x2 = + r c1; result r"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    TestFormula f;
    ASSERT_EQ(FormulaCompile(f.view, c.text, nullptr), kDone);
    double block[kFormulaEvalSlots] = {0, 2, 3};
    ASSERT_EQ(FormulaCheckAndEvaluate(f.view, block), kDone);
    char listing[512];
    FormulaProgramList(f.view, listing, sizeof listing);
    EXPECT_STREQ(listing, c.program);
  }
}

TEST(FormulaBuiltins, ExactRules) {
  EXPECT_EQ(FormulaRound(2.5), 2);
  EXPECT_EQ(FormulaRound(-2.5), -3);
  EXPECT_EQ(FormulaRound(-2.4), -2);
  EXPECT_EQ(FormulaRound(0.49999999999999994), 0);
  EXPECT_EQ(FormulaDivide(0, 0), kFormulaHuge);
  EXPECT_EQ(FormulaDivide(-1, -0.0), kFormulaHuge);
  EXPECT_EQ(FormulaLog(NAN), kFormulaHuge);
  const double a[] = {NAN, 10, 20};
  EXPECT_EQ(FormulaSelect(a, 3), 10);
  const double big[] = {1e300, 10, 20};
  EXPECT_EQ(FormulaSelect(big, 3), 20);
  EXPECT_EQ(FormulaRemainder(-7, 3), -1);
  EXPECT_TRUE(std::isnan(FormulaRemainder(1, 0)));  // the math library's answer
}

}  // namespace
