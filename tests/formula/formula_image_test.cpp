/*
 * Checks how a working formula record is turned into its stored forms and back: the compact
 * record, the full record, and the byte areas of assemblies and their members. The tests compile
 * source text through a view, prepare or store the result, read it again and compare flags,
 * lengths and bytes. The last two tests cover the numbered argument slots that feed message texts
 * and the change notices of the formula loader. Slots and loader are shared state, so those tests
 * first set them to what they expect.
 */
#include "formula/formula_image.h"

#include <gtest/gtest.h>

#include <string>

#include "formula/formula_args.h"
#include "formula/formula_loader.h"
#include "formula_test_util.h"
#include "platform/os/message_ids.h"

namespace {

// Each limit is tried from both sides: three variables fit and a fourth does not. Two 16-letter
// names with their terminators and a closing zero take 17 + 17 + 1 = 35 bytes; one more letter
// makes 36, which no longer fits.
TEST(FormulaImage, CompactRule) {
  struct Case {
    const char* source;
    bool compact;
  } cases[] = {
      {"a * b * c", true},
      {"a * b * c * d", false},                             // 4 variables
      {"Aaaaaaaaaaaaaaaa(1) + Bbbbbbbbbbbbbbbb(1)", true},  // list of 35 bytes
      {"Aaaaaaaaaaaaaaaa(1) + Bbbbbbbbbbbbbbbbb(1)", false},
      {"1+1+1+1+1+1+1+1+1+1+1", true},  // 2 + 11 * 3 + 1 = 36 bytes
      {"1+1+1+1+1+1+1+1+1+1+1+1", false},
  };
  for (const Case& c : cases) {
    TestFormula f;
    ASSERT_EQ(FormulaCompile(f.view, c.source, nullptr), kDone) << c.source;
    EXPECT_EQ(FormulaRecordFitsCompact(f.record), c.compact) << c.source;
  }
}

TEST(FormulaImage, CompactRoundTrip) {
  TestFormula f("Wall Area");
  ASSERT_EQ(FormulaCompile(f.view, "Length * Height + Beam(2)", nullptr), kDone);
  f.record.code = 77;
  f.record.spare = 0x1234;
  f.record.flags = kFormulaSmartUnits | kFormulaModified;
  // Must run before the conversion, because it chooses the stored form and sets the flag for it.
  // Here it also drops the modified flag, so a saved record never reads back as changed.
  ASSERT_EQ(FormulaRecordPrepareSave(&f.record), kDone);
  EXPECT_EQ(f.record.flags, kFormulaSmartUnits | kFormulaStoredCompact);

  DbTakeForm0 compact;
  FormulaRecordToCompact(f.record, &compact);
  EXPECT_EQ(compact.flags & kFormulaStoredCompact, kFormulaStoredCompact);
  EXPECT_EQ(compact.code, 77);
  CompactFormulaBytes bytes;
  // Copied out instead of cast, so the check depends on neither the alignment nor the declared
  // type of the raw byte area.
  std::memcpy(&bytes, compact.bytes, sizeof bytes);
  EXPECT_STREQ(bytes.called, "Beam");
  EXPECT_EQ(bytes.streamLength, f.record.streamLength);

  // Leftovers in the areas the compact record does not hold are not kept.
  FormulaRecord wide;
  std::memset(&wide, 0xAB, sizeof wide);
  FormulaRecordFromCompact(compact, &wide);
  FormulaRecord expected = f.record;
  expected.flags = kFormulaSmartUnits;
  // Compares the whole struct, so a single byte still holding 0xAB would fail, unused tails of
  // names and streams included. The stored-compact flag describes only the saved form and is gone
  // after reading.
  EXPECT_EQ(std::memcmp(&wide, &expected, sizeof wide), 0);
}

TEST(FormulaImage, ReadingBoundsAndClears) {
  DbTakeForm0 compact = {};
  compact.flags = kFormulaStoredCompact | kFormulaModified | kFormulaHidden;
  CompactFormulaBytes bytes = {};
  // Reading has to cut this to the stream capacity; otherwise later code would walk past the end
  // of the stream.
  bytes.streamLength = 500;  // damaged
  std::memset(bytes.called, 'x', sizeof bytes.called);
  std::memcpy(compact.bytes, &bytes, sizeof bytes);
  FormulaRecord wide;
  FormulaRecordFromCompact(compact, &wide);
  // Of the three flags set, only the hidden one belongs to the formula itself and survives.
  EXPECT_EQ(wide.flags, kFormulaHidden);
  EXPECT_EQ(wide.streamLength, kCompactStreamSize);

  DbTakeForm full = {};
  full.flags = kFormulaStoredCompact | kFormulaModified | kFormulaShortNames;
  full.code = 9;
  FormulaRecordFromFull(full, &wide);
  // A full record that wrongly carries the compact flag loses it on reading as well.
  EXPECT_EQ(wide.flags, kFormulaShortNames);
  EXPECT_EQ(wide.code, 9);
}

TEST(FormulaImage, PrepareSave) {
  TestFormula f("");
  f.record.code = 0;
  // Zero is refused as a code, while the negative code below is accepted and even appears in the
  // name made up for a nameless formula.
  EXPECT_EQ(FormulaRecordPrepareSave(&f.record), kMsgFormulaCodeZero);
  f.record.code = -12;
  ASSERT_EQ(FormulaCompile(f.view, "a*b*c*d", nullptr), kDone);
  // A stale flag from an earlier save. Preparation decides afresh, so four variables clear it.
  f.record.flags = kFormulaStoredCompact;
  EXPECT_EQ(FormulaRecordPrepareSave(&f.record), kDone);
  EXPECT_STREQ(f.record.name, "Formula -12");
  EXPECT_EQ(f.record.flags, 0u) << "four variables: the full record";
}

TEST(FormulaImage, Assembly) {
  DbAssembly assembly = {};
  std::strcpy(assembly.name, "Stud Wall");
  assembly.unit.selector = 0;
  assembly.unit.english = 81;
  DbAssyMember member = {};
  std::strcpy(member.descrip, "Studs");

  // The assembly's own formula creates no variables: they are set up first.
  AssemblyFormulaImage image;
  AssemblyImageMake(assembly, nullptr, 0, &image);
  EXPECT_EQ(image.flags, kFormulaVarsFixed | kFormulaAssembly | kFormulaAssemblyOwn);
  EXPECT_STREQ(image.name, "Stud Wall");
  FormulaView v = FormulaViewOfAssembly(&image);
  // Variables count from 1, and the count is set separately from the names. Both must be in place
  // before compiling, since with fixed variables the compiler only looks names up.
  FormulaViewSetVarName(v, 1, "Length");
  FormulaViewSetVarName(v, 2, "Height");
  FormulaViewSetVarCount(v, 2);
  ASSERT_EQ(FormulaCompile(v, "Length * Height", nullptr), kDone);
  ASSERT_EQ(AssemblyImageStore(image, &assembly, nullptr), kDone);

  // A member sees the same variables and keeps its own expression.
  AssemblyImageMake(assembly, &member, 3, &image);
  EXPECT_EQ(image.code, 3);
  EXPECT_EQ(image.flags, kFormulaVarsFixed | kFormulaAssembly);
  EXPECT_STREQ(image.name, "Studs");
  EXPECT_EQ(image.nVars, 2);
  EXPECT_EQ(image.streamLength, 0);
  v = FormulaViewOfAssembly(&image);
  // Width is not among the two variables of the assembly, so it is refused instead of becoming a
  // third one.
  EXPECT_EQ(FormulaCompile(v, "Width", nullptr), kMsgNoSuchVariable);
  ASSERT_EQ(FormulaCompile(v, "ROUNDUP(length / 16 [in]) + 1", nullptr), kDone);
  ASSERT_EQ(AssemblyImageStore(image, &assembly, &member), kDone);

  AssemblyFormulaBytes own;
  AssemblyFormulaBytes expr;
  std::memcpy(&own, assembly.bytes, sizeof own);
  std::memcpy(&expr, member.bytes, sizeof expr);
  EXPECT_EQ(own.nVars, 2);
  // Six one-byte tokens: version, start, $1, *, $2 and end. The value also shows that storing the
  // member left the assembly's own stream alone.
  EXPECT_EQ(own.streamLength, 6);
  EXPECT_GT(expr.streamLength, 6);

  AssemblyImageMake(assembly, nullptr, 0, &image);
  TestFormula listing;
  EXPECT_EQ(image.streamLength, 6);
  // The raw stream is moved into a test formula to get its listing, which shows variables by
  // number and so needs no names.
  std::memcpy(listing.record.stream, image.stream, image.streamLength);
  listing.record.streamLength = image.streamLength;
  EXPECT_EQ(listing.Listing(), "ver start $1 * $2 end");

  // A stream longer than the record holds is refused and nothing written.
  AssemblyImageMake(assembly, &member, 3, &image);
  image.streamLength = kAssemblyStreamSize + 1;
  // Taken before the refused store, so the comparison below catches even a partial write.
  DbAssyMember before = member;
  EXPECT_EQ(AssemblyImageStore(image, &assembly, &member), kMsgFormulaTooComplex);
  EXPECT_EQ(std::memcmp(&before, &member, sizeof member), 0);
  // Brings the stream back within its limit, so the next refusal can only come from the called
  // names, which now have no terminator.
  image.streamLength = 0;
  std::memset(image.called, 'x', sizeof image.called);
  EXPECT_EQ(AssemblyImageStore(image, &assembly, &member), kMsgCalledNamesFull);
}

TEST(FormulaArgs, SlotsAndMessages) {
  FormulaArgsClear();
  FormulaArgSet(0, "A name much longer than thirty-five characters in all");
  // Longer text is cut to 35 characters, not refused.
  EXPECT_EQ(std::strlen(FormulaArg(0)), 35u);
  FormulaArgSet(0, "Wall");
  FormulaArgSet(1, "SQRT");
  FormulaArgSetNumber(2, 1);
  char text[512];
  FormulaMessageFormat(text, sizeof text, kMsgWrongArgumentCount);
  EXPECT_STREQ(text,
               "The formula \"Wall\" contains a call to \"SQRT\" with the wrong number of arguments (expecting 1). "
               "Try editing the formula.");
  // A number placeholder takes its slot as a number.
  FormulaArgSetNumber(0, 644);
  FormulaMessageFormat(text, sizeof text, kMsgEvaluatorInternal);
  EXPECT_NE(std::string(text).find("(#644)"), std::string::npos) << text;
  FormulaArgSet(5, "ignored");
  // Setting a slot out of range does nothing, and reading it gives an empty string instead of a
  // null pointer.
  EXPECT_STREQ(FormulaArg(5), "");
}

TEST(FormulaLoader, Notification) {
  // Static, so the address given to the watcher stays valid even if a failed assertion leaves the
  // test before the unwatch. The reset below keeps repeated runs independent.
  static int calls;
  calls = 0;
  auto watcher = [](void* ctx) { ++*static_cast<int*>(ctx); };
  ASSERT_EQ(FormulaLoaderWatch(watcher, &calls), kDone);
  ASSERT_EQ(FormulaLoaderWatch(watcher, &calls), kDone);  // kept once
  uint32_t generation = FormulaLoaderGeneration();
  FormulaLoaderChanged();
  EXPECT_EQ(calls, 1);
  FormulaLoaderSet(nullptr);  // a database closed is a change too
  EXPECT_EQ(calls, 2);
  // Each change adds one to the generation: one from the explicit notice and one from removing the
  // loader.
  EXPECT_EQ(FormulaLoaderGeneration(), generation + 2);
  FormulaLoaderUnwatch(watcher, &calls);
  FormulaLoaderChanged();
  EXPECT_EQ(calls, 2);

  // Starts nonzero to show that a failed search sets the code to 0 and does not leave the old
  // value.
  int32_t code = 5;
  EXPECT_EQ(FormulaFindByName("x", &code), kNotFound);
  EXPECT_EQ(code, 0);
  FormulaRecord r;
  EXPECT_EQ(FormulaReadByCode(1, &r), kNotFound);
}

}  // namespace
