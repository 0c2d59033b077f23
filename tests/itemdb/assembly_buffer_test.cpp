// The assembly buffer over the sample database with one more assembly that
// has no members ("NONE", between FTG24 and PART1): every move of a read from
// every kind of start, members in set order with the block growing, the
// formula images of the assembly and of its members, storing an image back,
// counting, and the failures (no database, an empty database, no memory).
#include "itemdb/assembly_buffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "formula/formula_compiler.h"
#include "formula/formula_printer.h"
#include "formula/formula_view.h"
#include "itemdb/db_tool_open.h"
#include "itemdb/item_db_open.h"
#include "platform/dbengine/db_engine.h"
#include "platform/os/mem.h"
#include "platform/os/message_ids.h"
#include "platform/os/text.h"
#include "sample_db_fixture.h"

namespace {

// Drives an assembly buffer against a sample database that is built once for the suite and opened
// afresh for each test. The usual path is a read by code or by move, which fills the record and
// the member block, then AssemblyMemberMakeCurrent, which builds the formula image that the tests
// print, recompile or store back. Members are numbered from 1, and number 0 stands for the
// assembly itself. Calls that may grow the block take the address of buf_, so a member pointer
// must not be kept across them.
class AssemblyBufferTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new TempDir;
    name_ = new std::string(SampleDbMake(*dir_));
    std::string why;
    ASSERT_EQ(ItemDbToolOpen(name_->c_str(), true, &why), kDone) << why;
    DbAssembly none{};
    // Five bytes copy the four letters and the terminator.
    std::memcpy(none.code, "NONE", 5);
    std::strcpy(none.name, "No members");
    ASSERT_EQ(DbRecordCreate(kDbFirst, R_ASSEMBLY, &none, sizeof none), kDbOkay);
    // Closed again because each test opens the database itself in SetUp.
    ItemDbToolClose();
  }
  static void TearDownTestSuite() {
    delete name_;
    delete dir_;
  }
  void SetUp() override {
    ASSERT_EQ(ItemDbOpen(name_->c_str(), kItemDbShared), kDone);
    ASSERT_EQ(AssemblyBufferCreate(&buf_), kDone);
  }
  void TearDown() override {
    // Comes first because an assertion that ends a test early can leave allocation failure
    // switched on.
    MemFailOff();
    AssemblyBufferFree(buf_);
    ItemDbShutdown();
  }

  std::string Held() const {
    char code[7];
    AssemblyBufferCode(*buf_, code);
    return code;
  }
  std::string Descriptions() const {
    std::string all;
    for (int32_t n = 1; n <= AssemblyMemberCount(*buf_); ++n) {
      // Room for 70 characters and a terminator; the copy is limited to 70.
      char d[71];
      TextCopyN(d, sizeof d, AssemblyMember(*buf_, n)->descrip, sizeof d - 1);
      all += std::string(all.empty() ? "" : "|") + d;
    }
    return all;
  }
  // The current image printed, as the editors show it.
  std::string Printed() {
    // The view refers to the image inside the buffer, so the text shows whatever was last made
    // current or compiled there, stored or not.
    FormulaView v = FormulaViewOfAssembly(&buf_->image);
    char text[256];
    EXPECT_EQ(FormulaPrint(v, text, sizeof text, 0), kDone);
    return text;
  }

  // Pointers, because SetUpTestSuite creates the objects and TearDownTestSuite deletes them, while
  // gtest constructs a new fixture object for each test.
  static TempDir* dir_;
  static std::string* name_;
  AssemblyBuffer* buf_ = nullptr;
};
TempDir* AssemblyBufferTest::dir_ = nullptr;
std::string* AssemblyBufferTest::name_ = nullptr;

TEST_F(AssemblyBufferTest, ReadMovesFromEveryStart) {
  struct Case {
    const char* start;  // "" for a new buffer
    int move;
    Code result;
    const char* code;  // afterwards
  };
  // An empty start has no position, so next and previous both land on the first assembly, ASPH3.
  // The plain numbers 7 and -9 end at the last and the first assembly. XYZ is not in the database:
  // moves relative to it fail, but a move to the last record needs no starting point and succeeds.
  const Case cases[] = {
      {"", kAssemblyReread, kDone, "ASPH3"},
      {"", kAssemblyNext, kDone, "ASPH3"},
      {"", kAssemblyPrevious, kDone, "ASPH3"},
      {"", kAssemblyLast, kDone, "WALL6"},
      {"", kAssemblyFirst, kDone, "ASPH3"},
      {"DOOR1", kAssemblyReread, kDone, "DOOR1"},
      {"DOOR1", kAssemblyNext, kDone, "FTG24"},
      {"DOOR1", kAssemblyPrevious, kDone, "ASPH3"},
      {"DOOR1", 7, kDone, "WALL6"},
      {"DOOR1", -9, kDone, "ASPH3"},
      {"FTG24", kAssemblyNext, kDone, "NONE"},
      {"PART1", kAssemblyPrevious, kDone, "NONE"},
      {"ASPH3", kAssemblyPrevious, kMsgNoPreviousRecord, "ASPH3"},
      {"WALL6", kAssemblyNext, kMsgNoNextRecord, "WALL6"},
      {"XYZ", kAssemblyReread, kMsgRecordNotFound, "XYZ"},
      {"XYZ", kAssemblyNext, kMsgRecordNotFound, "XYZ"},
      {"XYZ", kAssemblyLast, kDone, "WALL6"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.start) + " move " + std::to_string(c.move));
    // Without this a row would start from wherever the row before it ended.
    AssemblyBufferClear(buf_);
    bool missing = std::string(c.start) == "XYZ";
    // A failed read still leaves the code asked for in the buffer, which is how the XYZ rows get a
    // start that does not exist.
    if (*c.start) ASSERT_EQ(AssemblyReadByCode(&buf_, c.start), missing ? kMsgRecordNotFound : kDone);
    // Set by hand so that both outcomes show: a successful read must clear it, a failed one must
    // not touch it.
    buf_->dirty = 1;
    EXPECT_EQ(AssemblyRead(&buf_, c.move), c.result);
    EXPECT_EQ(Held(), c.code);
    EXPECT_EQ(buf_->dirty, c.result == kDone ? 0 : 1);  // a failed move leaves the buffer alone
    if (c.result == kDone) EXPECT_EQ(std::string(buf_->record.code), c.code);
  }
}

TEST_F(AssemblyBufferTest, MembersComeInSetOrderAndTheBlockGrows) {
  // A new buffer has room for one member, so reading the six of PART1 has to grow it.
  ASSERT_EQ(buf_->capacity, 1);
  ASSERT_EQ(AssemblyReadByCode(&buf_, "PART1"), kDone);
  EXPECT_EQ(AssemblyMemberCount(*buf_), 6);
  EXPECT_GE(buf_->capacity, 6);
  EXPECT_EQ(Descriptions(),
            "Metal stud partition, 3-5/8 in 25 ga, 16 in oc|Gypsum board, 5/8 in, type X|"
            "Taping and finishing, level 4|Sound attenuation batt, 3-1/2 in|"
            "Paint walls, latex, primer and 2 coats, roller|Rubber base, 4 in, coved");
  // Used only until the next read, which replaces the members in the block.
  const DbAssyMember* first = AssemblyMember(*buf_, 1);
  EXPECT_EQ(first->minSec, 9110);
  EXPECT_EQ(std::string(first->itemCode), "0010");
  EXPECT_EQ(first->group, 0);
  EXPECT_EQ(AssemblyMember(*buf_, 0), nullptr);
  EXPECT_EQ(AssemblyMember(*buf_, 7), nullptr);

  // A member picked at takeoff keeps its mark; a smaller assembly and one
  // without members replace the members, in the same grown block.
  int32_t capacity = buf_->capacity;
  ASSERT_EQ(AssemblyReadByCode(&buf_, "DOOR1"), kDone);
  EXPECT_EQ(AssemblyMemberCount(*buf_), 6);
  EXPECT_EQ(AssemblyMember(*buf_, 4)->group, kAssyMemberPicked);
  EXPECT_EQ(AssemblyMember(*buf_, 3)->group, 0);
  ASSERT_EQ(AssemblyReadByCode(&buf_, "NONE"), kDone);
  EXPECT_EQ(AssemblyMemberCount(*buf_), 0);
  EXPECT_EQ(AssemblyMember(*buf_, 1), nullptr);
  EXPECT_EQ(buf_->capacity, capacity);
  // Number 0 is the assembly's own formula, so it can be made current even when there are no
  // members.
  EXPECT_EQ(AssemblyMemberMakeCurrent(buf_, 0), kDone);
}

TEST_F(AssemblyBufferTest, MembersAppendedAndRemoved) {
  ASSERT_EQ(AssemblyReadByCode(&buf_, "SOG4"), kDone);
  int32_t n = AssemblyMemberCount(*buf_);
  ASSERT_GE(n, 3);
  // Copied before the removal, because removing member 2 moves the third one down into its place.
  std::string third = AssemblyMember(*buf_, 3)->descrip;
  ASSERT_EQ(AssemblyMemberRemove(buf_, 2), kDone);
  EXPECT_EQ(AssemblyMemberCount(*buf_), n - 1);
  EXPECT_EQ(std::string(AssemblyMember(*buf_, 2)->descrip), third);
  EXPECT_EQ(AssemblyMember(*buf_, n), nullptr);
  // After the removal the numbers run from 1 to n - 1, so n itself is now refused too.
  for (int32_t bad : {0, n, -3}) EXPECT_EQ(AssemblyMemberRemove(buf_, bad), kNotFound) << bad;

  DbAssyMember added{};
  added.minSec = 3310;
  std::strcpy(added.itemCode, "0050");
  added.group = kAssyMemberPicked;
  std::strcpy(added.descrip, "Added last");
  ASSERT_EQ(AssemblyMemberAppend(&buf_, added), kDone);  // into the freed slot
  // From here the next allocation fails. The append needs one only because the count is back at n
  // and the block has no spare slot; a change in how the block grows would change this result.
  MemFailAfter(0);
  EXPECT_EQ(AssemblyMemberAppend(&buf_, added), kOutOfMemoryAssembly);  // the block is full
  MemFailOff();
  EXPECT_EQ(AssemblyMemberCount(*buf_), n);
  EXPECT_EQ(std::string(AssemblyMember(*buf_, n)->descrip), "Added last");
  EXPECT_EQ(AssemblyMember(*buf_, n)->group, kAssyMemberPicked);
}

TEST_F(AssemblyBufferTest, MakeMemberCurrentBuildsEachImage) {
  ASSERT_EQ(AssemblyReadByCode(&buf_, "PART1"), kDone);
  ASSERT_EQ(AssemblyMemberMakeCurrent(buf_, 0), kDone);
  // The reference stays good for the whole test, since making a member current works in the same
  // block.
  const AssemblyFormulaImage& image = buf_->image;
  EXPECT_EQ(image.code, 0);
  EXPECT_EQ(std::string(image.name), "Partition, 3-5/8 in metal studs, 5/8 in GWB both sides, painted");
  uint32_t flags = image.flags;
  // kFormulaModified is in the mask but not in the expected value, so a freshly built image must
  // have it clear.
  EXPECT_EQ(flags & (kFormulaVarsFixed | kFormulaAssembly | kFormulaAssemblyOwn | kFormulaModified),
            kFormulaVarsFixed | kFormulaAssembly | kFormulaAssemblyOwn);
  EXPECT_EQ(image.nVars, 3);
  EXPECT_EQ(Printed(), "Length * Height - Openings");

  struct Case {
    int32_t n;
    const char* name;
    const char* printed;
  };
  const Case members[] = {
      {2, "Gypsum board, 5/8 in, type X", "2 * (Length * Height - Openings) * 1.1"},
      {6, "Rubber base, 4 in, coved", "2 * Length"},
  };
  for (const Case& m : members) {
    SCOPED_TRACE(m.n);
    ASSERT_EQ(AssemblyMemberMakeCurrent(buf_, m.n), kDone);
    EXPECT_EQ(image.code, m.n);
    EXPECT_EQ(std::string(image.name), m.name);
    flags = image.flags;
    // kFormulaAssemblyOwn is in the mask but not expected here: it marks the assembly's own
    // formula, not a member's.
    EXPECT_EQ(flags & (kFormulaVarsFixed | kFormulaAssembly | kFormulaAssemblyOwn),
              kFormulaVarsFixed | kFormulaAssembly);
    EXPECT_EQ(image.nVars, 3);  // the variables are always the assembly's
    EXPECT_EQ(Printed(), m.printed);
  }
  for (int32_t n : {-1, 7, 1000}) EXPECT_EQ(AssemblyMemberMakeCurrent(buf_, n), kNotFound) << n;
  EXPECT_EQ(image.code, 6);  // a refused member leaves the image alone
}

TEST_F(AssemblyBufferTest, StoringTheCurrentImage) {
  ASSERT_EQ(AssemblyReadByCode(&buf_, "PART1"), kDone);
  ASSERT_EQ(AssemblyMemberMakeCurrent(buf_, 6), kDone);
  // Taken once and used throughout: it refers to the image in place, so what is compiled through
  // it is what AssemblyCurrentStore stores.
  FormulaView v = FormulaViewOfAssembly(&buf_->image);

  // A stream longer than 60 bytes is refused: the member keeps its expression.
  std::vector<uint8_t> before(AssemblyMember(buf_, 6)->bytes, AssemblyMember(buf_, 6)->bytes + 104);
  // 61 is one byte over the limit, the smallest length that must be refused.
  FormulaViewSetStreamLength(v, 61);
  EXPECT_EQ(AssemblyCurrentStore(buf_), kMsgFormulaTooComplex);
  EXPECT_EQ(std::vector<uint8_t>(AssemblyMember(buf_, 6)->bytes, AssemblyMember(buf_, 6)->bytes + 104), before);
  EXPECT_EQ(buf_->dirty, 0);

  // Rebuilds the image from the member, which drops the length forced on it above.
  ASSERT_EQ(AssemblyMemberMakeCurrent(buf_, 6), kDone);
  EXPECT_EQ(FormulaCompile(v, "3 * Length", nullptr), kDone);
  EXPECT_EQ(AssemblyCurrentStore(buf_), kDone);
  EXPECT_EQ(buf_->dirty, 1);
  // Switching to the assembly and back makes the text printed for member 6 come from the stored
  // member, not from an image left over from compiling.
  ASSERT_EQ(AssemblyMemberMakeCurrent(buf_, 0), kDone);
  EXPECT_EQ(Printed(), "Length * Height - Openings");
  ASSERT_EQ(AssemblyMemberMakeCurrent(buf_, 6), kDone);
  EXPECT_EQ(Printed(), "3 * Length");

  // An image whose member is gone stores nowhere.
  buf_->image.code = 9;
  EXPECT_EQ(AssemblyCurrentStore(buf_), kNotFound);
}

TEST_F(AssemblyBufferTest, CountAndFailures) {
  int32_t count = -1;
  EXPECT_EQ(AssemblyCount(&count), kDone);
  // The assembly without members is counted as well.
  EXPECT_EQ(count, 8);

  // Out of memory while growing: the members read so far stay, the block is
  // still the caller's.
  MemFailAfter(0);
  // The first member fits the new buffer's single slot; the second needs a larger block, so the
  // read stops with a count of 1.
  EXPECT_EQ(AssemblyReadByCode(&buf_, "PART1"), kOutOfMemoryAssembly);
  EXPECT_EQ(AssemblyMemberCount(*buf_), 1);
  EXPECT_EQ(Held(), "PART1");
  MemFailOff();
  // The code was kept by the failed read, so a reread is enough to fetch all six members.
  EXPECT_EQ(AssemblyRead(&buf_, kAssemblyReread), kDone);
  EXPECT_EQ(AssemblyMemberCount(*buf_), 6);

  AssemblyBuffer* none = nullptr;
  MemFailAfter(0);
  EXPECT_EQ(AssemblyBufferCreate(&none), kOutOfMemoryAssembly);
  EXPECT_EQ(none, nullptr);
  MemFailOff();

  // Closes the database early while the buffer lives on; TearDown then calls the shutdown a second
  // time.
  ItemDbShutdown();
  EXPECT_EQ(AssemblyRead(&buf_, kAssemblyNext), kMsgNoDatabase);
  EXPECT_EQ(AssemblyCount(&count), kMsgNoDatabase);
  // The count was 8 from the call above, so the failing call itself must have set it to 0.
  EXPECT_EQ(count, 0);
}

// Stands outside the fixture because it needs a database with no records, so it does its own setup
// and cleanup.
TEST(AssemblyBufferEmptyDb, ReadingAnEmptyDatabaseFindsNothing) {
  TempDir dir;
  CoreInit();
  std::string name = dir.File("EMPTY");
  ASSERT_EQ(ItemDbCreate(name.c_str()), kDone);
  ASSERT_EQ(ItemDbOpen(name.c_str(), kItemDbShared), kDone);
  AssemblyBuffer* buf = nullptr;
  ASSERT_EQ(AssemblyBufferCreate(&buf), kDone);
  // A reread on a new buffer falls back to the first record; with no records, that search reports
  // no previous one.
  EXPECT_EQ(AssemblyRead(&buf, kAssemblyReread), kMsgNoPreviousRecord);
  EXPECT_EQ(AssemblyRead(&buf, kAssemblyLast), kMsgNoNextRecord);
  int32_t count = -1;
  EXPECT_EQ(AssemblyCount(&count), kDone);
  EXPECT_EQ(count, 0);
  AssemblyBufferFree(buf);
  ItemDbShutdown();
}

}  // namespace
