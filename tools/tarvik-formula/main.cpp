// tarvik-formula: the formula companion for the people who keep formula
// libraries.
//
//   tarvik-formula compile 'TEXT'
//       the variables, the called formulas and the stored stream (hex and the
//       readable listing), or the message with the offending token
//   tarvik-formula print HEX
//       the canonical text of a stored stream given as hex bytes
//   tarvik-formula eval 'TEXT' [--var NAME=VALUE[UNIT]]... [--unit UNIT]
//                              [--smart] [--metric] [--formulas FILE]
//       the value, or the message
//   tarvik-formula export DB FILE
//       every formula of item database DB into formula text file FILE
//   tarvik-formula import DB FILE
//       the formulas of formula text file FILE into DB (a code already there
//       is replaced)
//   Both write their problems to estforms.err beside FILE, and to standard
//   error; DB is the database's path with or without its extension.
//
// FILE holds the formulas that TEXT may call, one "name = text" a line (blank
// lines and lines starting with "#" are skipped); they get the codes 1, 2, ...
// in file order.
//
// Exit status: 0 done, 1 the formula failed (compile or evaluation message;
// for export and import: a problem logged, or the database or the file could
// not be opened), 2 bad command line or unreadable input.
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "formula/formula_args.h"
#include "formula/formula_compiler.h"
#include "formula/formula_eval.h"
#include "formula/formula_listing.h"
#include "formula/formula_loader.h"
#include "formula/formula_printer.h"
#include "formula/formula_stream.h"
#include "formula/formula_view.h"
#include "formula/units.h"
#include "itemdb/db_tool_open.h"
#include "itemdb/formula_file_db.h"
#include "platform/dbengine/db_engine.h"
#include "platform/os/core_init.h"
#include "platform/os/message_ids.h"
#include "platform/os/strings.h"
#include "platform/os/text.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: tarvik-formula compile 'TEXT'\n"
               "       tarvik-formula print HEX\n"
               "       tarvik-formula eval 'TEXT' [--var NAME=VALUE[UNIT]]... [--unit UNIT]\n"
               "                              [--smart] [--metric] [--formulas FILE]\n"
               "       tarvik-formula export DB FILE\n"
               "       tarvik-formula import DB FILE\n");
  return 2;
}

int Fail(const char* what, const std::string& detail) {
  std::fprintf(stderr, "tarvik-formula: %s%s\n", what, detail.c_str());
  return 2;
}

// Windows-1252 text as UTF-8.
std::string Utf8(const char* text) {
  char out[4096];
  TextToUtf8(text, std::strlen(text), out, sizeof out);
  return out;
}

// UTF-8 text of the command line as Windows-1252; false when a character has
// no Windows-1252 form or the text is too long.
bool FromUtf8(const char* text, std::string* out) {
  char buf[4096];
  if (TextFromUtf8(text, std::strlen(text), buf, sizeof buf) != kTextOk) return false;
  *out = buf;
  return true;
}

// The message of `code` with the argument slots, as UTF-8.
std::string MessageText(Code code) {
  char text[1024];
  FormulaMessageFormat(text, sizeof text, code);
  return Utf8(text);
}

struct Formula {
  FormulaRecord record = {};
  FormulaView view = FormulaViewOfRecord(&record);
  Formula() = default;
  Formula(const Formula&) = delete;
  Formula& operator=(const Formula&) = delete;
};

// The formulas of --formulas FILE, served through the loader.
struct Library {
  std::vector<std::unique_ptr<Formula>> formulas;

  static Code FindByName(void* ctx, const char* name, int32_t* code) {
    for (auto& f : static_cast<Library*>(ctx)->formulas) {
      if (TextCompareNoCase(f->record.name, name) == 0) {
        *code = f->record.code;
        return kDone;
      }
    }
    return kNotFound;
  }
  static Code ReadByCode(void* ctx, int32_t code, FormulaRecord* out) {
    for (auto& f : static_cast<Library*>(ctx)->formulas) {
      if (f->record.code == code) {
        *out = f->record;
        return kDone;
      }
    }
    return kNotFound;
  }
};

std::string Trim(const std::string& s) {
  size_t a = s.find_first_not_of(" \t\r\n");
  size_t b = s.find_last_not_of(" \t\r\n");
  return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

// Reads FILE into the library and installs it. Returns 0, or the exit status
// after reporting the problem.
int LibraryLoad(const char* file, Library* lib) {
  FILE* in = std::fopen(file, "rb");
  if (!in) return Fail("cannot read ", std::string(file) + ": " + std::strerror(errno));
  FormulaLoader loader = {lib, &Library::FindByName, &Library::ReadByCode};
  FormulaLoaderSet(&loader);
  char line[4096];
  int number = 0;
  int status = 0;
  while (status == 0 && std::fgets(line, sizeof line, in)) {
    ++number;
    std::string text = Trim(line);
    if (text.empty() || text[0] == '#') continue;
    size_t eq = text.find('=');
    std::string name = eq == std::string::npos ? "" : Trim(text.substr(0, eq));
    std::string body;
    if (name.empty() || !FromUtf8(Trim(text.substr(eq + 1)).c_str(), &body) || !FromUtf8(name.c_str(), &name) ||
        name.size() > kFormulaMaxNameLength || body.size() > kFormulaMaxSourceLength) {
      status = Fail("bad formula line ", std::string(file) + ":" + std::to_string(number));
      break;
    }
    auto f = std::make_unique<Formula>();
    f->record.code = static_cast<int32_t>(lib->formulas.size() + 1);
    TextCopy(f->record.name, sizeof f->record.name, name.c_str());
    FormulaErrorRange range;
    if (Code c = FormulaCompile(f->view, body.c_str(), &range); c != kDone) {
      std::printf("%s:%d: %s: error %u: %s\n", file, number, Utf8(name.c_str()).c_str(), c, MessageText(c).c_str());
      status = 1;
    }
    lib->formulas.push_back(std::move(f));
  }
  std::fclose(in);
  // Calls to formulas later in the file are resolved now that all are known.
  for (auto& f : lib->formulas) (void)FormulaCheckCalls(f->view, kCheckResolveAll);
  return status;
}

// A coded unit field for a table unit: the named code in its own system's
// slot and its counterpart in the other; the selector is the unit's system
// (a unit of both systems, or none, follows `metric`). A name that is no table
// unit gives a custom unit of up to 4 characters.
bool UnitFieldOf(const std::string& name, bool metric, UnitField* out) {
  UnitField u = {};
  if (name.empty()) {
    u.selector = metric ? kUnitMetric : kUnitEnglish;
  } else if (UnitCode code = UnitCodeFromName(name.c_str()); code != kNoUnit) {
    uint8_t system = UnitCodeSystem(code);
    bool isMetric = system == kUnitMetric || (system == kUnitBoth && metric);
    UnitCode other = UnitCodeCounterpart(code);
    u.selector = isMetric ? kUnitMetric : kUnitEnglish;
    u.english = isMetric ? other : code;
    u.metric = isMetric ? code : other;
  } else {
    if (name.size() > 4 || static_cast<unsigned char>(name[0]) <= kUnitBoth) return false;
    char text[sizeof u] = {};
    std::memcpy(text, name.data(), name.size());
    std::memcpy(&u, text, sizeof u);
  }
  *out = u;
  return true;
}

std::string Hex(const uint8_t* bytes, int n) {
  std::string s;
  char b[4];
  for (int i = 0; i < n; ++i) {
    std::snprintf(b, sizeof b, i ? " %02X" : "%02X", bytes[i]);
    s += b;
  }
  return s;
}

// Compiles `text` into f; on failure prints the message with the offending
// token and returns 1.
int CompileOrReport(const char* utf8, Formula* f) {
  std::string text;
  if (!FromUtf8(utf8, &text)) return Fail("the text has characters that formulas cannot hold", "");
  if (text.size() > kFormulaMaxSourceLength) return Fail("the text is longer than 1023 characters", "");
  FormulaErrorRange range = {0, 0};
  Code c = FormulaCompile(f->view, text.c_str(), &range);
  if (c == kDone) return 0;
  std::string message = MessageText(c);
  std::printf("error %u: %s\n", c, message.c_str());
  int start = range.start < 0                               ? 0
              : range.start > static_cast<int>(text.size()) ? static_cast<int>(text.size())
                                                            : range.start;
  int end = range.end < start                           ? start
            : range.end > static_cast<int>(text.size()) ? static_cast<int>(text.size())
                                                        : range.end;
  std::printf("at %d-%d: \"%s\"\n", start, end, Utf8(text.substr(start, end - start).c_str()).c_str());
  std::printf("  %s\n  %s%s\n", Utf8(text.c_str()).c_str(), std::string(start, ' ').c_str(),
              std::string(end > start ? end - start : 1, '^').c_str());
  return 1;
}

int CommandCompile(int argc, char** argv) {
  if (argc != 1) return Usage();
  Formula f;
  if (int status = CompileOrReport(argv[0], &f)) return status;

  std::printf("variables:");
  int count = FormulaViewVarCount(f.view);
  if (count == 0) std::printf(" none");
  for (int n = 1; n <= count; ++n) {
    char name[kFormulaNameSize];
    FormulaViewVarName(f.view, n, name);
    std::printf("%s %d %s", n > 1 ? "," : "", n, Utf8(name).c_str());
  }
  std::printf("\ncalls:");
  char name[kFormulaNameSize];
  if (!FormulaViewCalledName(f.view, 1, name)) std::printf(" none");
  for (int p = 1; FormulaViewCalledName(f.view, p, name); ++p)
    std::printf("%s %d %s", p > 1 ? "," : "", p, Utf8(name).c_str());
  int length = FormulaViewStreamLength(f.view);
  std::printf("\nstream: %d bytes\n%s\n", length, Hex(FormulaViewStream(f.view), length).c_str());
  char listing[4096];
  FormulaList(f.view, listing, sizeof listing);
  std::printf("%s\n", listing);
  return 0;
}

int CommandPrint(int argc, char** argv) {
  if (argc < 1) return Usage();
  std::string digits;
  for (int i = 0; i < argc; ++i) {
    for (const char* p = argv[i]; *p; ++p) {
      if (std::isxdigit(static_cast<unsigned char>(*p))) {
        digits += *p;
      } else if (*p != ' ' && *p != ',') {
        return Fail("not a hex stream: ", argv[i]);
      }
    }
  }
  if (digits.size() % 2) return Fail("odd number of hex digits", "");
  if (digits.size() / 2 > kFormulaStreamSize) return Fail("a stream holds at most 182 bytes", "");
  Formula f;
  for (size_t i = 0; i < digits.size(); i += 2) {
    f.record.stream[i / 2] = static_cast<uint8_t>(std::strtoul(digits.substr(i, 2).c_str(), nullptr, 16));
  }
  FormulaViewSetStreamLength(f.view, static_cast<int>(digits.size() / 2));
  // The stream alone names nothing: variables print by position, callees by
  // their place in the list.
  f.record.flags = kFormulaShortNames;
  int highest = FormulaHighestVariable(f.view);
  FormulaViewSetVarCount(f.view, highest);
  char* list = f.record.called;
  for (int p = 1; p <= 30; ++p) {
    char entry[8];
    std::snprintf(entry, sizeof entry, "F%d", p);
    std::memcpy(list, entry, std::strlen(entry) + 1);
    list += std::strlen(entry) + 1;
  }
  char text[2048];
  Code c = FormulaPrint(f.view, text, sizeof text, 0);
  if (c != kDone) {
    std::printf("error %u: %s\n", c, MessageText(c).c_str());
    if (text[0]) std::printf("%s\n", Utf8(text).c_str());
    return 1;
  }
  std::printf("%s\n", Utf8(text).c_str());
  return 0;
}

struct VarArg {
  std::string name;
  double value;
  std::string unit;
};

// NAME=VALUE or NAME=VALUE[UNIT] (also NAME=VALUEUNIT).
bool ParseVar(const char* arg, VarArg* out) {
  std::string text;
  if (!FromUtf8(arg, &text)) return false;
  size_t eq = text.rfind('=');
  if (eq == std::string::npos || eq == 0) return false;
  out->name = Trim(text.substr(0, eq));
  if (out->name.size() > 2 && out->name.front() == '{' && out->name.back() == '}') {
    out->name = Trim(out->name.substr(1, out->name.size() - 2));
  }
  std::string rest = Trim(text.substr(eq + 1));
  const char* begin = rest.c_str();
  char* end = nullptr;
  errno = 0;
  out->value = std::strtod(begin, &end);
  if (end == begin || errno == ERANGE || !std::isfinite(out->value)) return false;
  std::string unit = Trim(end);
  if (!unit.empty() && unit.front() == '[') {
    if (unit.back() != ']') return false;
    unit = Trim(unit.substr(1, unit.size() - 2));
  }
  out->unit = unit;
  return !out->name.empty();
}

int CommandEval(int argc, char** argv) {
  if (argc < 1) return Usage();
  const char* source = argv[0];
  std::vector<VarArg> vars;
  std::string unit;
  bool smart = false;
  bool metric = false;
  const char* formulas = nullptr;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&](const char* option) -> const char* {
      if (i + 1 >= argc) return nullptr;
      (void)option;
      return argv[++i];
    };
    if (a == "--var") {
      const char* v = value("--var");
      VarArg var;
      if (!v || !ParseVar(v, &var)) return Fail("bad --var, expected NAME=VALUE[UNIT]: ", v ? v : "");
      vars.push_back(var);
    } else if (a == "--unit") {
      const char* v = value("--unit");
      if (!v || !FromUtf8(v, &unit)) return Fail("bad --unit", "");
    } else if (a == "--smart") {
      smart = true;
    } else if (a == "--metric") {
      metric = true;
    } else if (a == "--formulas") {
      formulas = value("--formulas");
      if (!formulas) return Usage();
    } else {
      return Usage();
    }
  }

  UnitSystemSet(metric ? kUnitMetric : kUnitEnglish);
  Library lib;
  if (formulas) {
    if (int status = LibraryLoad(formulas, &lib)) return status;
  }

  Formula f;
  TextCopy(f.record.name, sizeof f.record.name, "Formula");
  if (!UnitFieldOf(unit, metric, &f.record.unit)) return Fail("bad unit: ", unit);
  if (smart) f.record.flags |= kFormulaSmartUnits;
  if (int status = CompileOrReport(source, &f)) return status;

  double block[kFormulaEvalSlots] = {};
  for (const VarArg& v : vars) {
    int n = 0;
    if (v.name.size() == 2 && v.name[0] == '$' && v.name[1] >= '1' && v.name[1] <= '6') n = v.name[1] - '0';
    for (int i = 1; i <= FormulaViewVarCount(f.view) && n == 0; ++i) {
      char name[kFormulaNameSize];
      FormulaViewVarName(f.view, i, name);
      if (TextCompareNoCase(name, v.name.c_str()) == 0) n = i;
    }
    if (n == 0 || n > FormulaViewVarCount(f.view)) return Fail("the formula has no variable ", Utf8(v.name.c_str()));
    UnitField u;
    if (!UnitFieldOf(v.unit, metric, &u)) return Fail("bad unit: ", v.unit);
    FormulaViewSetVarUnit(f.view, n, u);
    block[n] = v.value;
  }

  Code c = FormulaCheckAndEvaluate(f.view, block);
  if (c != kDone) {
    std::printf("error %u: %s\n", c, MessageText(c).c_str());
    return 1;
  }
  char unitName[kUnitNameSize];
  UnitFieldCurrentName(f.record.unit, kUnitWhichOwn, unitName);
  std::printf("%.15g%s%s\n", block[0], unitName[0] ? " " : "", Utf8(unitName).c_str());
  return 0;
}

// DB with its extension (".dbd" or ".db") dropped.
std::string DatabaseName(const char* arg) {
  std::string name = arg;
  if (DbNameIsServer(arg)) return name;
  for (const char* ext : {".dbd", ".db"}) {
    size_t n = std::strlen(ext);
    if (name.size() > n && name.compare(name.size() - n, n, ext) == 0) {
      name.resize(name.size() - n);
      break;
    }
  }
  return name;
}

// export DB FILE and import DB FILE.
int CommandFile(bool import, int argc, char** argv) {
  if (argc != 2) return Usage();
  std::string db = DatabaseName(argv[0]);
  std::string reason;
  if (Code c = ItemDbToolOpen(db.c_str(), import, &reason); c != kDone) {
    std::fprintf(stderr, "tarvik-formula: %s: %s\n", ItemDbShownName(db.c_str()).c_str(), reason.c_str());
    return 1;
  }
  FormulaFileReport report;
  Code c = import ? FormulaFileDbRead(argv[1], &report) : FormulaFileDbWrite(argv[1], &report);
  ItemDbToolClose();
  if (report.failure) {
    std::fprintf(stderr, "tarvik-formula: %s: %s\n", argv[1], report.failure);
    return 1;
  }
  if (c != kDone) {
    std::fprintf(stderr, "tarvik-formula: %s: %s\n", ItemDbShownName(db.c_str()).c_str(), MessageText(c).c_str());
    return 1;
  }
  std::fputs(Utf8(report.log.c_str()).c_str(), stderr);
  std::printf("%d formula%s %s\n", report.formulas, report.formulas == 1 ? "" : "s", import ? "read" : "written");
  if (!report.log.empty()) {
    std::fprintf(stderr, "tarvik-formula: %s\n", import ? kFormulaFileReadErrors : kFormulaFileWriteErrors);
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  CoreInit();
  if (argc < 2) return Usage();
  try {
    std::string command = argv[1];
    if (command == "compile") return CommandCompile(argc - 2, argv + 2);
    if (command == "print") return CommandPrint(argc - 2, argv + 2);
    if (command == "eval") return CommandEval(argc - 2, argv + 2);
    if (command == "export") return CommandFile(false, argc - 2, argv + 2);
    if (command == "import") return CommandFile(true, argc - 2, argv + 2);
  } catch (const std::bad_alloc&) {
    std::fputs("tarvik-formula: out of memory\n", stderr);
    return 1;
  }
  return Usage();
}
