#include "formula/formula_file.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "formula/formula_args.h"
#include "formula/formula_compiler.h"
#include "formula/formula_lexer.h"
#include "formula/formula_printer.h"
#include "formula/formula_view.h"
#include "formula/units.h"
#include "platform/os/strings.h"
#include "platform/os/text.h"

const char* const kFormulaFileMessages[kFormulaFileMessageCount] = {
    "Incomplete formula definition",
    "Missing '#Formula'",
    "Missing '#Begin'",
    "Formula text without '#Begin' (?)",
    "Missing or zero formula code",
    "Missing formula name",
    "Missing variable name",
    "Missing unit name",
    "Bad formula code",
    "Formula text too long",
    "No Close-Comment at End-Of-File",
    "Could not set Unit Digitizer Mode - No preceding '#Unit' statement",
    "Could not set Unit Digitizer Mode - Bad mode name",
    "Could not set Unit Digitizer Mode - Unit is a not defined unit",
};

namespace {

enum Keyword {
  kKwNone,
  kKwFormula,
  kKwVariable,
  kKwUnit,
  kKwEnglishUnit,
  kKwMetricUnit,
  kKwDigiMode,
  kKwSmart,
  kKwHidden,
  kKwShortNames,
  kKwBegin,
  kKwEnd,
  kKwComment,       // "//"
  kKwCommentOpen,   // "/*"
  kKwCommentClose,  // "*/"
};

// The keywords with the padded texts the writer puts before an argument.
// The reader takes each in full or as its first four characters.
struct KeywordText {
  Keyword keyword;
  const char* word;
  const char* padded;
};
constexpr KeywordText kKeywords[] = {
    {kKwFormula, "#Formula", "#Formula "},
    {kKwVariable, "#Variable", "#Variable    "},
    {kKwUnit, "#Unit", "#Unit        "},
    {kKwEnglishUnit, "#EnglishUnit", "#EnglishUnit "},
    {kKwMetricUnit, "#MetricUnit", "#MetricUnit  "},
    {kKwDigiMode, "#DigiMode", "#DigiMode    "},
    {kKwSmart, "#Smart", "#Smart"},
    {kKwHidden, "#Hidden", "#Hidden"},
    {kKwShortNames, "#ShortNames", "#ShortNames"},
    {kKwBegin, "#Begin", "#Begin"},
    {kKwEnd, "#End", "#End"},
};

const char* Padded(Keyword k) {
  for (const KeywordText& t : kKeywords)
    if (t.keyword == k) return t.padded;
  return "";
}

// Blanks between words; a CR inside a line counts as one, as it does
// inside formula names.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r'; }

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (TextUpperChar(a[i]) != TextUpperChar(b[i])) return false;
  return true;
}

Keyword KeywordOf(std::string_view word) {
  if (word.substr(0, 2) == "//") return kKwComment;
  if (word.substr(0, 2) == "/*") return kKwCommentOpen;
  if (word.substr(0, 2) == "*/") return kKwCommentClose;
  if (word.empty() || word[0] != '#') return kKwNone;
  for (const KeywordText& t : kKeywords) {
    std::string_view full = t.word;
    if (EqualNoCase(word, full) || EqualNoCase(word, full.substr(0, 4))) return t.keyword;
  }
  return kKwNone;
}

// Trailing blanks and control characters of a line.
std::string_view TrimEnd(std::string_view s) {
  while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ') s.remove_suffix(1);
  return s;
}

// The characters a reader collects from printed text: all but the line ends.
size_t JoinedLength(const char* printed) {
  size_t n = 0;
  for (const char* c = printed; *c; ++c)
    if (*c != '\r' && *c != '\n') ++n;
  return n;
}

// Drops the blanks and control characters that cutting a text to its field
// left at its end: the writer's line would lose them.
void CutEnd(char* text) {
  size_t n = std::strlen(text);
  while (n > 0 && static_cast<unsigned char>(text[n - 1]) <= ' ') text[--n] = '\0';
}

// The reader's state over one file.
struct Reader {
  const FormulaFileDb& db;
  std::string* log;
  int saved = 0;
  int line = 0;

  bool inComment = false;
  bool skipping = false;  // after an error, until the next "#Formula"
  bool open = false;      // a formula is being read
  bool inText = false;    // after its "#Begin"
  FormulaRecord record{};
  int varLines = 0;
  UnitField* object = nullptr;  // the unit of the current object
  bool objectHasUnit = false;
  // Per variable the kind of its first English or Metric unit line
  // (kUnitBoth: none); the first variable with a table unit and such a line
  // decides the file's unit system.
  uint8_t varSystem[kFormulaVariables];
  std::string text;

  void Log(int at, const char* message) { FormulaFileLog(log, at, message); }

  // A line raised reader message `n`: logged; the open formula is dropped and
  // lines are skipped up to the next "#Formula".
  void Fail(int n) {
    Log(line, kFormulaFileMessages[n - 1]);
    open = false;
    inText = false;
    skipping = true;
  }

  void Line(std::string_view raw) {
    ++line;
    bool tooLong = TrimEnd(raw).size() > kFormulaFileMaxLine;
    std::string_view s = TrimEnd(raw);
    if (s.empty()) return;
    size_t a = 0;
    while (a < s.size() && IsSpace(s[a])) ++a;
    size_t b = a;
    while (b < s.size() && !IsSpace(s[b])) ++b;
    Keyword k = KeywordOf(s.substr(a, b - a));
    while (b < s.size() && IsSpace(s[b])) ++b;
    std::string_view arg = s.substr(b);

    if (inComment) {
      if (k == kKwCommentClose) inComment = false;
      return;
    }
    if (k == kKwCommentOpen) {
      inComment = true;
      return;
    }
    if (skipping) {
      if (k != kKwFormula) return;
      skipping = false;
    }
    if (tooLong) return Fail(10);
    switch (k) {
      case kKwNone:
        if (!inText) return Fail(4);
        if (text.size() + s.size() > kFormulaMaxSourceLength) return Fail(10);
        text.append(s);
        return;
      case kKwComment:
      case kKwCommentClose:
        return;
      case kKwFormula:
        return Start(arg);
      case kKwVariable:
        return Variable(arg);
      case kKwUnit:
      case kKwEnglishUnit:
      case kKwMetricUnit:
        return Unit(k, arg);
      case kKwDigiMode:
        return Mode(arg);
      case kKwSmart:
      case kKwHidden:
      case kKwShortNames:
        if (!Header()) return Fail(2);
        record.flags |= k == kKwSmart ? kFormulaSmartUnits : k == kKwHidden ? kFormulaHidden : kFormulaShortNames;
        return;
      case kKwBegin:
        if (!Header()) return Fail(2);
        inText = true;
        return;
      case kKwEnd:
        if (!open || !inText) return Fail(3);
        return Finish();
      case kKwCommentOpen:
        return;
    }
  }

  bool Header() const { return open && !inText; }

  // "#Formula" code name: a formula met while another is open drops that one
  // (message 1) and starts afresh.
  void Start(std::string_view arg) {
    if (open) {
      Log(line, kFormulaFileMessages[0]);
      open = false;
      inText = false;
    }
    if (arg.empty() || !FormulaIsDigit(static_cast<unsigned char>(arg[0]))) return Fail(5);
    size_t i = 0;
    uint64_t code = 0;
    while (i < arg.size() && FormulaIsDigit(static_cast<unsigned char>(arg[i]))) {
      code = code * 10 + static_cast<unsigned>(arg[i] - '0');
      if (code > INT32_MAX) return Fail(9);
      ++i;
    }
    if (code == 0) return Fail(5);
    while (i < arg.size() && IsSpace(arg[i])) ++i;
    if (i == arg.size()) return Fail(6);
    char name[kFormulaNameSize];
    TextCopyN(name, sizeof name, arg.data() + i, arg.size() - i);
    if (CutEnd(name); !name[0]) return Fail(6);
    std::memset(&record, 0, sizeof record);
    record.code = static_cast<int32_t>(code);
    TextCopy(record.name, sizeof record.name, name);
    open = true;
    inText = false;
    varLines = 0;
    object = &record.unit;
    objectHasUnit = false;
    std::memset(varSystem, kUnitBoth, sizeof varSystem);
    text.clear();
  }

  void Variable(std::string_view arg) {
    if (!Header()) return Fail(2);
    if (arg.empty()) return Fail(7);
    if (varLines == kFormulaVariables) return Fail(1);
    char name[kFormulaNameSize];
    TextCopyN(name, sizeof name, arg.data(), arg.size());
    if (CutEnd(name); !name[0]) return Fail(7);
    FormulaVariable& v = record.vars[varLines++];
    TextCopy(v.name, sizeof v.name, name);
    object = &v.unit;
    objectHasUnit = false;
  }

  // A unit line sets the current object's unit in the unit's own system
  // ("#Unit"), or in the English or Metric slot; an empty "#Unit" is no unit.
  void Unit(Keyword k, std::string_view arg) {
    if (!Header()) return Fail(2);
    if (arg.empty() && k != kKwUnit) return Fail(8);
    char name[kFormulaFileMaxLine + 1];
    TextCopyN(name, sizeof name, arg.data(), arg.size());
    // A custom unit keeps four characters; cut here, so that what the cut
    // leaves at its end goes too.
    if (UnitCodeFromName(name) == kNoUnit && std::strlen(name) > 4) {
      name[4] = '\0';
      CutEnd(name);
    }
    int how = k == kKwUnit ? kUnitHowOwn : k == kKwEnglishUnit ? kUnitHowEnglish : kUnitHowMetric;
    UnitFieldSetFromName(object, how, name);
    if (!UnitFieldIsCustom(*object))
      object->flags = static_cast<uint8_t>((object->flags & ~kUnitDigiModeMask) | UnitCodeDigiMode(object->english));
    objectHasUnit = true;
    if (object != &record.unit && k != kKwUnit && varSystem[varLines - 1] == kUnitBoth)
      varSystem[varLines - 1] = k == kKwEnglishUnit ? kUnitEnglish : kUnitMetric;
  }

  void Mode(std::string_view arg) {
    if (!Header()) return Fail(2);
    if (!objectHasUnit) return Fail(12);
    char name[kFormulaFileMaxLine + 1];
    TextCopyN(name, sizeof name, arg.data(), arg.size());
    int mode = -1;
    for (int m = 0; m < kDigiModeCount; ++m)
      if (TextCompareNoCase(name, DigiModeName(m)) == 0) mode = m;
    if (mode < 0) return Fail(13);
    if (UnitFieldIsCustom(*object)) {
      if (mode != kDigiNone) return Fail(14);
      return;
    }
    UnitFieldSetDigiMode(object, name);
  }

  // "#End": compiles the text and saves the formula. Units that name a table
  // unit take the file's unit system as their selector (2 while undecided); a
  // field of no unit stays as it was read.
  void Finish() {
    open = false;
    inText = false;
    FormulaView v = FormulaViewOfRecord(&record);
    FormulaViewSetVarCount(v, varLines);
    if (Code c = FormulaCompile(v, text.c_str(), nullptr); c != kDone) {
      char message[512];
      FormulaMessageFormat(message, sizeof message, c);
      Log(line, message);
      skipping = true;
      return;
    }
    auto coded = [](const UnitField& u) { return !UnitFieldIsCustom(u) && (u.english != 0 || u.metric != 0); };
    int fileSystem = kUnitBoth;
    for (int n = 0; n < varLines && fileSystem == kUnitBoth; ++n)
      if (coded(record.vars[n].unit)) fileSystem = varSystem[n];
    auto select = [&](UnitField* u) {
      if (coded(*u)) UnitFieldSetSelector(u, fileSystem);
    };
    select(&record.unit);
    for (int n = 0; n < kFormulaVariables; ++n) select(&record.vars[n].unit);
    if (Code c = db.save(db.ctx, &record); c != kDone) {
      char name[kFormulaNameSize];
      TextCopy(name, sizeof name, record.name);
      char message[512];
      MessageFormat(message, sizeof message, c, name);
      Log(line, message);
      skipping = true;
      return;
    }
    ++saved;
  }

  void End() {
    if (!skipping && open) Log(line, kFormulaFileMessages[0]);
    if (inComment) Log(line, kFormulaFileMessages[10]);
  }
};

// The writer's output with its line counter.
struct Writer {
  std::string* out;
  int line = 1;  // the line being written

  void Put(std::string_view s) {
    out->append(s);
    for (char c : s)
      if (c == '\n') ++line;
  }
  void Keyword(Keyword k) {
    Put(Padded(k));
    Put("\r\n");
  }
  void Argument(enum Keyword k, std::string_view arg) {
    Put(Padded(k));
    Put(" ");
    Put(arg);
    Put("\r\n");
  }

  // A field that follows the program-wide system (selector 2) and is what
  // "#Unit" with one of its names gives: that name into `name`. Written so,
  // it reads back with the file's system still undecided.
  static bool OwnName(const UnitField& u, char (&name)[kUnitNameSize]) {
    if (u.selector != kUnitBoth) return false;
    for (int which : {kUnitWhichEnglish, kUnitWhichMetric}) {
      UnitFieldCurrentName(u, which, name);
      UnitField t{};
      if (name[0] && UnitFieldSetFromName(&t, kUnitHowOwn, name) && t.english == u.english && t.metric == u.metric)
        return true;
    }
    return false;
  }

  // The unit lines of a field: nothing for no unit with the default mode;
  // "#Unit" with the text of a custom unit, or alone for a mode without a
  // unit; "#Unit" and a name for a field that follows the program-wide
  // system where the name gives it; else both slots, Metric first when
  // `metricFirst`; then the mode
  // when it is not the unit's default.
  void Unit(const UnitField& u, bool metricFirst, bool deciding) {
    bool custom = UnitFieldIsCustom(u);
    bool coded = !custom && (u.english != 0 || u.metric != 0);
    bool defaultMode = UnitFieldDigiModeIsDefault(u);
    char name[kUnitNameSize];
    if (custom) {
      UnitFieldCurrentName(u, kUnitWhichOwn, name);
      Argument(kKwUnit, name);
    } else if (coded && OwnName(u, name)) {
      Argument(kKwUnit, name);
    } else if (coded) {
      // The other order where only it gives the codes back, unless these
      // lines decide the file's unit system.
      if (!deciding && !FormulaFileUnitReadsBack(u, metricFirst) && FormulaFileUnitReadsBack(u, !metricFirst))
        metricFirst = !metricFirst;
      for (int i = 0; i < 2; ++i) {
        bool metric = (i == 0) == metricFirst;
        UnitFieldCurrentName(u, metric ? kUnitWhichMetric : kUnitWhichEnglish, name);
        if (name[0]) Argument(metric ? kKwMetricUnit : kKwEnglishUnit, name);
      }
    } else if (!defaultMode) {
      Put("#Unit\r\n");
    }
    if (!defaultMode) {
      UnitField copy = u;
      Argument(kKwDigiMode, UnitFieldDigiModeName(&copy));
    }
  }

  // The printed expression with each line's trailing blanks moved to the
  // start of the next line, where the reader keeps them.
  void Text(std::string_view printed) {
    std::string carry;
    while (!printed.empty()) {
      size_t eol = printed.find("\r\n");
      std::string full = carry;
      full.append(printed.substr(0, eol));
      std::string_view kept = TrimEnd(full);
      Put(kept);
      Put("\r\n");
      carry = full.substr(kept.size());
      if (eol == std::string_view::npos) break;
      printed.remove_prefix(eol + 2);
    }
  }

  void Block(FormulaRecord* r, std::string* log) {
    FormulaView v = FormulaViewOfRecord(r);
    char name[kFormulaNameSize];
    FormulaViewName(v, name, sizeof name);
    char head[kFormulaNameSize + 40];
    std::snprintf(head, sizeof head, "%s %ld %s\r\n", Padded(kKwFormula), static_cast<long>(r->code), name);
    Put(head);
    uint32_t flags = r->flags;
    if (flags & kFormulaHidden) Keyword(kKwHidden);
    if (flags & kFormulaSmartUnits) Keyword(kKwSmart);
    if (flags & kFormulaShortNames) Keyword(kKwShortNames);
    UnitField unit = FormulaViewUnit(v);
    bool formulaCoded = !UnitFieldIsCustom(unit) && (unit.english != 0 || unit.metric != 0);
    Unit(unit, UnitFieldIsMetric(unit) == 1, false);
    bool decided = false;
    int n = FormulaViewVarCount(v);
    for (int i = 1; i <= n; ++i) {
      char varName[kFormulaNameSize];
      FormulaViewVarName(v, i, varName);
      Put("\r\n");
      Argument(kKwVariable, varName);
      UnitField vu = FormulaViewVarUnit(v, i);
      bool coded = !UnitFieldIsCustom(vu) && (vu.english != 0 || vu.metric != 0);
      char own[kUnitNameSize];
      bool deciding = coded && !decided && !OwnName(vu, own);
      decided = decided || deciding;
      Unit(vu, UnitFieldIsMetric(formulaCoded ? unit : vu) == 1, deciding);
    }
    Put("\r\n");
    Keyword(kKwBegin);
    static char printed[8192];
    size_t length = 0;
    Code c = FormulaPrint(v, printed, sizeof printed, 80, &length);
    if (c != kDone) {
      char message[512];
      FormulaMessageFormat(message, sizeof message, c);
      FormulaFileLog(log, line, message);
    } else if (JoinedLength(printed) > kFormulaMaxSourceLength) {
      // The reader would refuse it.
      FormulaFileLog(log, line, kFormulaFileMessages[9]);
    } else {
      Text(std::string_view(printed, length));
    }
    Put(Padded(kKwEnd));
    Put("\r\n\r\n\r\n");
  }
};

}  // namespace

bool FormulaFileUnitReadsBack(const UnitField& u, bool metricFirst) {
  UnitField t{};
  for (int i = 0; i < 2; ++i) {
    bool metric = (i == 0) == metricFirst;
    char name[kUnitNameSize];
    UnitFieldCurrentName(u, metric ? kUnitWhichMetric : kUnitWhichEnglish, name);
    if (name[0]) UnitFieldSetFromName(&t, metric ? kUnitHowMetric : kUnitHowEnglish, name);
  }
  return t.english == u.english && t.metric == u.metric;
}

void FormulaFileLog(std::string* log, int line, const char* text) {
  char buf[600];
  std::snprintf(buf, sizeof buf, "Error on line %d, %s\r\n", line, text);
  log->append(buf);
}

void FormulaFileRead(const char* bytes, size_t size, const FormulaFileDb& db, std::string* log, int* saved) {
  Reader reader{db, log};
  std::string_view all(bytes, size);
  while (!all.empty()) {
    size_t eol = all.find('\n');
    std::string_view raw = all.substr(0, eol);
    // A NUL ends what the line says.
    if (size_t nul = raw.find('\0'); nul != std::string_view::npos) raw = raw.substr(0, nul);
    reader.Line(raw);
    if (eol == std::string_view::npos) break;
    all.remove_prefix(eol + 1);
  }
  reader.End();
  if (saved) *saved = reader.saved;
}

void FormulaFileWrite(const int32_t* codes, size_t count, const FormulaFileDb& db, std::string* out, std::string* log) {
  Writer w{out};
  for (size_t i = 0; i < count; ++i) {
    FormulaRecord r;
    std::memset(&r, 0, sizeof r);
    if (Code c = db.read(db.ctx, codes[i], &r); c != kDone) {
      char message[512];
      MessageFormat(message, sizeof message, c, static_cast<long>(codes[i]));
      FormulaFileLog(log, w.line, message);
      continue;
    }
    w.Block(&r, log);
  }
}
