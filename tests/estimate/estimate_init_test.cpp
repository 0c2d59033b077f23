/*
 * Makes estimate files in a temporary folder and checks what a new one holds, how lists are added
 * and how CSV rows are appended. The fixture opens a file, initializes it and leaves the open
 * handle to the test; Reopen closes and opens it again, so that later reads come from what was
 * stored. The test that counts commits does without the fixture, because the file faults must be
 * installed before the first open. Refused input is checked by comparing the whole file with a
 * copy of its bytes taken before the call.
 */
#include "estimate/estimate_init.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "estimate/estimate_add_csv.h"
#include "estimate/item.h"
#include "estimate/list_entry.h"
#include "platform/os/file_fault.h"
#include "store/est_check.h"
#include "store/est_file.h"
#include "store/est_format.h"
#include "store/record.h"
#include "store/table.h"
#include "support/temp_dir.h"

namespace {

std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class EstimateFile : public testing::Test {
 protected:
  // ASSERT stops at the first failure, so EstimateInitialize does not run on a handle that was not
  // opened.
  void SetUp() override {
    path_ = dir_.File("job.est");
    ASSERT_EQ(EstFileOpen(path_.c_str(), 0, OF_CREATE | OF_READWRITE, &h_), kDone);
    ASSERT_EQ(EstimateInitialize(h_), kDone);
  }
  void TearDown() override {
    // The handle is null if an open failed, in SetUp or in Reopen, and then there is nothing to
    // close.
    if (h_) {
      EXPECT_EQ(EstFileClose(h_, true), kDone);
    }
  }
  void Reopen() {
    ASSERT_EQ(EstFileClose(h_, true), kDone);
    // Cleared before the open, so that TearDown does not close the old handle a second time if the
    // open fails.
    h_ = nullptr;
    ASSERT_EQ(EstFileOpen(path_.c_str(), 0, OF_READWRITE, &h_), kDone);
  }
  std::string Name(int info) {
    char name[64] = "?";
    // EXPECT rather than ASSERT, because a fatal assertion can't be used in a function that
    // returns a value.
    EXPECT_EQ(TableNameGet(h_, info, name, sizeof name), kDone);
    return name;
  }

  TempDir dir_;
  std::string path_;
  EstFileHandle* h_ = nullptr;
};

TEST_F(EstimateFile, InitializeMakesTheStandardTables) {
  // The header is read below from the raw file, so the tables must have been written and the file
  // closed once.
  Reopen();
  // The directory lists the four tables in creation order.
  FileHeader header;
  std::string bytes = FileBytes(path_);
  ASSERT_GE(bytes.size(), sizeof header);
  std::memcpy(&header, bytes.data(), sizeof header);
  // Pairs of table id and record type. The order matters, since entry i of the directory is
  // compared with row i.
  const int16_t expected[4][2] = {{4, 30}, {2, 16}, {2, 48}, {2, 43}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(header.dir[i].tableId, expected[i][0]) << i;
    EXPECT_EQ(header.dir[i].recordType, expected[i][1]) << i;
  }
  // A table id of 0 in the fifth entry shows that nothing follows the four tables.
  EXPECT_EQ(header.dir[4].tableId, 0);

  EXPECT_EQ(TableCount(h_, kTableInfo, kTypeTableInfo), 128);
  EXPECT_EQ(TableCount(h_, kTableLists, kTypeItem), 0);
  EXPECT_EQ(Name(48), "Location");
  EXPECT_EQ(Name(43), "Assembly");

  ListEntry entry;
  ASSERT_EQ(TableCount(h_, kTableLists, 48), 1);
  ASSERT_EQ(RecordRead(h_, kTableLists, 48, 0, &entry, sizeof entry), kDone);
  // The unary plus yields a copy of the field's value, so the macro binds its reference to that
  // copy and not to the field inside the record.
  EXPECT_EQ(+entry.size, 64);
  EXPECT_EQ(+entry.recordType, 48);
  EXPECT_EQ(+entry.listType, 48);
  EXPECT_STREQ(entry.name, "(Unassigned)");

  EstItem none;
  ASSERT_EQ(TableCount(h_, kTableLists, 43), 1);
  ASSERT_EQ(RecordRead(h_, kTableLists, 43, 0, &none, sizeof none), kDone);
  EXPECT_EQ(+none.size, 400);
  EXPECT_EQ(+none.recordType, 43);
  EXPECT_EQ(+none.recordClass, 16);
  EXPECT_STREQ(none.description, "(No Assembly)");
  // This placeholder has type 43 and stands for no assembly, so it must not be editable.
  EXPECT_FALSE(ItemIsEditable(none));
}

// A new file's tables come in one session: one commit when the file is
// made and two for all four tables, none more at the closing commit. Cut or
// powered off at any write, the file checks clean and holds either no table
// or all four.
TEST(EstimateInitialize, MakesTheTablesWithThreeCommitsAndAnyCutLeavesNoneOrAll) {
  TempDir dir;
  std::string path = dir.File("new.est");
  // An empty plan makes nothing fail; it is installed for its counts of commits and writes, which
  // set the bounds of the loops below.
  FileFaultInstall(FileFaultPlan{});
  EstFileHandle* h = nullptr;
  ASSERT_EQ(EstFileOpen(path.c_str(), 0, OF_CREATE | OF_READWRITE, &h), kDone);
  ASSERT_EQ(EstimateInitialize(h), kDone);
  ASSERT_EQ(EstFileClose(h, true), kDone);
  FileFaultCounts counts = FileFaultCountsGet();
  FileFaultRemove();
  EXPECT_EQ(counts.commits, 3);
  ASSERT_GT(counts.writes, 2);
  // Both kinds of failure are tried at each write of the counted run, from write 0 to the last.
  for (bool cut : {true, false}) {
    for (long n = 0; n < counts.writes; ++n) {
      SCOPED_TRACE(testing::Message() << (cut ? "cut" : "power loss") << " at write " << n);
      // Each round must start without a file, or tables left by the round before would be counted
      // as this one's.
      std::remove(path.c_str());
      FileFaultPlan plan;
      plan.failWriteAt = n;
      // Sticky keeps later writes failing too, so the file can't be completed after the cut.
      plan.sticky = true;
      FileFaultInstall(plan);
      h = nullptr;
      // An early fault can make the open itself fail; then there is no handle to initialize or
      // close, and only the file left behind is checked.
      if (EstFileOpen(path.c_str(), 0, OF_CREATE | OF_READWRITE, &h) == kDone) {
        (void)EstimateInitialize(h);
        // The power loss comes before the close, while the file is still open with its work
        // unfinished.
        if (!cut) FileFaultPowerLoss();
        (void)EstFileClose(h, false);
      }
      // Removed before the check, so that the check and the open that follows work without faults.
      FileFaultRemove();
      char why[200] = "";
      Code check = EstFileCheck(path.c_str(), why, sizeof why);
      if (check == kEstInvalid || check == kEstReadFailed) continue;  // the header never reached the disk
      ASSERT_EQ(check, kDone) << why;
      ASSERT_EQ(EstFileOpen(path.c_str(), 0, OF_READ, &h), kDone);
      int tables = 0;
      // Each table found adds 1, so the sum tells none (0) and all (4) from a half-made set (1 to
      // 3).
      for (auto [table, type] : {std::pair{4, 30}, {2, 16}, {2, 48}, {2, 43}})
        tables += TableExists(h, static_cast<int16_t>(table), static_cast<int16_t>(type));
      EXPECT_TRUE(tables == 0 || tables == 4) << tables << " tables";
      // With all four tables there, the placeholder record must be there too; a table without its
      // first entry would be a half-made state.
      if (tables == 4) {
        EXPECT_EQ(TableCount(h, kTableLists, 43), 1);
      }
      ASSERT_EQ(EstFileClose(h, false), kDone);
    }
  }
}

TEST_F(EstimateFile, ListsGetDefaultNamesAndAFirstEntry) {
  // A null or empty name gives the default one. List 48 exists since initialization, so creating
  // it again reports kAlreadyDone and leaves the name "Location" and its single entry as they
  // were.
  struct {
    int16_t list;
    const char* name;
    Code code;
    const char* expectName;
  } cases[] = {
      {45, nullptr, kDone, "Supplier"},        {49, "", kDone, "Wbs1"},
      {52, "Floor", kDone, "Floor"},           {64, nullptr, kDone, "Type64"},
      {48, "Other", kAlreadyDone, "Location"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EstimateListCreate(h_, c.list, c.name), c.code) << c.list;
    EXPECT_EQ(Name(c.list), c.expectName) << c.list;
    ListEntry entry;
    ASSERT_EQ(TableCount(h_, kTableLists, c.list), 1) << c.list;
    ASSERT_EQ(RecordRead(h_, kTableLists, c.list, 0, &entry, sizeof entry), kDone);
    EXPECT_STREQ(entry.name, "(Unassigned)");
    EXPECT_EQ(+entry.listType, c.list);
  }
  // Numbers that are not lists are refused, and no table may be left behind by the attempt.
  for (int16_t bad : {17, 39, 56, 63, 67}) {
    EXPECT_EQ(EstimateListCreate(h_, bad, nullptr), kNotDone) << bad;
    EXPECT_FALSE(TableExists(h_, kTableLists, bad)) << bad;
  }
}

TEST_F(EstimateFile, AddCsvAppendsAllOrNothing) {
  // Starts at -1, so that a count the call did not store can't pass for a result.
  long added = -1;
  ItemCsvError error;
  std::string good =
      "Item Description,Labor Rate,Labor Prod,Takeoff Quantity\n"
      "Footing,20,0.5,10\n"
      "Slab,30,0.1,100\n";
  ASSERT_EQ(EstimateAddCsv(h_, good.data(), good.size(), 1234, &added, &error), kDone) << error.reason;
  EXPECT_EQ(added, 2);
  // Closing and reopening shows that the rows were stored in the file and not just held in memory.
  Reopen();
  ASSERT_EQ(TableCount(h_, kTableLists, kTypeItem), 2);
  EstItem item;
  ASSERT_EQ(RecordRead(h_, kTableLists, kTypeItem, 1, &item, sizeof item), kDone);
  EXPECT_STREQ(item.description, "Slab");
  // Quantity 100 times productivity 0.1 gives 10 hours, and 10 hours at rate 30 give 300.
  EXPECT_EQ(+item.laborTotal, 300);
  EXPECT_EQ(+item.created, 1234);
  EXPECT_EQ(+item.size, 400);
  EXPECT_EQ(+item.recordType, 16);
  EXPECT_EQ(+item.recordClass, 16);
  EXPECT_EQ(+item.flags, 0);

  // A bad last row refuses the whole input and leaves every byte as it was.
  std::string before = FileBytes(path_);
  std::string bad = "Item Description,Takeoff Quantity\nWall,5\nRoof,five\n";
  EXPECT_EQ(EstimateAddCsv(h_, bad.data(), bad.size(), 1, &added, &error), kNotDone);
  EXPECT_EQ(added, 0);
  EXPECT_EQ(error.line, 3);
  EXPECT_EQ(TableCount(h_, kTableLists, kTypeItem), 2);
  EXPECT_EQ(FileBytes(path_), before);

  // A header alone adds nothing.
  EXPECT_EQ(EstimateAddCsv(h_, "Takeoff Quantity\n", 17, 1, &added, &error), kDone);
  EXPECT_EQ(added, 0);
  EXPECT_EQ(FileBytes(path_), before);
}

TEST_F(EstimateFile, AddCsvRefusesItemsBeyondTheTable) {
  // One record short of the limit, so that there is room for exactly one more item.
  std::vector<EstItem> items(kTableMaxRecords - 1);
  for (EstItem& item : items) {
    std::memset(&item, 0, sizeof item);
    // Sets the record's size, type and class after the zero fill, so that the rows are well-formed
    // items.
    ItemClearSums(&item, kItemRecordType);
  }
  int32_t first = 0;
  ASSERT_EQ(RecordsAppend(h_, kTableLists, kTypeItem, static_cast<int32_t>(items.size()), items.data(), sizeof(EstItem),
                          &first),
            kDone);
  long added = 0;
  ItemCsvError error;
  std::string two = "Takeoff Quantity\n1\n2\n";
  std::string before = FileBytes(path_);
  EXPECT_EQ(EstimateAddCsv(h_, two.data(), two.size(), 1, &added, &error), kNotDone);
  EXPECT_EQ(error.line, 3);
  EXPECT_STREQ(error.reason, "more items than the estimate has room for (1)");
  EXPECT_EQ(FileBytes(path_), before);
  // A single item takes the last free place, which shows that the limit itself can be reached.
  std::string one = "Takeoff Quantity\n1\n";
  EXPECT_EQ(EstimateAddCsv(h_, one.data(), one.size(), 1, &added, &error), kDone);
  EXPECT_EQ(TableCount(h_, kTableLists, kTypeItem), kTableMaxRecords);
}

}  // namespace
