/*
 * Checks the formula text file reader and writer by running both against an in-memory map that
 * takes the place of the database. Fixed inputs pin down the messages with their line numbers, the
 * stored records and the exact written text. Random formulas then go from map to text and into a
 * second map, and the records are compared field by field. What is compared is the record after a
 * read, which settles the unit selectors anew, so Expected adjusts the originals before ExpectSame
 * looks at them.
 */
#include "formula/formula_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "formula/formula_printer.h"
#include "formula/units.h"
#include "formula_test_util.h"
#include "platform/os/text.h"

namespace {

// A database of formulas in memory; `failSave` refuses saving that code.
struct MemoryDb {
  // Keyed by formula code, so saving a code again replaces the record, and iteration runs in
  // ascending code order whatever order the file had.
  std::map<int32_t, FormulaRecord> formulas;
  // Zero refuses nothing in practice, because the reader rejects code 0 before it gets as far as
  // saving.
  int32_t failSave = 0;

  // Stores a copy of the record. A refused code leaves the map untouched, so a test can tell
  // refusal from success by the map alone.
  static Code Save(void* ctx, FormulaRecord* r) {
    auto* db = static_cast<MemoryDb*>(ctx);
    if (r->code == db->failSave) return 661;
    db->formulas[r->code] = *r;
    return kDone;
  }
  static Code Read(void* ctx, int32_t code, FormulaRecord* out) {
    auto* db = static_cast<MemoryDb*>(ctx);
    auto it = db->formulas.find(code);
    if (it == db->formulas.end()) return 521;
    *out = it->second;
    return kDone;
  }
  // Carries a pointer to this object, which must stay alive and in place while the result is in
  // use. The target field's type picks the static Read here over the string overload below.
  FormulaFileDb Db() { return {this, &Save, &Read}; }

  // Returns the log as the result, so an empty string means the file was read without a complaint.
  // What was saved is found in `formulas`, and its count in `saved` when that is given.
  std::string Read(const std::string& file, int* saved = nullptr) {
    std::string log;
    FormulaFileRead(file.data(), file.size(), Db(), &log, saved);
    return log;
  }
  // Writes every stored formula in ascending code order. That fixed order is what lets two outputs
  // be compared as whole strings. Without a `log` the messages are dropped.
  std::string Write(std::string* log = nullptr) {
    std::vector<int32_t> codes;
    for (auto& [code, r] : formulas) codes.push_back(code);
    std::string out, discard;
    FormulaFileWrite(codes.data(), codes.size(), Db(), &out, log ? log : &discard);
    return out;
  }
};

// "\n" as CR LF.
std::string Crlf(const std::string& s) {
  std::string out;
  // Both branches build a std::string because the conditional needs one common type for the
  // two-byte and one-byte cases.
  for (char c : s) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return out;
}

std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

std::string Printed(const FormulaRecord& r) {
  // The view is made from a non-const record, so a copy is printed and the caller's record stays
  // const.
  FormulaRecord copy = r;
  char text[2048];
  EXPECT_EQ(FormulaPrint(FormulaViewOfRecord(&copy), text, sizeof text, 0), kDone);
  return text;
}

// `message` counts from 1, so message 5 is entry 4 of the table. The line ends in CR LF, as the
// log has it.
std::string Logged(int line, int message) {
  return "Error on line " + std::to_string(line) + ", " + kFormulaFileMessages[message - 1] + "\r\n";
}

TEST(FormulaFileRead, Inputs) {
  struct Case {
    const char* name;
    std::string file;  // "\n" is written as CR LF
    std::string log;
    // In ascending order, since it is compared with the keys of a map: a file that saves 9 and
    // then 5 is listed as {5, 9}.
    std::vector<int32_t> saved;
  };
  const std::string ok = "#Formula 9 Good\n#Begin\n1\n#End\n";
  const Case cases[] = {
      {"short forms in any case", "#for 5 Slab\n#VAR Length\n#beg\nLength * 2\n#eNd\n", "", {5}},
      {"no code", "#Formula Slab\n" + ok, Logged(1, 5), {9}},
      {"zero code", "#Formula 0 Slab\n" + ok, Logged(1, 5), {9}},
      {"no name", "#Formula 5\n" + ok, Logged(1, 6), {9}},
      {"code beyond 32 bits", "#Formula 4294967297 Big\n" + ok, Logged(1, 9), {9}},
      {"mode right after a variable", "#Formula 5 A\n#Variable x\n#DigiMode Count\n" + ok, Logged(3, 12), {9}},
      {"bad mode name", "#Formula 5 A\n#EnglishUnit ft\n#DigiMode Round\n" + ok, Logged(3, 13), {9}},
      {"mode of a custom unit", "#Formula 5 A\n#Unit zork\n#DigiMode Count\n" + ok, Logged(3, 14), {9}},
      {"None suits a custom unit", "#Formula 5 A\n#Unit zork\n#DigiMode none\n#Begin\n1\n#End\n", "", {5}},
      {"text after #End", ok + "stray\n#Formula 5 A\n#Begin\n1\n#End\n", Logged(5, 4), {5, 9}},
      {"keyword outside a formula", "#Variable x\n" + ok, Logged(1, 2), {9}},
      {"variable inside the text", "#Formula 5 A\n#Begin\n#Variable x\n" + ok, Logged(3, 2), {9}},
      {"#End without #Begin", "#Formula 5 A\n#End\n" + ok, Logged(2, 3), {9}},
      {"variable without name", "#Formula 5 A\n#Variable\n" + ok, Logged(2, 7), {9}},
      {"unit line without name", "#Formula 5 A\n#EnglishUnit\n" + ok, Logged(2, 8), {9}},
      {"formula left open", "#Formula 5 A\n#Begin\n" + ok, Logged(3, 1), {9}},
      {"open at the end of the file", ok + "#Formula 5 A\n#Begin\n1\n", Logged(7, 1), {9}},
      {"comment never closed", ok + "/* notes\nmore\n", Logged(6, 11), {9}},
      {"comments", "// lib\n/* a\n#Formula 1 Hidden away\n*/\n" + ok + "  // after\n", "", {9}},
      {"blank lines and tabs", "\n\t#Formula\t5\tTabbed  \n\n   \n#Begin\n 2\n#End\n", "", {5}},
      {"compile error",
       "#Formula 5 A\n#Begin\n1 +\n#End\n" + ok,
       "Error on line 4, ",
       {9}},  // the compiler's message follows
      {"seventh variable",
       "#Formula 5 A\n#Var a\n#Var b\n#Var c\n#Var d\n#Var e\n#Var f\n#Var g\n" + ok,
       Logged(8, 1),
       {9}},
      {"line too long", "#Formula 5 A\n#Begin\n" + std::string(256, 'x') + "\n#End\n" + ok, Logged(3, 10), {9}},
      {"text too long",
       "#Formula 5 A\n#Begin\n" + Repeat(std::string(255, 'x') + "\n", 4) + "xxxx\n#End\n" + ok,
       Logged(7, 10),
       {9}},
      {"last line without CR LF", "#Formula 5 A\n#Begin\n1\n#End", "", {5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryDb db;
    // Starts at a value no count can have, so a reader that leaves it unset fails the check even
    // when nothing is saved.
    int saved = -1;
    std::string log = db.Read(Crlf(c.file), &saved);
    if (std::string(c.name) == "compile error")
      EXPECT_EQ(log.rfind(c.log, 0), 0u) << log;
    else
      EXPECT_EQ(log, c.log);
    std::vector<int32_t> codes;
    for (auto& [code, r] : db.formulas) codes.push_back(code);
    EXPECT_EQ(codes, c.saved);
    EXPECT_EQ(saved, static_cast<int>(c.saved.size()));
  }
}

TEST(FormulaFileRead, FormulaContent) {
  MemoryDb db;
  ASSERT_EQ(db.Read(Crlf("#Formula  12 Wall Area\n#Hidden\n#Smart\n#MetricUnit m2\n#EnglishUnit sqft\n\n"
                         "#Variable Length\n#Uni ft\n#Variable Height\n#MetricUnit m\n#Var Spare\n#Begin\n"
                         "Len\ngth *\n  Height\n#End\n")),
            "");
  // Refers to the element inside the map, so the checks through `r` must come before the second
  // read, which overwrites that element.
  const FormulaRecord& r = db.formulas.at(12);
  EXPECT_STREQ(r.name, "Wall Area");
  EXPECT_EQ(r.flags, kFormulaHidden | kFormulaSmartUnits);
  // Text lines join without a separator, their leading blanks kept.
  EXPECT_EQ(Printed(r), "Length * Height");
  // The declared but unused third variable stays.
  EXPECT_EQ(r.nVars, 3);
  EXPECT_STREQ(r.vars[2].name, "Spare");
  // The first English or Metric variable line decides every selector.
  EXPECT_EQ(r.unit.selector, kUnitMetric);
  // Length has the plain unit line "#Uni ft", which does not decide although it comes first.
  // Height's #MetricUnit does, and Length becomes metric with it.
  EXPECT_EQ(r.vars[0].unit.selector, kUnitMetric);
  EXPECT_STREQ(UnitCodeName(r.vars[1].unit.metric), "m");
  EXPECT_STREQ(UnitCodeName(r.unit.english), "sqft");
  // The same code again replaces the formula.
  ASSERT_EQ(db.Read(Crlf("#Formula 12 Other\n#Begin\n2\n#End\n")), "");
  EXPECT_STREQ(db.formulas.at(12).name, "Other");
}

TEST(FormulaFileRead, SaveFailureIsLoggedAndReadingGoesOn) {
  MemoryDb db;
  db.failSave = 5;
  std::string log = db.Read(Crlf("#Formula 5 Refused\n#Begin\n1\n#End\n#Formula 6 Kept\n#Begin\n1\n#End\n"));
  EXPECT_EQ(log.rfind("Error on line 4, ", 0), 0u);
  EXPECT_NE(log.find("Refused"), std::string::npos) << log;
  EXPECT_EQ(db.formulas.count(6), 1u);
}

TEST(FormulaFileWrite, Lines) {
  MemoryDb db;
  ASSERT_EQ(
      db.Read(Crlf("#Formula 12 Wall Area\n#Hidden\n#Smart\n#ShortNames\n#MetricUnit m2\n#EnglishUnit sqft\n"
                   "#DigiMode Length\n#Variable Length\n#MetricUnit m\n#EnglishUnit ft\n#Variable Note\n#Unit zork\n"
                   "#Variable Count\n#Unit\n#DigiMode Count\n#Begin\nLength * Note + Count\n#End\n")),
      "");
  // The Metric line stays ahead of the English one because their order carries the selector:
  // swapped, the file would read back as English. The bare #Unit under Count is needed too, since
  // a #DigiMode directly after #Variable is refused.
  EXPECT_EQ(db.Write(), Crlf("#Formula  12 Wall Area\n"
                             "#Hidden\n"
                             "#Smart\n"
                             "#ShortNames\n"
                             "#MetricUnit   m2\n"
                             "#EnglishUnit  sqft\n"
                             "#DigiMode     Length\n"
                             "\n#Variable     Length\n"
                             "#MetricUnit   m\n"
                             "#EnglishUnit  ft\n"
                             "\n#Variable     Note\n"
                             "#Unit         zork\n"
                             "\n#Variable     Count\n"
                             "#Unit\n"
                             "#DigiMode     Count\n"
                             "\n#Begin\n"
                             "$1 * $2 + $3\n"
                             "#End\n\n\n"));
}

TEST(FormulaFileWrite, ProblemsAreLoggedWithTheirLine) {
  MemoryDb db;
  FormulaRecord empty;
  // All bytes zero means no variables and a stream length of 0, so there is no text to print
  // between #Begin and #End.
  std::memset(&empty, 0, sizeof empty);
  empty.code = 3;
  std::strcpy(empty.name, "Empty");
  db.formulas[3] = empty;
  // Code 77 is not in the map, so reading it fails. The writer has to log that and still keep the
  // block of formula 3.
  std::vector<int32_t> codes = {3, 77};
  std::string out, log;
  FormulaFileWrite(codes.data(), codes.size(), db.Db(), &out, &log);
  EXPECT_EQ(out, Crlf("#Formula  3 Empty\n\n#Begin\n#End\n\n\n"));
  // The empty stream on line 4; the missing formula where its block would start.
  EXPECT_EQ(log.rfind("Error on line 4, ", 0), 0u) << log;
  EXPECT_NE(log.find("Error on line 7, "), std::string::npos) << log;
}

// ---- Round trip
// ------------------------------------------------------------------------------------------------------

// Random formulas as an estimator's database holds them: names with braces,
// "$", "//", blanks and Windows-1252 letters; every flag; English, Metric,
// both-system and custom units with their modes; unused trailing variables.
struct Generator {
  std::mt19937 rng;
  explicit Generator(unsigned seed) : rng(seed) {}
  // Gives 0 to n - 1. `n` must be at least 1, as a modulo by zero is undefined.
  int Pick(int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); }

  // Joins one to three pieces with blanks and ends with `salt`, for example "Wall {x}2". The
  // differing last digit keeps the variable names of one formula apart.
  std::string Name(int salt) {
    static const char* const kPieces[] = {"Wall", "{x}", "a}b", "$1", "//",   "/*",  "Höhe", "Länge",
                                          "Ø",    "end", "And", "PI", "#For", "'q'", "1st",  "_"};
    std::string s;
    int n = 1 + Pick(3);
    for (int i = 0; i < n; ++i) {
      if (i) s += ' ';
      std::string piece = kPieces[Pick(16)];
      char cp[64];
      size_t w = 0;
      // Converting before the final cut leaves one byte per letter, so shortening the name cannot
      // split a letter in two.
      TextFromUtf8(piece.c_str(), piece.size(), cp, sizeof cp, &w);
      s.append(cp, w);
    }
    s += std::to_string(salt);
    return s.substr(0, kFormulaMaxNameLength);
  }

  // Draws one of four kinds with equal chance: none, a mode at most, a custom unit, or a table
  // unit with the selector set to `system`.
  UnitField Unit(int system) {
    static const char* const kTable[] = {"ft", "m", "sqft", "m2", "each", "hour", "lb", "kilo"};
    UnitField u{};
    switch (Pick(4)) {
      case 0:
        return u;  // no unit
      case 1:
        if (Pick(2)) u.flags = static_cast<uint8_t>(1 + Pick(4));  // a mode without a unit
        return u;
      case 2:
        UnitFieldSetFromName(&u, kUnitHowOwn, Pick(2) ? "zork" : "bd");
        return u;
      default:
        UnitFieldSetFromName(&u, system, kTable[Pick(8)]);
        UnitFieldSetSelector(&u, system);
        // Replaces the mode bits alone and keeps the other flags that setting the name may have
        // left.
        if (Pick(3) == 0) u.flags = static_cast<uint8_t>((u.flags & ~kUnitDigiModeMask) | Pick(kDigiModeCount));
        return u;
    }
  }

  FormulaRecord Formula(int32_t code) {
    TestFormula f(Name(code).c_str());
    f.record.code = code;
    // One system is drawn for the whole formula, because a file can give back just one selector
    // for all its coded units.
    int system = Pick(2);
    f.record.unit = Unit(system);
    // From none up to the full number of variables. The text below picks among them at random, so
    // some may stay unused and must still survive the trip.
    int declared = Pick(kFormulaVariables + 1);
    for (int n = 1; n <= declared; ++n) {
      FormulaViewSetVarName(f.view, n, Name(n).c_str());
      FormulaViewSetVarUnit(f.view, n, Unit(system));
    }
    FormulaViewSetVarCount(f.view, declared);
    static const char* const kOps[] = {" + ", " * ", " - ", " / ", " && ", " <= ", " || "};
    std::string text = std::to_string(Pick(1000)) + (Pick(2) ? ".25" : "");
    // The bound is drawn again on each pass. The first pass always runs, and i = 6 always ends the
    // loop, so there are one to six operators, with short texts more likely.
    for (int i = 0; i < 1 + Pick(6); ++i) {
      text += kOps[Pick(7)];
      int used = declared ? 1 + Pick(declared) : 0;
      if (used && Pick(3))
        text += "$" + std::to_string(used);
      else if (Pick(2))
        text += "-PI";
      else
        text += "ROUND(" + std::to_string(Pick(50)) + " [ft], 2)";
    }
    if (Pick(4) == 0) {
      std::string callee;
      // A closing brace inside a braced name is doubled, or it would end the name early: a}b99 is
      // written as {a}}b99}(1).
      for (char c : Name(99)) callee += c == '}' ? std::string("}}") : std::string(1, c);
      text += " + {" + callee + "}(1)";
    }
    EXPECT_EQ(FormulaCompile(f.view, text.c_str(), nullptr), kDone) << text << " / " << f.Vars();
    uint32_t flags = 0;
    if (Pick(2)) flags |= kFormulaHidden;
    if (Pick(2)) flags |= kFormulaSmartUnits;
    if (Pick(2)) flags |= kFormulaShortNames;
    f.record.flags = flags;
    return f.record;
  }
};

// What a read gives back: every coded unit takes the system of the first
// variable unit written as English and Metric lines, or 2 without one.
FormulaRecord Expected(FormulaRecord r) {
  // Leaves out custom units and fields with a mode but no unit. Neither is written as English and
  // Metric lines, so their selector is not touched.
  auto coded = [](const UnitField& u) { return !UnitFieldIsCustom(u) && (u.english != 0 || u.metric != 0); };
  int system = kUnitBoth;
  // Stops at the first variable whose coded unit names a system. The formula's own unit has no
  // say: if it is metric and the variables have no coded unit, its selector comes back as
  // kUnitBoth.
  for (int n = 0; n < r.nVars && system == kUnitBoth; ++n)
    if (coded(r.vars[n].unit)) system = r.vars[n].unit.selector;
  if (coded(r.unit)) UnitFieldSetSelector(&r.unit, system);
  for (int n = 0; n < r.nVars; ++n)
    if (coded(r.vars[n].unit)) UnitFieldSetSelector(&r.vars[n].unit, system);
  return r;
}

void ExpectSame(const FormulaRecord& a, const FormulaRecord& b) {
  EXPECT_EQ(a.code, b.code);
  EXPECT_EQ(a.flags, b.flags);
  EXPECT_STREQ(a.name, b.name);
  EXPECT_EQ(std::memcmp(&a.unit, &b.unit, sizeof a.unit), 0) << a.name;
  EXPECT_EQ(a.nVars, b.nVars) << a.name;
  // Compares whole arrays, so unused variable slots and the stream bytes beyond its length must
  // match as well. A read that left old data there would fail.
  EXPECT_EQ(std::memcmp(a.vars, b.vars, sizeof a.vars), 0) << a.name;
  EXPECT_EQ(std::memcmp(a.called, b.called, sizeof a.called), 0) << a.name;
  EXPECT_EQ(a.streamLength, b.streamLength) << a.name;
  EXPECT_EQ(std::memcmp(a.stream, b.stream, sizeof a.stream), 0) << a.name << ": " << Printed(a);
}

TEST(FormulaFileRoundTrip, RandomFormulasComeBackAsTheyWere) {
  for (unsigned seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE(seed);
    Generator g(seed);
    MemoryDb original;
    for (int i = 0; i < 25; ++i) {
      // Codes start at 1, since 0 is refused on reading. A code drawn twice replaces the earlier
      // formula, which is why the sizes of the maps are compared below and not the number 25.
      int32_t code = 1 + g.Pick(1 << 30);
      original.formulas[code] = g.Formula(code);
    }
    std::string log;
    std::string file = original.Write(&log);
    ASSERT_EQ(log, "");
    MemoryDb back;
    ASSERT_EQ(back.Read(file), "") << file;
    // Must hold before the loop, where `at` throws for a code that did not come back.
    ASSERT_EQ(back.formulas.size(), original.formulas.size());
    for (auto& [code, r] : original.formulas) ExpectSame(back.formulas.at(code), Expected(r));
    // A second write and read changes nothing, byte for byte.
    std::string again = back.Write();
    // The comparison starts from the second file, not the first, because the first read may change
    // selectors and with them the lines written.
    MemoryDb third;
    ASSERT_EQ(third.Read(again), "");
    EXPECT_EQ(third.Write(), again);
  }
}

}  // namespace
