// Saving and deleting assemblies over a small database (members shrinking,
// growing, none; a changed code; the refusals; a failure at every write),
// and the member grid's cells with the expression compiled and refused.
#include "itemdb/assembly_editor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "db_small_set.h"
#include "item_db_fixture.h"
#include "itemdb/db_check.h"
#include "itemdb/db_dump.h"
#include "platform/dbengine/db_engine.h"
#include "platform/os/message_ids.h"

namespace {

// Edits assemblies in a buffer, saves or deletes them, and then checks what the database holds.
// Each test starts from a newly created database filled from the small set, and Fresh can make
// another within a test. Load fills buf_, the member calls change it in memory, and
// AssemblyEditorSave or AssemblyEditorDelete writes. Stored, Dump and Problems then look at the
// database itself, while Cell shows the unsaved buffer. The two hooks are global, so TearDown
// resets them to keep one test's hook out of the next.
class AssemblyEditorTest : public ItemDbTest {
 protected:
  void SetUp() override {
    ItemDbTest::SetUp();
    ASSERT_EQ(Fresh(), kDone);
  }
  void TearDown() override {
    AssemblyBufferFree(buf_);
    g_hookAssemblyReplaceAsk.Reset();
    g_hookAssemblyEditorFault.Reset();
    ItemDbTest::TearDown();
  }
  Code Fresh() {
    (void)ItemDbClose();
    // A new name for each call, DB1, DB2 and so on, so creating never meets an earlier file.
    name_ = dir_.File("DB" + std::to_string(++fresh_));
    if (Code c = ItemDbCreate(name_.c_str()); c != kDone) return c;
    // Mode 'x' allows the saves below; a database opened with 's' refuses them.
    if (Code c = Open('x'); c != kDone) return c;
    DbImportResult r;
    if (Code c = DbImport(SmallSet(), true, &r); c != kDone) return c;
    AssemblyBufferFree(buf_);
    // Cleared right after the free, so that a failed create cannot leave TearDown a pointer that
    // was already freed.
    buf_ = nullptr;
    return AssemblyBufferCreate(&buf_);
  }
  // A failed ASSERT in this helper returns only from the helper; the calling test records the
  // failure and carries on.
  void Load(const char* code) { ASSERT_EQ(AssemblyReadByCode(&buf_, code), kDone) << code; }
  // The whole database as text, so comparing two dumps shows whether a refused or failed call
  // changed anything.
  static std::string Dump() {
    std::string json, why;
    EXPECT_EQ(DbDump(&json, &why), kDone) << why;
    return json;
  }
  static std::vector<std::string> Problems() {
    std::vector<std::string> problems;
    EXPECT_EQ(DbCheckRun(&problems), kDone);
    return problems;
  }
  // The stored members of assembly `code`, as "description|formula" each.
  std::string Stored(const char* code) {
    // A buffer of its own, so the members come from the database and unsaved edits in buf_ stay as
    // they are.
    AssemblyBuffer* b = nullptr;
    EXPECT_EQ(AssemblyBufferCreate(&b), kDone);
    std::string out;
    // An assembly without members gives an empty string, a code that cannot be read gives
    // "(none)"; the tests rely on the difference.
    if (AssemblyReadByCode(&b, code) == kDone) {
      for (int32_t n = 1; n <= AssemblyMemberCount(*b); ++n) {
        char d[80], f[200];
        AssemblyMemberCellText(*b, n, kMemberColumnDescription, d, sizeof d);
        AssemblyMemberCellText(*b, n, kMemberColumnFormula, f, sizeof f);
        out += std::string(out.empty() ? "" : ", ") + d + "|" + f;
      }
    } else {
      out = "(none)";
    }
    AssemblyBufferFree(b);
    return out;
  }
  std::string Cell(int32_t n, int column) {
    char t[200];
    AssemblyMemberCellText(*buf_, n, column, t, sizeof t);
    return t;
  }
  // The new member has no expression, so Stored shows it as its description and a bare "|".
  void AddMember(const char* descrip) {
    DbItem item = Item(3310, "0010", descrip);
    ASSERT_EQ(AssemblyMemberAddItem(&buf_, item, false), kDone);
  }

  AssemblyBuffer* buf_ = nullptr;
  int fresh_ = 0;
};

// Three members; the last has no expression, so the text ends in "|". The commas inside the first
// formula are not separators.
constexpr const char* kSlab =
    "Concrete|Slab Volume(Length, Width, 4), Edge blocking|2 * (Length + Width), A note without an item|";

TEST_F(AssemblyEditorTest, MembersShrinkGrowOrThereAreNone) {
  Load("SLAB");
  EXPECT_EQ(Stored("SLAB"), kSlab);
  // The higher number goes first: removing member 1 first would turn member 3 into member 2.
  ASSERT_EQ(AssemblyMemberRemove(buf_, 3), kDone);
  ASSERT_EQ(AssemblyMemberRemove(buf_, 1), kDone);
  ASSERT_EQ(AssemblyEditorSave(buf_, true), kDone);
  EXPECT_EQ(Stored("SLAB"), "Edge blocking|2 * (Length + Width)");
  // Grows the stored set from one member to five; the new ones follow the one kept.
  for (const char* d : {"One", "Two", "Three", "Four"}) AddMember(d);
  ASSERT_EQ(AssemblyEditorSave(buf_, true), kDone);
  EXPECT_EQ(Stored("SLAB"), "Edge blocking|2 * (Length + Width), One|, Two|, Three|, Four|");
  EXPECT_EQ(buf_->dirty, 0);
  EXPECT_EQ(Problems(), std::vector<std::string>{});

  Load("EMPTY");
  EXPECT_EQ(AssemblyMemberCount(*buf_), 0);
  ASSERT_EQ(AssemblyEditorSave(buf_, true), kDone);
  EXPECT_EQ(Stored("EMPTY"), "");
  ASSERT_EQ(AssemblyEditorDelete(&buf_), kDone);
  EXPECT_EQ(Stored("EMPTY"), "(none)");
  char code[7];
  AssemblyBufferCode(*buf_, code);
  EXPECT_STREQ(code, "SLAB") << "the first one deleted: the first left";
  ASSERT_EQ(AssemblyEditorDelete(&buf_), kDone);
  AssemblyBufferCode(*buf_, code);
  EXPECT_STREQ(code, "") << "none left: an empty buffer";
  // With no assembly left in the buffer, a delete reports kNotDone and not an error message.
  EXPECT_EQ(AssemblyEditorDelete(&buf_), kNotDone);
  EXPECT_NE(Dump().find("\"assembly_members\": []"), std::string::npos) << "the members went with them";
  EXPECT_EQ(Problems(), std::vector<std::string>{});
}

TEST_F(AssemblyEditorTest, ACodeChangeSavesACopyAndATakenCodeAsks) {
  struct Case {
    const char* name;
    const char* code;
    bool answer;
    Code result;
    const char* slab;   // SLAB's members afterwards
    const char* other;  // the members under `code` afterwards
    int asked;
  };
  const Case cases[] = {
      {"an unused code: a copy", "SLAB2", true, kDone, kSlab, kSlab, 0},
      {"a taken code answered No", "EMPTY", false, kCancelled, kSlab, "", 1},
      {"a taken code answered Yes", "EMPTY", true, kDone, kSlab, kSlab, 1},
      {"a code beginning with a blank", " X", true, kMsgInvalidCode, kSlab, "(none)", 0},
      {"an empty code", "", true, kMsgInvalidCode, kSlab, "(none)", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The rows must not see each other's writes: the one answered Yes replaces the members of
    // EMPTY.
    ASSERT_EQ(Fresh(), kDone);
    Load("SLAB");
    // Static, because the hook is a lambda without captures and can reach only static variables;
    // both are set again for each row.
    static int asked;
    static bool answer;
    asked = 0;
    answer = c.answer;
    g_hookAssemblyReplaceAsk.Set([](void*, const char*) {
      ++asked;
      return answer;
    });
    const std::string before = Dump();
    char code[6] = {};
    // At most five characters are copied into six zeroed bytes, so even "SLAB2", which fills all
    // five, stays terminated.
    std::strncpy(code, c.code, 5);
    std::memcpy(buf_->record.code, code, sizeof code);
    EXPECT_EQ(AssemblyEditorSave(buf_, true), c.result);
    EXPECT_EQ(asked, c.asked);
    EXPECT_EQ(Stored("SLAB"), c.slab);
    // The blank and the empty code are not looked up; for them the dump comparison below shows
    // that nothing was written.
    if (c.code[0] && c.code[0] != ' ') EXPECT_EQ(Stored(c.code), c.other);
    if (c.result != kDone) EXPECT_EQ(Dump(), before);
    EXPECT_EQ(Problems(), std::vector<std::string>{});
  }
}

TEST_F(AssemblyEditorTest, RefusedWithoutWriteAccessAndRolledBackOnAnyFailure) {
  // Loaded before the database is closed and reopened, so the refusals come from the open mode and
  // not from an empty buffer.
  Load("SLAB");
  ASSERT_EQ(ItemDbClose(), kDone);
  ASSERT_EQ(Open('s'), kDone);
  EXPECT_EQ(AssemblyEditorSave(buf_, true), kMsgNeedWriteAccess);
  EXPECT_EQ(AssemblyEditorDelete(&buf_), kMsgNeedWriteAccess);
  ASSERT_EQ(ItemDbClose(), kDone);
  ASSERT_EQ(Open('x'), kDone);

  const std::string before = Dump();
  static int failing;
  // The step whose number equals failing reports a write error. Raising failing by one each pass
  // moves the error one step further, until a pass meets none and succeeds.
  g_hookAssemblyEditorFault.Set([](void*, int step) { return step == failing ? kDbWriteError : kDbOkay; });
  // A save that overwrites, deletes and creates members: each write fails once.
  for (failing = 0;; ++failing) {
    SCOPED_TRACE(failing);
    // Ends the loop if the call never succeeds.
    ASSERT_LT(failing, 50);
    // Reading again throws away the edits of the failed pass, so each pass makes the same change.
    Load("SLAB");
    ASSERT_EQ(AssemblyMemberRemove(buf_, 3), kDone);
    ASSERT_EQ(AssemblyMemberRemove(buf_, 2), kDone);
    AddMember("New");
    AddMember("Newer");
    // Three members less 3 and 2 leaves the first; New and Newer follow it, and removing member 1
    // leaves just those two.
    ASSERT_EQ(AssemblyMemberRemove(buf_, 1), kDone);
    Code c = AssemblyEditorSave(buf_, true);
    if (c == kDone) break;
    EXPECT_GE(c, kFirstMessage);
    EXPECT_EQ(Dump(), before);
  }
  // A hook that was never called would let the very first pass succeed, so a minimum number of
  // failed steps is required.
  EXPECT_GE(failing, 5);
  EXPECT_EQ(Stored("SLAB"), "New|, Newer|");
  // The same hook is still set; starting again at 0 walks the error through the steps of the
  // delete.
  for (failing = 0;; ++failing) {
    SCOPED_TRACE(failing);
    ASSERT_LT(failing, 50);
    const std::string kept = Dump();
    Load("SLAB");
    Code c = AssemblyEditorDelete(&buf_);
    if (c == kDone) break;
    EXPECT_EQ(Dump(), kept);
  }
  EXPECT_EQ(Stored("SLAB"), "(none)");
  EXPECT_EQ(Problems(), std::vector<std::string>{});
}

TEST_F(AssemblyEditorTest, MemberCellsAndTheirExpressions) {
  Load("SLAB");
  struct Case {
    const char* name;
    int32_t member;
    int column;
    const char* typed;
    Code result;
    const char* shown;
  };
  // Eighty characters, of which 69 are kept. The table holds only a pointer to this text, so the
  // string must outlive it.
  const std::string longDescription(80, 'd');
  // The rows run in order on one buffer and build on each other: member 1 goes from its code to
  // "Pick" and then to "0020", which the toggles below rely on.
  const Case cases[] = {
      {"section as a number", 1, kMemberColumnCsi, "6110", kDone, "6110"},
      {"\"*\" after blanks and tabs: picked", 1, kMemberColumnCode, " \t*", kDone, "Pick"},
      {"a code clears the mark", 1, kMemberColumnCode, "0020", kDone, "0020"},
      {"a code cut to five characters", 3, kMemberColumnCode, "ABCDEFG", kDone, "ABCDE"},
      {"a description of at most 69 characters", 1, kMemberColumnDescription, longDescription.c_str(), kDone,
       "ddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddd"},
      {"an expression over the assembly's variables", 3, kMemberColumnFormula, "Length * Width / 100", kDone,
       "Length * Width / 100"},
      {"an expression too long for a member keeps the old one", 2, kMemberColumnFormula,
       "Length * 1.5 + Width * 2.5 + Length * 3.5 + Width * 4.5 + Length * 5.5 + Width * 6.5 + Length * 7.5 + "
       "Width * 8.5 + Length * 9.5 + Width * 10.5",
       kMsgFormulaTooComplex, "2 * (Length + Width)"},
      {"an empty expression", 3, kMemberColumnFormula, "", kDone, ""},
      {"no such member", 4, kMemberColumnCsi, "1", kNotFound, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared for each row, so a set flag comes from this row's change.
    buf_->dirty = 0;
    EXPECT_EQ(AssemblyMemberCellSet(buf_, c.member, c.column, c.typed), c.result);
    EXPECT_EQ(Cell(c.member, c.column), c.shown);
    if (c.result == kDone) EXPECT_EQ(buf_->dirty, 1);
  }
  AssemblyMemberTogglePicked(buf_, 1);
  EXPECT_EQ(Cell(1, kMemberColumnCode), "Pick");
  // The second toggle brings back "0020": marking a member as picked hides its code but does not
  // erase it.
  AssemblyMemberTogglePicked(buf_, 1);
  EXPECT_EQ(Cell(1, kMemberColumnCode), "0020");
  // An unknown name does not compile: its message, and the text kept in the error form.
  EXPECT_EQ(AssemblyMemberCellSet(buf_, 3, kMemberColumnFormula, "Depth * 2"), kMsgNoSuchVariable);
  EXPECT_EQ(Cell(3, kMemberColumnFormula), "ERROR: Depth * 2");
  // An expression that did not compile does not block the save; its error text is stored and read
  // back like the others.
  ASSERT_EQ(AssemblyEditorSave(buf_, true), kDone);
  EXPECT_EQ(Stored("SLAB"),
            "ddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddd|Slab Volume(Length, Width, 4), "
            "Edge blocking|2 * (Length + Width), A note without an item|ERROR: Depth * 2");
}

}  // namespace
