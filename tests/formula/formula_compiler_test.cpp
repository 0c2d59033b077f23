#include "formula/formula_compiler.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "formula/formula_args.h"
#include "formula/formula_stream.h"
#include "formula_test_util.h"
#include "platform/os/message_ids.h"

namespace {

std::string ErrorText(Code c, const FormulaErrorRange& r) {
  char text[128];
  std::snprintf(text, sizeof text, "error %u \"%s\" %d-%d", c, FormulaArg(0), r.start, r.end);
  return text;
}

// Every row of data/compile.txt: the listing (and variables) of a success, or
// the message, its first argument and the error range of a failure.
TEST(FormulaCompile, Table) {
  auto rows = ReadTable("compile.txt", " => ");
  ASSERT_GT(rows.size(), 50u);
  for (const auto& row : rows) {
    ASSERT_EQ(row.size(), 2u) << row[0];
    std::string expected = row[1];
    std::string vars;
    if (size_t at = expected.find(" :: "); at != std::string::npos) {
      vars = expected.substr(at + 4);
      expected = expected.substr(0, at);
      while (!expected.empty() && expected.back() == ' ') expected.pop_back();
    }
    TestFormula f;
    FormulaErrorRange r{-1, -1};
    Code c = FormulaCompile(f.view, row[0].c_str(), &r);
    std::string got = c == kDone ? f.Listing() : ErrorText(c, r);
    EXPECT_EQ(got, expected) << "source: " << row[0];
    if (!vars.empty()) {
      EXPECT_EQ(f.Vars(), vars) << "source: " << row[0];
    }
    if (c == kDone) {
      int highest = 0;
      EXPECT_EQ(FormulaCheckCalls(f.view, kCheckNoResolve, &highest), kDone) << row[0];
      EXPECT_EQ(f.record.nVars, highest) << "variable count raised to the highest: " << row[0];
    }
  }
}

TEST(FormulaCompile, StoredBytes) {
  struct Case {
    const char* source;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"2.0", {1, 20, 4, 2, 21}},
      {"0.1", {1, 20, 3, 0xCD, 0xCC, 0xCC, 0x3D, 21}},
      {"300", {1, 20, 5, 0x2C, 0x01, 21}},
      {"70000", {1, 20, 6, 0x70, 0x11, 0x01, 0x00, 21}},
      {"12 [ft]", {1, 20, 4, 12, 47, 4, 65, 21}},
      {"Beam(2)", {1, 20, 27, 7, 1, 6, 0, 0, 0, 0, 25, 4, 2, 23, 21}},
      {"-$1", {1, 20, 33, 82, 21}},
  };
  for (const Case& c : cases) {
    TestFormula f;
    ASSERT_EQ(FormulaCompile(f.view, c.source, nullptr), kDone) << c.source;
    EXPECT_EQ(f.Stream(), c.bytes) << c.source;
  }
}

TEST(FormulaCompile, VariablesPersistAcrossCompiles) {
  TestFormula f;
  ASSERT_EQ(FormulaCompile(f.view, "Length * Width", nullptr), kDone);
  ASSERT_EQ(FormulaCompile(f.view, "WIDTH + height", nullptr), kDone);
  EXPECT_EQ(f.Listing(), "ver start $2 + $3 end");
  EXPECT_EQ(f.Vars(), "Length,Width,height");
  // The count is raised, never lowered.
  ASSERT_EQ(FormulaCompile(f.view, "1", nullptr), kDone);
  EXPECT_EQ(f.record.nVars, 3);
  // A positional name refers to a variable that has a proper name.
  ASSERT_EQ(FormulaCompile(f.view, "$2 * 2", nullptr), kDone);
  EXPECT_EQ(f.Listing(), "ver start $2 * int8 2 end");
  EXPECT_EQ(f.Vars(), "Length,Width,height");
}

TEST(FormulaCompile, FixedVariables) {
  TestAssembly a;
  FormulaViewSetVarName(a.view, 1, "Length");
  FormulaViewSetVarCount(a.view, 1);
  FormulaErrorRange r;
  EXPECT_EQ(FormulaCompile(a.view, "length * 2", &r), kDone);
  EXPECT_EQ(FormulaCompile(a.view, "Length * Width", &r), kMsgNoSuchVariable);
  EXPECT_STREQ(FormulaArg(0), "Width");
  EXPECT_EQ(r.start, 9);
  EXPECT_EQ(FormulaCompile(a.view, "$1 + $2", &r), kMsgNoSuchVariable);
  EXPECT_STREQ(FormulaArg(0), "$2");
  EXPECT_FALSE(FormulaViewVarExists(a.view, 2));
}

TEST(FormulaCompile, ErrorForm) {
  TestFormula f;
  ASSERT_EQ(FormulaCompile(f.view, "Length * (2", nullptr), kMsgMissingParen);
  const char expected[] =
      "\x01\x01"
      "ERROR: Length * (2";
  ASSERT_EQ(f.record.streamLength, sizeof expected);  // with its NUL
  EXPECT_EQ(std::memcmp(f.record.stream, expected, sizeof expected), 0);
  EXPECT_EQ(FormulaValidate(f.view), kMsgFormulaHasError);
  EXPECT_EQ(f.Listing(), "error \"ERROR: Length * (2\"");
  EXPECT_EQ(f.Vars(), "Length") << "variables created before the error stay";

  // Too long to keep: cut at the capacity; the result is still the fault's.
  std::string text = "x + " + std::string(30, '1') + " + " + std::string(200, 'y') + " +";
  EXPECT_EQ(FormulaCompile(f.view, text.c_str(), nullptr), kMsgFormulaInvalid);
  EXPECT_EQ(f.record.streamLength, kFormulaStreamSize);
  EXPECT_EQ(f.record.stream[kFormulaStreamSize - 1], 0);
  EXPECT_EQ(FormulaValidate(f.view), kMsgFormulaHasError);
}

TEST(FormulaCompile, EmptyText) {
  TestFormula f;
  ASSERT_EQ(FormulaCompile(f.view, "1", nullptr), kDone);
  for (const char* text : {"", "   ", "\r\n\t"}) {
    EXPECT_EQ(FormulaCompile(f.view, text, nullptr), kMsgFormulaEmpty);
    EXPECT_EQ(f.record.streamLength, 0);
    EXPECT_EQ(FormulaValidate(f.view), kMsgFormulaEmpty);
  }
}

TEST(FormulaCompile, LineBreaksAreBlanks) {
  TestFormula f;
  ASSERT_EQ(FormulaCompile(f.view, "Wall\r\n * ROUND\r\n\t(2)", nullptr), kDone);
  EXPECT_EQ(f.Listing(), "ver start $1 * ROUND (f int8 2 ) end");
  // Line ends and tabs are blanks inside names too: no keyword ends at them.
  TestFormula g;
  ASSERT_EQ(FormulaCompile(g.view, "Wall\r\nLength + {\tx\r\n}", nullptr), kDone);
  EXPECT_EQ(g.Vars(), "Wall\r\nLength,x");
  FormulaErrorRange r;
  EXPECT_EQ(FormulaCompile(g.view, "(x) And\t2", &r), kMsgFormulaInvalid);
  EXPECT_EQ(r.start, 4);
}

TEST(FormulaCompile, StreamCapacity) {
  // 1 + 1 + ... : each term takes 3 bytes after the 2-byte header.
  std::string fits = "1";
  while (2 + static_cast<int>(fits.size() / 4 + 1) * 3 + 2 <= kAssemblyStreamSize) fits += " + 1";
  TestAssembly a;
  a.image.flags = kFormulaAssembly;  // may create variables
  EXPECT_EQ(FormulaCompile(a.view, fits.c_str(), nullptr), kDone);
  EXPECT_LE(a.image.streamLength, kAssemblyStreamSize);
  std::string over = fits + " + 1";
  FormulaErrorRange r;
  EXPECT_EQ(FormulaCompile(a.view, over.c_str(), &r), kMsgFormulaTooComplex);

  // The takeoff image holds 182 bytes.
  std::string deep(200, '(');
  TestFormula f;
  EXPECT_EQ(FormulaCompile(f.view, (deep + "1").c_str(), nullptr), kMsgFormulaTooComplex);
}

TEST(FormulaCompile, CalledListCapacity) {
  // 36 bytes in an assembly: names of 10 characters take 11 each, plus the
  // final empty name: three fit, the fourth does not.
  TestAssembly a;
  a.image.flags = kFormulaAssembly;
  EXPECT_EQ(FormulaCompile(a.view, "Aaaaaaaaaa(1) + Bbbbbbbbbb(1) + Cccccccccc(1)", nullptr), kDone);
  EXPECT_EQ(FormulaViewCalledUsed(a.view), 34);
  FormulaErrorRange r;
  EXPECT_EQ(FormulaCompile(a.view, "Aaaaaaaaaa(1) + Bbbbbbbbbb(1) + Cccccccccc(1) + Dd(1)", &r), kMsgCalledNamesFull);
  EXPECT_STREQ(FormulaArg(0), "Dd");
  EXPECT_EQ(r.start, 48);
  // Each compile starts a fresh list.
  EXPECT_EQ(FormulaCompile(a.view, "Dd(1)", nullptr), kDone);
  EXPECT_STREQ(a.image.called, "Dd");
}

}  // namespace

namespace {

// Letters of the code page start and continue names, and match without
// regard to case like the ASCII ones.
TEST(FormulaCompile, CodePageLetters) {
  TestFormula f;
  ASSERT_EQ(FormulaCompile(f.view, "L\xE4nge * \xC4rea + \xE4REA", nullptr), kDone);
  EXPECT_EQ(f.Listing(), "ver start $1 * $2 + $2 end");
  EXPECT_EQ(f.Vars(), "L\xE4nge,\xC4rea");
  EXPECT_EQ(FormulaCompile(f.view, "\xB0 + 1", nullptr), kMsgFormulaGarbage);  // the degree sign is no letter
}

}  // namespace
