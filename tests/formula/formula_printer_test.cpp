/*
 * Turns compiled token streams back into source text and checks both the text and the result code.
 * Where the formula is valid, the printed text is often compiled again and must give the same
 * stream, so printing loses nothing. Other tests write damaged streams straight into the record,
 * limit the line width or the buffer, or install a small loader to look up formula names.
 */
#include "formula/formula_printer.h"

#include <gtest/gtest.h>

#include <string>

#include "formula/formula_loader.h"
#include "formula_test_util.h"
#include "platform/os/message_ids.h"

namespace {

// Returns the text even when printing fails, so a test can check what was written before the
// error. The code is handed out only if asked for.
std::string Print(const TestFormula& f, int width = 0, Code* result = nullptr) {
  char text[2048];
  Code c = FormulaPrint(f.view, text, sizeof text, width);
  if (result) *result = c;
  return text;
}

// Compiling `text` into a copy of `f` gives f's stream.
void ExpectCompilesBack(const TestFormula& f, const std::string& text) {
  // Starting from a copy keeps the variable names and their order, so a text such as "$1 * $2"
  // refers to the same variables again.
  TestFormula again(f);
  // A failed assertion here leaves only this helper; the calling test carries on.
  ASSERT_EQ(FormulaCompile(again.view, text.c_str(), nullptr), kDone) << text;
  EXPECT_EQ(again.Listing(), f.Listing()) << text;
}

TEST(FormulaPrint, Table) {
  auto rows = ReadTable("print.txt", " => ");
  // Without this, a table that could not be read would give no rows and the test would pass
  // without checking anything.
  ASSERT_GT(rows.size(), 20u);
  for (const auto& row : rows) {
    ASSERT_EQ(row.size(), 2u) << row[0];
    TestFormula f;
    ASSERT_EQ(FormulaCompile(f.view, row[0].c_str(), nullptr), kDone) << row[0];
    Code c;
    std::string text = Print(f, 0, &c);
    EXPECT_EQ(c, kDone) << row[0];
    EXPECT_EQ(text, row[1]) << "source: " << row[0];
    ExpectCompilesBack(f, text);
  }
}

TEST(FormulaPrint, NamesGivenByTheEditor) {
  struct Case {
    const char* name;
    const char* printed;
  } cases[] = {
      {"12 Inch", "{12 Inch}"},
      {"Area (net)", "{Area (net)}"},
      {"$2", "{$2}"},
      {"$1", "$1"},
      {"Wall Length", "Wall Length"},
      {"not", "{not}"},
      {"Pi", "{Pi}"},
      {"", "$1"},
  };
  for (const Case& c : cases) {
    TestFormula f;
    ASSERT_EQ(FormulaCompile(f.view, "$1", nullptr), kDone);
    // Renamed after compiling, so the name never went through the parser. Braces are needed where
    // the bare name would read as something else: a leading digit, parentheses, a keyword, or "$2"
    // for variable 1. "$1" is its own number and stays bare, and an empty name falls back to it.
    FormulaViewSetVarName(f.view, 1, c.name);
    EXPECT_EQ(Print(f), c.printed) << c.name;
  }
}

TEST(FormulaPrint, ShortNames) {
  TestFormula f;
  ASSERT_EQ(FormulaCompile(f.view, "Length * Width + {a b} And {c}", nullptr), kDone);
  // Set after compiling, because it changes only the printing. Numbers follow first use: Length is
  // $1, Width $2, {a b} $3 and {c} $4.
  f.record.flags |= kFormulaShortNames;
  std::string text = Print(f);
  EXPECT_EQ(text, "$1 * $2 + $3 And $4");
  ExpectCompilesBack(f, text);
}

TEST(FormulaPrint, LineWidth) {
  TestFormula f;
  std::string src = "Wall Length * Wall Height";
  for (int i = 0; i < 8; ++i) src += " + ROUNDUP(Door Width / 4) * Door Height";
  ASSERT_EQ(FormulaCompile(f.view, src.c_str(), nullptr), kDone);
  std::string text = Print(f, 80);
  // Guards the next line, where size() - 2 would wrap around for a shorter text.
  ASSERT_GE(text.size(), 2u);
  EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
  size_t lines = 0;
  // Counts only lines closed by a line break, which the check above guarantees for the last one
  // too. The source has 25 + 8 * 40 = 345 characters, so lines of at most 105 give at least four.
  for (size_t at = 0, next; (next = text.find("\r\n", at)) != std::string::npos; at = next + 2) {
    EXPECT_LE(next - at, 80u + 25u) << "a line is about the width";
    ++lines;
  }
  EXPECT_GT(lines, 3u);
  ExpectCompilesBack(f, text);
  // Below 36 there is no breaking.
  EXPECT_EQ(Print(f, 35).find('\r'), std::string::npos);
}

TEST(FormulaPrint, StoredForms) {
  TestFormula f;
  Code c;
  EXPECT_EQ(Print(f, 0, &c), "");
  EXPECT_EQ(c, kMsgFormulaEmpty);

  ASSERT_EQ(FormulaCompile(f.view, "1 +", nullptr), kMsgFormulaInvalid);
  // A failed compile keeps the source in the record, and printing shows it behind the error mark.
  EXPECT_EQ(Print(f, 0, &c), "ERROR: 1 +");
  EXPECT_EQ(c, kMsgFormulaHasError);

  ASSERT_EQ(FormulaCompile(f.view, "1 + 2", nullptr), kDone);
  // The first byte is the stream version. With another one nothing is printed, as the tokens after
  // it can't be relied on.
  f.record.stream[0] = 2;
  EXPECT_EQ(Print(f, 0, &c), "");
  EXPECT_EQ(c, kMsgFormulaIncompatible);
}

// Reserved tokens print a placeholder and printing goes on, while an unknown token or a missing
// end stops it with the text so far. The first error is the one returned, as the case with two bad
// tokens shows. An unnamed unit or a variable out of range prints a placeholder but still counts
// as done.
TEST(FormulaPrint, DamagedStreams) {
  struct Case {
    const char* label;
    std::vector<uint8_t> stream;
    const char* called;
    const char* printed;
    Code result;
  } cases[] = {
      {"reserved operator", {1, 20, 48, 31, 4, 2, 21}, "", "?Operator? + 2", kMsgFormulaIncompatible},
      {"reserved function", {1, 20, 4, 1, 31, 75, 24, 23, 21}, "", "1 + ?Function?()", kMsgFormulaIncompatible},
      {"reserved token, then a corrupt one", {1, 20, 50, 9, 21}, "", "?Operator?", kMsgFormulaIncompatible},
      {"unknown token stops", {1, 20, 4, 1, 31, 9, 4, 2, 21}, "", "1 + ", kMsgFormulaCorruptToken},
      {"no end token", {1, 20, 4, 1}, "", "1", kMsgFormulaCorruptToken},
      {"call beyond the list",
       {1, 20, 27, 7, 2, 6, 0, 0, 0, 0, 25, 4, 1, 23, 21},
       "Beam",
       "(1)",
       kMsgCorruptFormulaRef},
      {"unit without a name", {1, 20, 4, 1, 47, 4, 200, 21}, "", "1 [????]", kDone},
      {"variable beyond 6", {1, 20, 90, 21}, "", "$?", kDone},
  };
  for (const Case& c : cases) {
    TestFormula f;
    // An empty vector may return a null pointer, which memcpy must not be given even for zero
    // bytes.
    if (!c.stream.empty()) std::memcpy(f.record.stream, c.stream.data(), c.stream.size());
    f.record.streamLength = static_cast<uint16_t>(c.stream.size());
    std::strcpy(f.record.called, c.called);
    Code result;
    EXPECT_EQ(Print(f, 0, &result), c.printed) << c.label;
    EXPECT_EQ(result, c.result) << c.label;
  }
}

TEST(FormulaPrint, SmallBuffer) {
  TestFormula f;
  ASSERT_EQ(FormulaCompile(f.view, "Length * Width / 144", nullptr), kDone);
  char text[10];
  size_t length = 0;
  EXPECT_EQ(FormulaPrint(f.view, text, sizeof text, 0, &length), kMsgFormulaTextFull);
  // Nine characters and the terminator fill the ten bytes exactly; the returned length leaves the
  // terminator out.
  EXPECT_STREQ(text, "Length * ");
  EXPECT_EQ(length, 9u);
}

TEST(FormulaPrint, Names) {
  EXPECT_STREQ(FormulaFunctionName(51), "QUANTITY");
  EXPECT_STREQ(FormulaFunctionName(74), "UNITSELECT");
  // 75 and 50 lie just outside the named functions at 74 and 51, so both ends of the range are
  // checked.
  EXPECT_STREQ(FormulaFunctionName(75), "?Function?");
  EXPECT_STREQ(FormulaFunctionName(50), "?Function?");

  FormulaLoader loader{};
  loader.readByCode = [](void*, int32_t code, FormulaRecord* out) -> Code {
    if (code != 7 && code != 8) return kNotFound;
    std::memset(out, 0, sizeof *out);
    out->code = code;
    std::strcpy(out->name, code == 7 ? "Wall Area" : "");
    return kDone;
  };
  FormulaLoaderSet(&loader);
  char name[64];
  FormulaDisplayName(7, name, sizeof name);
  EXPECT_STREQ(name, "Wall Area");
  FormulaDisplayName(8, name, sizeof name);
  // Formula 8 exists but has no name, and -3 is not found at all; both fall back to the code in
  // angle brackets.
  EXPECT_STREQ(name, "<Formula 8>");
  FormulaDisplayName(-3, name, sizeof name);
  EXPECT_STREQ(name, "<Formula -3>");
  // The loader is shared by all tests, so it is removed again before this one ends.
  FormulaLoaderSet(nullptr);
}

}  // namespace
