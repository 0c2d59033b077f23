/*
 * Compiles small formulas and checks what the stream routines report about them: whether calls
 * resolve, how deep they nest and which variables are used. The call tests run in a fixture whose
 * vector of records serves as the formula list, with FindByName and ReadByCode installed as the
 * loader and Add compiling into a record and appending it. Order matters there: a call stores its
 * callee's code if the callee was listed before the caller was compiled, and 0 otherwise. The
 * damage tests write stream bytes directly and install no loader.
 */
#include "formula/formula_stream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formula/formula_args.h"
#include "formula/formula_loader.h"
#include "formula_test_util.h"
#include "platform/os/message_ids.h"
#include "platform/os/text.h"

namespace {

// An in-memory formula list standing in for the item database.
class FormulaTable : public testing::Test {
 protected:
  void SetUp() override {
    FormulaLoader loader{this, &FindByName, &ReadByCode};
    FormulaLoaderSet(&loader);
  }
  // The loader holds a pointer to this fixture, so it is removed before the fixture is destroyed.
  void TearDown() override { FormulaLoaderSet(nullptr); }

  // Compiles `source` as formula `code` named `name` and lists it, reporting
  // the change as the database does (the formula cache reads callees again).
  void Add(int32_t code, const char* name, const char* source) {
    TestFormula f(name);
    // TestFormula starts with code 1, so the wanted code must be set before the record is copied
    // into the list.
    f.record.code = code;
    // A failed ASSERT returns from Add alone; the calling test goes on without the formula in the
    // list.
    ASSERT_EQ(FormulaCompile(f.view, source, nullptr), kDone) << source;
    formulas_.push_back(f.record);
    FormulaLoaderChanged();
  }

  // Returns the first match in the order of adding, ignoring case, so "BEAM" finds "Beam". On
  // failure *code is left as it was.
  static Code FindByName(void* ctx, const char* name, int32_t* code) {
    for (const FormulaRecord& r : static_cast<FormulaTable*>(ctx)->formulas_) {
      if (TextCompareNoCase(r.name, name) == 0) {
        *code = r.code;
        return kDone;
      }
    }
    return kNotFound;
  }
  static Code ReadByCode(void* ctx, int32_t code, FormulaRecord* out) {
    FormulaTable* self = static_cast<FormulaTable*>(ctx);
    ++self->reads_;
    for (const FormulaRecord& r : self->formulas_) {
      if (r.code == code) {
        *out = r;
        return kDone;
      }
    }
    return kNotFound;
  }

  std::vector<FormulaRecord> formulas_;
  int reads_ = 0;
};

TEST_F(FormulaTable, CompileStoresTheCodeFound) {
  Add(42, "Beam", "Span * 2");
  TestFormula f;
  ASSERT_EQ(FormulaCompile(f.view, "BEAM(3) + Post(1)", nullptr), kDone);
  // Each call holds its position in the list of called names, then the callee's code. Post is not
  // listed, so it gets code 0 and the compile still succeeds.
  EXPECT_EQ(f.Listing(), "ver start call idx8 1 int32 42 (c int8 3 ) + call idx8 2 int32 0 (c int8 1 ) end");
}

TEST_F(FormulaTable, CheckModes) {
  Add(42, "Beam", "Span * 2");
  TestFormula f("Wall");
  ASSERT_EQ(FormulaCompile(f.view, "Beam(3) * Width", nullptr), kDone);
  const std::string unresolved = "ver start call idx8 1 int32 0 (c int8 3 ) * $1 end";
  const std::string resolved = "ver start call idx8 1 int32 42 (c int8 3 ) * $1 end";

  // Beam was renumbered in the database after the compile.
  formulas_[0].code = 43;
  int highest = 0;
  EXPECT_EQ(FormulaCheckCalls(f.view, kCheckNoResolve, &highest), kDone);
  EXPECT_EQ(highest, 1);
  EXPECT_EQ(f.Listing(), resolved);
  EXPECT_EQ(FormulaCheckCalls(f.view, kCheckResolveNew), kDone);
  EXPECT_EQ(f.Listing(), resolved) << "mode 1 leaves stored codes alone";
  // This mode looks up the name even though a code is stored, which is how 42 becomes 43.
  EXPECT_EQ(FormulaCheckCalls(f.view, kCheckResolveAll), kDone);
  EXPECT_EQ(f.Listing(), "ver start call idx8 1 int32 43 (c int8 3 ) * $1 end");

  // Mode 1 fills a code of 0.
  formulas_.clear();
  // With the list emptied, the compile finds no Beam and stores 0, which gives mode 1 something to
  // fill once "beam" is added.
  TestFormula g("Wall");
  ASSERT_EQ(FormulaCompile(g.view, "Beam(3) * Width", nullptr), kDone);
  EXPECT_EQ(g.Listing(), unresolved);
  Add(42, "beam", "1");
  EXPECT_EQ(FormulaCheckCalls(g.view, kCheckResolveNew), kDone);
  EXPECT_EQ(g.Listing(), resolved);
}

TEST_F(FormulaTable, MissingCallee) {
  TestFormula f("Wall");
  ASSERT_EQ(FormulaCompile(f.view, "Beam(2, 3)", nullptr), kDone);
  // Without resolving, nothing is looked up, so a missing callee goes unnoticed.
  EXPECT_EQ(FormulaCheckCalls(f.view, kCheckNoResolve), kDone);
  for (int mode : {kCheckResolveNew, kCheckResolveAll, kCheckRecursive}) {
    // Cleared on each pass so that the names checked below come from this mode and not from the
    // one before.
    FormulaArgsClear();
    EXPECT_EQ(FormulaCheckCalls(f.view, mode), kMsgCalledFormulaMissing) << mode;
    EXPECT_STREQ(FormulaArg(0), "Wall");
    EXPECT_STREQ(FormulaArg(1), "Beam");
  }
  char text[256];
  // The text is built from the arguments the last failing check left behind, caller first and
  // callee second.
  FormulaMessageFormat(text, sizeof text, kMsgCalledFormulaMissing);
  EXPECT_STREQ(text, "The formula \"Wall\" calls the formula \"Beam\" which doesn't exist");
}

TEST_F(FormulaTable, RecursiveCheckFollowsCallees) {
  // Inner is added before Outer so that Outer's call finds it. Broken is not listed at all, so the
  // fault lies two levels below Top.
  Add(1, "Inner", "Broken(1)");
  Add(2, "Outer", "Inner(1) + 1");
  TestFormula f("Top");
  ASSERT_EQ(FormulaCompile(f.view, "Outer(2)", nullptr), kDone);
  // Looks at Top's own calls and stops there: Outer exists, so the check passes despite the fault
  // further down.
  EXPECT_EQ(FormulaCheckCalls(f.view, kCheckResolveAll), kDone);
  FormulaArgsClear();
  EXPECT_EQ(FormulaCheckCalls(f.view, kCheckRecursive), kMsgCalledFormulaMissing);
  EXPECT_STREQ(FormulaArg(0), "Inner") << "the formula holding the bad call";
  EXPECT_STREQ(FormulaArg(1), "Broken");
}

TEST_F(FormulaTable, DepthLimit) {
  // F0 calls F1 ... calls F<depth>, which calls nothing.
  auto chain = [&](int depth) {
    formulas_.clear();
    // Runs from the deepest formula upwards so that each callee is listed before its caller is
    // compiled. With depth 8, F8 is "x" and F7 is "F8(x)".
    for (int i = depth; i >= 1; --i) {
      std::string name = "F" + std::to_string(i);
      std::string body = i == depth ? "x" : "F" + std::to_string(i + 1) + "(x)";
      Add(i, name.c_str(), body.c_str());
    }
  };
  TestFormula top("F0");
  chain(8);
  ASSERT_EQ(FormulaCompile(top.view, "F1(1)", nullptr), kDone);
  EXPECT_EQ(FormulaCheckCalls(top.view, kCheckRecursive), kDone) << "8 levels below the formula";
  // top needs no new compile, because F1 has code 1 in both chains.
  chain(9);
  EXPECT_EQ(FormulaCheckCalls(top.view, kCheckRecursive), kMsgCallsTooDeep);

  // A formula that calls itself.
  formulas_.clear();
  // Self is not yet listed while it compiles, so its call to itself stores 0 and has to be found
  // by name during the check. The depth limit is what ends the recursion.
  Add(5, "Self", "Self(1) + 1");
  TestFormula self("Self");
  ASSERT_EQ(FormulaCompile(self.view, "Self(1)", nullptr), kDone);
  EXPECT_EQ(FormulaCheckCalls(self.view, kCheckRecursive), kMsgCallsTooDeep);
}

TEST(FormulaStream, CheckRejectsDamage) {
  struct Case {
    const char* label;
    std::vector<uint8_t> stream;
    Code result;
  } cases[] = {
      {"empty", {}, kMsgFormulaNoExpression},
      {"error form", {1, 1, 'E', 0}, kMsgFormulaExpressionError},
      {"version", {2, 20, 21}, kMsgFormulaIncompatible},
      {"unknown token", {1, 20, 9, 21}, kMsgFormulaCorruptToken},
      {"beyond the variables", {1, 20, 102, 21}, kMsgFormulaCorruptToken},
      {"no end", {1, 20, 4, 1}, kMsgFormulaCorruptToken},
      {"call without position", {1, 20, 27, 6, 0, 0, 0, 0, 25, 23, 21}, kMsgCorruptFormulaRef},
      {"reserved tokens pass", {1, 20, 48, 75, 24, 23, 21}, kDone},
  };
  for (const Case& c : cases) {
    TestFormula f("Damaged");
    // An empty vector may return a null data pointer, which memcpy must not be given even for a
    // length of 0.
    if (!c.stream.empty()) std::memcpy(f.record.stream, c.stream.data(), c.stream.size());
    f.record.streamLength = static_cast<uint16_t>(c.stream.size());
    FormulaArgsClear();
    EXPECT_EQ(FormulaCheckCalls(f.view, kCheckRecursive), c.result) << c.label;
    if (c.result != kDone) {
      EXPECT_STREQ(FormulaArg(0), "Damaged") << c.label;
    }
  }
  // A call whose position is beyond the list.
  TestFormula f;
  ASSERT_EQ(FormulaCompile(f.view, "Beam(1)", nullptr), kDone);
  // Empties the list of called names while the stream still refers to position 1.
  f.record.called[0] = '\0';
  EXPECT_EQ(FormulaCheckCalls(f.view, kCheckResolveAll), kMsgCorruptFormulaRef);
}

TEST(FormulaStream, Validate) {
  TestFormula f;
  EXPECT_EQ(FormulaValidate(f.view), kMsgFormulaEmpty);
  ASSERT_EQ(FormulaCompile(f.view, "1", nullptr), kDone);
  EXPECT_EQ(FormulaValidate(f.view), kDone);
  f.record.stream[0] = 3;
  EXPECT_EQ(FormulaValidate(f.view), kMsgFormulaIncompatible);
  // Compiling again replaces the damaged first byte, so the next result comes from the failed
  // compile.
  ASSERT_EQ(FormulaCompile(f.view, "1 +", nullptr), kMsgFormulaInvalid);
  EXPECT_EQ(FormulaValidate(f.view), kMsgFormulaHasError);
}

TEST(FormulaStream, VariableQueries) {
  TestFormula f;
  ASSERT_EQ(FormulaCompile(f.view, "a + b + c", nullptr), kDone);
  // The first compile numbers a, b and c as 1, 2 and 3. The second keeps those numbers although b
  // no longer occurs.
  ASSERT_EQ(FormulaCompile(f.view, "a * c + 300 + Beam(c)", nullptr), kDone);
  EXPECT_EQ(FormulaUsesVariable(f.view, 1), kDone);
  EXPECT_EQ(FormulaUsesVariable(f.view, 2), kNotFound);
  EXPECT_EQ(FormulaUsesVariable(f.view, 3), kDone);
  EXPECT_EQ(FormulaHighestVariable(f.view), 3);
  // Bit n - 1 stands for variable n, so b is included here although FormulaUsesVariable does not
  // find it.
  EXPECT_EQ(FormulaVariablesUsed(f.view), 0b111u) << "a takeoff formula asks for all its variables";

  // Deleting variable 2 moves c from $3 to $2. Deleting variable 1 then puts pi where a stood and
  // moves c to $1.
  FormulaRenumberAfterDelete(f.view, 2);
  EXPECT_EQ(f.Listing(), "ver start $1 * $2 + int16 300 + call idx8 1 int32 0 (c $2 ) end");
  FormulaRenumberAfterDelete(f.view, 1);
  EXPECT_EQ(f.Listing(), "ver start pi * $1 + int16 300 + call idx8 1 int32 0 (c $1 ) end");

  ASSERT_EQ(FormulaCompile(f.view, "1 +", nullptr), kMsgFormulaInvalid);
  EXPECT_EQ(FormulaUsesVariable(f.view, 1), kNotFound) << "unreadable";
  EXPECT_EQ(FormulaHighestVariable(f.view), 0);
}

TEST(FormulaStream, MemberExpressionAsksOnlyForItsVariables) {
  TestAssembly a;
  for (int n = 1; n <= 4; ++n) FormulaViewSetVarName(a.view, n, ("v" + std::to_string(n)).c_str());
  FormulaViewSetVarCount(a.view, 4);
  ASSERT_EQ(FormulaCompile(a.view, "v2 * v4", nullptr), kDone);
  // v2 and v4 set bits 1 and 3. With the flag set below, the answer covers all four variables
  // instead.
  EXPECT_EQ(FormulaVariablesUsed(a.view), 0b1010u);
  a.image.flags |= kFormulaAssemblyOwn;
  EXPECT_EQ(FormulaVariablesUsed(a.view), 0b1111u);

  // A member expression whose stream breaks off after a variable uses none,
  // as the other queries answer for it.
  a.image.flags &= ~kFormulaAssemblyOwn;
  // The multiply token follows the version, start and v2 tokens; this confirms the position before
  // it is overwritten.
  ASSERT_EQ(a.image.stream[3], kTokMul);
  a.image.stream[3] = 0;
  EXPECT_EQ(FormulaUsesVariable(a.view, 2), kNotFound);
  EXPECT_EQ(FormulaVariablesUsed(a.view), 0u);
}

}  // namespace
