// The estimate record requests of extension modules, against a real
// estimate: what each request gives, what it leaves in the module's block and
// buffer, and what the estimate holds afterwards.
#include "shell/extension_request.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "estimate/sort_fixture.h"

namespace {

// Serve plays the part of the shell: it passes the open estimate, the module's block and a
// stand-alone combo function. Results are then read from the block, from the buffer and from the
// estimate.
class ExtensionRequestTest : public SortEstimate {
 protected:
  // Starts zeroed, so the estimate field is null, which means the open estimate. Tests that need a
  // combo or another handle set it afterwards.
  TarvikRequest Block(int16_t type, int32_t index, void* buffer, uint16_t size, int16_t table = kTableLists) {
    TarvikRequest r{};
    r.table = table;
    r.type = type;
    r.index = index;
    r.buffer = buffer;
    r.size = size;
    return r;
  }
  int32_t Serve(unsigned type, TarvikRequest* r) { return ExtensionRequestServe(h_, type, r, &Add, this); }
  std::string ListName(int16_t list) {
    char name[40] = "";
    // "-" stands for a list whose name could not be read, so it cannot be confused with an empty
    // name.
    return EstimateListName(h_, list, name, sizeof name) == kDone ? name : "-";
  }
  ListEntry Entry(int16_t list, int32_t index) {
    // If the read fails, the expectation reports it and a zeroed entry is returned, so the
    // caller's name check fails as well.
    ListEntry e{};
    EXPECT_EQ(RecordRead(h_, kTableLists, list, index, &e, sizeof e), kDone);
    return e;
  }
  // Plays a combo box: it returns the position of the new line, or -1 when comboRoom_ is used up.
  // The fill request passes ctx back unchanged, which is how this static function finds the test.
  static int32_t Add(void* ctx, uint16_t combo, const char* text, int32_t data) {
    auto* self = static_cast<ExtensionRequestTest*>(ctx);
    if (static_cast<int>(self->added_.size()) >= self->comboRoom_) return -1;
    self->added_.push_back(std::string(text) + "=" + std::to_string(data));
    return static_cast<int32_t>(self->added_.size()) - 1;
  }
  std::vector<std::string> added_;
  int comboRoom_ = 100;
};

TEST_F(ExtensionRequestTest, EstimateHandleNullIsTheOpenOneAnotherIsRefused) {
  std::array<uint8_t, 64> buf{};
  TarvikRequest r = Block(kLocationListType, 0, buf.data(), 64);
  EXPECT_EQ(Serve(TARVIK_REQUEST_READ, &r), kDone);
  EXPECT_EQ(static_cast<void*>(r.estimate), static_cast<void*>(h_)) << "written back";

  // The address of any local will do, as it only has to differ from the open estimate's handle.
  int other = 0;
  buf.fill(0xAB);
  r.estimate = &other;
  EXPECT_EQ(Serve(TARVIK_REQUEST_READ, &r), kNotDone);
  EXPECT_EQ(buf[16], 0xAB) << "nothing read for a foreign handle";
  // Without a block there is nowhere to read a type or write a handle, and the answer is a code of
  // its own, not kNotDone.
  EXPECT_EQ(Serve(TARVIK_REQUEST_FILL_COMBO, nullptr), kFirstMessage);

  r.estimate = nullptr;
  EXPECT_EQ(ExtensionRequestServe(nullptr, TARVIK_REQUEST_READ, &r, &Add, this), 0) << "no estimate anywhere";
  EXPECT_EQ(static_cast<void*>(r.estimate), nullptr);
  // A request number that is not known gives 0.
  EXPECT_EQ(Serve(9, &r), 0);
}

TEST_F(ExtensionRequestTest, ReadOfAListsEntryZeroGivesItsNameAndTouchesNothingElse) {
  ASSERT_EQ(Location("Attic"), 1);
  std::array<uint8_t, 80> buf;
  // A pattern the read would not write by itself, so every byte still holding 0xAB was left alone.
  buf.fill(0xAB);
  TarvikRequest r = Block(kLocationListType, 0, buf.data(), 80);
  ASSERT_EQ(Serve(TARVIK_REQUEST_READ, &r), kDone);
  int32_t size;
  int16_t at8, at52;
  std::memcpy(&size, &buf[0], 4);
  std::memcpy(&at8, &buf[8], 2);
  std::memcpy(&at52, &buf[52], 2);
  EXPECT_EQ(size, 64);
  EXPECT_EQ(at8, kLocationListType);
  EXPECT_EQ(at52, kLocationListType);
  EXPECT_STREQ(reinterpret_cast<const char*>(&buf[16]), "Location") << "not the (Unassigned) entry";
  // The name starts at 16 and takes eight letters and a zero, up to 24, so 25 is the first byte
  // after it. Bytes 63 and 64 lie on both sides of the entry's end.
  for (int i : {4, 5, 6, 7, 10, 15, 25, 51, 54, 63, 64, 79}) EXPECT_EQ(buf[i], 0xAB) << i;

  // A real entry is read as stored; too small a buffer for the built entry is refused.
  ListEntry e{};
  r = Block(kLocationListType, 1, &e, sizeof e);
  ASSERT_EQ(Serve(TARVIK_REQUEST_READ, &r), kDone);
  EXPECT_STREQ(e.name, "Attic");
  buf.fill(0xAB);
  // One byte less than the 64 of the built entry. The buffer stays as it was; nothing is cut to
  // fit.
  r = Block(kLocationListType, 0, buf.data(), 63);
  EXPECT_EQ(Serve(TARVIK_REQUEST_READ, &r), kNotDone);
  EXPECT_EQ(buf[0], 0xAB);
  r = Block(50, 0, buf.data(), 64);
  EXPECT_EQ(Serve(TARVIK_REQUEST_READ, &r), kNotFound) << "a list that does not exist";
}

TEST_F(ExtensionRequestTest, WriteAppendsWhenLargerOrNewAndOverwritesOtherwise) {
  ASSERT_EQ(Location("Attic"), 1);
  // Larger than the stored entry: appended, the old one stays.
  std::array<uint8_t, 96> big{};
  ListEntry shape = ListEntryMake(kLocationListType, "Big");
  // A valid entry at the front and zeros behind it, so the record is well formed but longer than
  // the stored one.
  std::memcpy(big.data(), &shape, sizeof shape);
  TarvikRequest r = Block(kLocationListType, 1, big.data(), 96);
  ASSERT_EQ(Serve(TARVIK_REQUEST_WRITE, &r), kDone);
  // The block comes back with the entry's real place: 0 is the list's own name, 1 is "Attic", so
  // the appended one is 2.
  EXPECT_EQ(int32_t{r.index}, 2);
  EXPECT_STREQ(Entry(kLocationListType, 1).name, "Attic");
  EXPECT_STREQ(Entry(kLocationListType, 2).name, "Big");
  // The same size: in place.
  ListEntry renamed = ListEntryMake(kLocationListType, "Loft");
  r = Block(kLocationListType, 1, &renamed, sizeof renamed);
  ASSERT_EQ(Serve(TARVIK_REQUEST_WRITE, &r), kDone);
  EXPECT_EQ(int32_t{r.index}, 1);
  EXPECT_STREQ(Entry(kLocationListType, 1).name, "Loft");
  // The list's name, "Loft" and "Big"; writing in place added nothing.
  EXPECT_EQ(TableCount(h_, kTableLists, kLocationListType), 3);

  // Index 0 of a list that does not exist yet: made with its default name, then appended.
  std::array<uint8_t, 40> raw{};
  r = Block(65, 0, raw.data(), 40);
  ASSERT_EQ(Serve(TARVIK_REQUEST_WRITE, &r), kDone);
  EXPECT_EQ(int32_t{r.index}, 1);
  // The entry with the default name and the one just written, which is why index 0 came back as 1.
  EXPECT_EQ(TableCount(h_, kTableLists, 65), 2);
  // Beyond the end: appended.
  r = Block(65, 40, raw.data(), 40);
  ASSERT_EQ(Serve(TARVIK_REQUEST_WRITE, &r), kDone);
  EXPECT_EQ(int32_t{r.index}, 2);
  // Shorter than a record header: refused.
  r = Block(65, 1, raw.data(), 15);
  EXPECT_EQ(Serve(TARVIK_REQUEST_WRITE, &r), kNotDone);

  r = Block(65, 1, nullptr, 0);
  EXPECT_EQ(Serve(TARVIK_REQUEST_DELETE, &r), kDone);
  // The list held three entries after the second append, so the deletion leaves two.
  EXPECT_EQ(TableCount(h_, kTableLists, 65), 2);
}

TEST_F(ExtensionRequestTest, FindOrCreateListByName) {
  // The cases share one estimate and depend on their order. "Phase" takes list 49, so "Floor",
  // asking for 49, moves to 40, and "Zone", asking for 40, gets 41. "PHASE" asks for 55 but finds
  // the list made at 49.
  struct Case {
    const char* name;
    int16_t type;
    int32_t result;
  } cases[] = {
      {"location", 49, kLocationListType},  // an existing list, in other letter case
      {"Phase", 49, 49},                    // the requested list has no name: made there
      {"Floor", 49, 40},                    // it has: the first free of 40..54
      {"Zone", 40, 41},
      {"PHASE", 55, 49},
      {"Takeoff shapes", 64, 0},
      {"Other name", 64, 0},  // exists: left as it is
      {"Anything", 16, 0},
  };
  for (const Case& c : cases) {
    // The size includes the closing zero.
    TarvikRequest r = Block(c.type, 0, const_cast<char*>(c.name), static_cast<uint16_t>(std::strlen(c.name) + 1));
    EXPECT_EQ(Serve(TARVIK_REQUEST_LIST_BY_NAME, &r), c.result) << c.name;
  }
  EXPECT_EQ(ListName(49), "Phase");
  EXPECT_EQ(ListName(40), "Floor");
  EXPECT_EQ(ListName(41), "Zone");
  EXPECT_TRUE(TableExists(h_, kTableLists, 64));

  // The name is read only as far as the block's size says.
  char unterminated[4] = {'W', 'b', 's', '1'};
  // Size 3 leaves out the fourth character, so the list becomes "Wbs" even though the array has no
  // closing zero.
  TarvikRequest r = Block(50, 0, unterminated, 3);
  EXPECT_EQ(Serve(TARVIK_REQUEST_LIST_BY_NAME, &r), 50);
  EXPECT_EQ(ListName(50), "Wbs");
}

TEST_F(ExtensionRequestTest, FillComboAddsEntriesFromOneUntilRefused) {
  ASSERT_EQ(Location("Attic"), 1);
  ASSERT_EQ(Location("Basement"), 2);
  ASSERT_EQ(Location("Roof"), 3);
  TarvikRequest r = Block(kLocationListType, 0, nullptr, 0);
  r.combo = 7;
  // The result is the position of the last line added, so three entries give 2. Entry 0 holds the
  // list's name and is left out, and each line carries its entry number as data.
  EXPECT_EQ(Serve(TARVIK_REQUEST_FILL_COMBO, &r), 2);
  EXPECT_EQ(added_, (std::vector<std::string>{"Attic=1", "Basement=2", "Roof=3"}));
  added_.clear();
  comboRoom_ = 2;
  // The third entry is refused, which ends the filling; the result still names the last line that
  // went in.
  EXPECT_EQ(Serve(TARVIK_REQUEST_FILL_COMBO, &r), 1);
  EXPECT_EQ(added_.size(), 2u);
  added_.clear();
  ASSERT_EQ(EstimateListCreate(h_, 50, nullptr), kDone);
  r.type = 50;
  EXPECT_EQ(Serve(TARVIK_REQUEST_FILL_COMBO, &r), -1) << "no entries";
  r.type = 64;
  // For this type the result is 0, not the -1 of an empty list, and nothing is added.
  EXPECT_EQ(Serve(TARVIK_REQUEST_FILL_COMBO, &r), 0);
  EXPECT_TRUE(added_.empty());
}

}  // namespace
