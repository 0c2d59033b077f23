// Tarvik.cfg, the width memory and applying filters to the sheet.
#include "sheet/filter_cfg.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/os/mem.h"
#include "platform/os/message_ids.h"
#include "platform/os/profile.h"
#include "platform/os/settings_dir.h"
#include "sheet/filter.h"
#include "sheet/sheet_filters.h"

namespace {

// Uses EXPECT because gtest's ASSERT macros return without a value and cannot stand in a function
// that returns a string.
std::string SettingsFile(const char* name) {
  char path[1024];
  EXPECT_TRUE(SettingsDirPath(name, path, sizeof path));
  return path;
}

// Starts each test without Tarvik.cfg and Tarvik.ini. The open cfg file, the ini contents and the
// block count belong to the whole process, so one test's state would otherwise reach the next.
class FilterCfg : public testing::Test {
 protected:
  void SetUp() override {
    // Closed before the unlink, so the next filter call opens a new file and does not go on with
    // one left open.
    FilterCfgClose();
    unlink(SettingsFile("Tarvik.cfg").c_str());
    unlink(SettingsFile("Tarvik.ini").c_str());
    // All nulls is the Win32 request to flush cached ini contents; without it widths from a
    // deleted file could come back.
    WritePrivateProfileString(nullptr, nullptr, nullptr, nullptr);
    blocks_ = MemLiveBlocks();
  }
  void TearDown() override {
    // Shutdown comes before the block count because the sheet still holds its current filter. A
    // test may have called it already; a second call must also give kDone.
    EXPECT_EQ(SheetFiltersShutdown(&sheet_), kDone);
    FilterCfgClose();
    WritePrivateProfileString(nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(MemLiveBlocks(), blocks_) << "blocks leaked";
  }

  std::map<int, std::string> List() {
    std::map<int, std::string> m;
    // The callback is a plain function pointer, so the lambda captures nothing and the map travels
    // through ctx.
    FilterList([](void* ctx, int n, const char* name) { (*static_cast<std::map<int, std::string>*>(ctx))[n] = name; },
               &m);
    return m;
  }
  // A failed load hands out a filter too, so f is released either way and the code, not the name,
  // decides the answer, as in "error 42".
  std::string Name(int number) {
    Filter* f = nullptr;
    Code c = FilterLoad(number, &f);
    std::string s = f ? f->header->name : "";
    FilterRelease(f);
    return c == kDone ? s : "error " + std::to_string(c);
  }
  // Saves a renamed copy of filter `from`. Zero in *number asks for a free number, which is
  // written back there.
  Code Save(int16_t* number, int from, const char* name) {
    Filter* f = nullptr;
    EXPECT_EQ(FilterLoad(from, &f), kDone);
    Filter* e = nullptr;
    EXPECT_EQ(FilterPrepareEdit(f, &e), kDone);
    // strncpy fills the rest of the 35 bytes with zeros, so nothing of the old name stays behind a
    // shorter or empty one.
    std::strncpy(e->header->name, name, 35);
    Code c = FilterSave(number, e);
    FilterRelease(e);
    FilterRelease(f);
    return c;
  }
  std::vector<uint8_t> CfgBytes() {
    std::vector<uint8_t> v;
    FILE* f = std::fopen(SettingsFile("Tarvik.cfg").c_str(), "rb");
    if (!f) return v;
    int c;
    while ((c = std::fgetc(f)) != EOF) v.push_back(static_cast<uint8_t>(c));
    std::fclose(f);
    return v;
  }
  // Overwrites bytes in place. The file is closed first so that the next load reads the patched
  // bytes from disk, and "r+b" keeps the rest of the file.
  void Patch(long at, const std::vector<uint8_t>& bytes) {
    FilterCfgClose();
    FILE* f = std::fopen(SettingsFile("Tarvik.cfg").c_str(), "r+b");
    ASSERT_NE(f, nullptr);
    std::fseek(f, at, SEEK_SET);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  static std::string Ini(const char* key) {
    char buf[256];
    // The fallback text tells a missing key, "(none)", from a key stored with an empty value.
    GetPrivateProfileString("Tarvik2", key, "(none)", buf, sizeof buf, "Tarvik.ini");
    return buf;
  }

  SheetFilters sheet_;
  long blocks_ = 0;
};

TEST_F(FilterCfg, AMissingFileIsCreatedEmptyAndTheBuiltinsAreListed) {
  auto list = List();
  std::vector<int> numbers;
  for (auto& [n, name] : list) numbers.push_back(n);
  // 10097 to 10099 exist as resources too but are not listed.
  EXPECT_EQ(numbers, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 16, 17, 18, 19}));
  EXPECT_EQ(list[19], "Totals by Location");
  std::vector<uint8_t> cfg = CfgBytes();
  ASSERT_EQ(cfg.size(), 512u);
  EXPECT_EQ(std::memcmp(cfg.data(), "CFG1", 4), 0);
  EXPECT_EQ(cfg[4] | cfg[5] << 8, 512);
  EXPECT_EQ(cfg[14] | cfg[15] << 8, 100);
}

TEST_F(FilterCfg, SavingUnderZeroTakesTwentyOneAndAnEmptyNameBecomesAnon) {
  int16_t n = 0;
  ASSERT_EQ(Save(&n, 1, ""), kDone);
  EXPECT_EQ(n, 21);
  EXPECT_EQ(Name(21), "Anon(21)");
  n = 0;
  ASSERT_EQ(Save(&n, 2, "Mine"), kDone);
  EXPECT_EQ(n, 22);
  std::vector<uint8_t> cfg = CfgBytes();
  // The 512 byte header and two records make 7520 bytes.
  EXPECT_EQ(cfg.size(), 512u + 2 * 3504u) << "fixed records one after the other";
  // Saving again rewrites in place.
  ASSERT_EQ(Save(&n, 3, "Mine again"), kDone);
  EXPECT_EQ(CfgBytes().size(), cfg.size());
  FilterCfgClose();
  EXPECT_EQ(Name(22), "Mine again") << "kept across a reopen";
  Filter* f = nullptr;
  ASSERT_EQ(FilterLoad(22, &f), kDone);
  // The last save under 22 was made from filter 3, hence twelve columns ending in Supplier.
  EXPECT_EQ(f->header->origin, kFilterFromCfg);
  EXPECT_EQ(f->header->number, 22);
  EXPECT_EQ(f->header->columnCount, 12);
  EXPECT_STREQ(FilterLabel(f, 11), "Supplier");
  FilterRelease(f);
}

TEST_F(FilterCfg, ASavedBuiltinNumberReplacesItAndDeletingBringsItBack) {
  int16_t n = 3;
  ASSERT_EQ(Save(&n, 2, "My Materials"), kDone);
  EXPECT_EQ(Name(3), "My Materials");
  EXPECT_EQ(List()[3], "My Materials");
  ASSERT_EQ(FilterDelete(3), kDone);
  EXPECT_EQ(Name(3), "Material Items Only");
  // The built-in filter showing through again is not a stored one, so a second delete finds
  // nothing.
  EXPECT_EQ(FilterDelete(3), kNotFound);
  // The slot is reused by the next save of that number.
  size_t size = CfgBytes().size();
  ASSERT_EQ(Save(&n, 4, "Again"), kDone);
  EXPECT_EQ(CfgBytes().size(), size);
}

TEST_F(FilterCfg, NoFreeNumberAndNumbersOutsideTheSlots) {
  // Takes the 79 numbers 21 to 99. After that zero finds nothing free, and 100 and -2 lie outside
  // the slots.
  for (int i = 21; i < 100; ++i) {
    int16_t n = 0;
    ASSERT_EQ(Save(&n, 7, "x"), kDone);
    ASSERT_EQ(n, i);
  }
  int16_t n = 0;
  EXPECT_EQ(Save(&n, 7, "x"), kMsgFilterLimit);
  n = 100;
  EXPECT_EQ(Save(&n, 7, "x"), kMsgFilterLimit);
  n = -2;
  EXPECT_EQ(Save(&n, 7, "x"), kMsgFilterLimit);
}

TEST_F(FilterCfg, ABadMagicIsReportedOnceAndThenTheFileIsEmpty) {
  int16_t n = 5;
  ASSERT_EQ(Save(&n, 1, "Five"), kDone);
  Patch(0, {'X'});
  Filter* f = nullptr;
  EXPECT_EQ(FilterLoad(5, &f), kMsgFilterCfgCorrupt);
  EXPECT_STREQ(f->header->name, "System Default");
  FilterRelease(f);
  EXPECT_EQ(Name(5), "Equipment Items Only") << "thereafter an empty file";
  n = 0;
  ASSERT_EQ(Save(&n, 1, "Fresh"), kDone);
  EXPECT_EQ(n, 21);
  FilterCfgClose();
  EXPECT_EQ(std::memcmp(CfgBytes().data(), "CFG1", 4), 0) << "the next save wrote the header over";
  EXPECT_EQ(Name(21), "Fresh");
}

TEST_F(FilterCfg, BadRecordsGiveTheDefaultWithTheirMessage) {
  int16_t n = 21;
  ASSERT_EQ(Save(&n, 2, "Two"), kDone);
  // The first record starts at 512 and its version is at byte 44. {0, 2} reads as 512 where 256 is
  // expected; {0, 1} below puts 256 back.
  Patch(512 + 44, {0, 2});
  SheetLayoutSink sink{nullptr, nullptr};
  EXPECT_EQ(SheetFilterApply(&sheet_, 21, nullptr, nullptr, &sink), kMsgFilterCfgVersion);
  EXPECT_EQ(sheet_.number, 0);
  EXPECT_STREQ(sheet_.current->header->name, "System Default");

  Patch(512 + 44, {0, 1});
  Patch(512, {'x'});
  EXPECT_EQ(Name(21), "error 42");
  Patch(512, {'f'});
  Patch(512 + 58, {70, 0});  // 70 columns
  EXPECT_EQ(Name(21), "error 42");
  // The offsets start at byte 16 with four bytes a number, so the one for 21 is at 100.
  Patch(16 + 4 * 21, {0x00, 0x00, 0x00, 0x10});  // an offset far past the end
  EXPECT_EQ(Name(21), "error 42");
  Patch(16 + 4 * 21, {0x10, 0x00, 0x00, 0x00});  // below 512: not stored
  EXPECT_EQ(Name(21), "error 130");
}

TEST_F(FilterCfg, WidthsOfABuiltinAreRememberedAcrossSwitches) {
  std::vector<Filter*> installed;
  SheetLayoutSink sink{[](void* ctx, Filter* f) { static_cast<std::vector<Filter*>*>(ctx)->push_back(f); }, &installed};
  ASSERT_EQ(SheetFilterApply(&sheet_, 1, nullptr, nullptr, &sink), kDone);
  ASSERT_EQ(installed.size(), 1u);
  EXPECT_EQ(SheetFilterApply(&sheet_, 1, nullptr, nullptr, &sink), kDone);
  EXPECT_EQ(installed.size(), 1u) << "the same number again does nothing";
  // Column 2 goes from 60 to 70. The ini value holds the non-scrolling count, then each column's
  // difference from the filter's own width up to the last changed one: "4,0,0,10".
  sheet_.current->columns[2].widthSpec = static_cast<int16_t>(sheet_.current->columns[2].widthSpec + 10);
  ASSERT_EQ(SheetFilterApply(&sheet_, 2, nullptr, nullptr, &sink), kDone);
  EXPECT_EQ(Ini("Widths1"), "4,0,0,10");
  ASSERT_EQ(SheetFilterApply(&sheet_, 1, nullptr, nullptr, &sink), kDone);
  EXPECT_EQ(Ini("Widths2"), "") << "nothing changed: an empty value";
  EXPECT_EQ(sheet_.current->columns[2].widthSpec, 70) << "applied again";
  EXPECT_EQ(sheet_.current->header->fixedColumns, 4);
  // Unchanged now against the filter's own widths: the memory stays.
  ASSERT_EQ(SheetFilterApply(&sheet_, 2, nullptr, nullptr, &sink), kDone);
  EXPECT_EQ(Ini("Widths1"), "4,0,0,10");
  // A changed non-scrolling count alone is kept too.
  sheet_.current->header->fixedColumns = 2;
  ASSERT_EQ(SheetFilterApply(&sheet_, 7, nullptr, nullptr, &sink), kDone);
  EXPECT_EQ(Ini("Widths2"), "2");
  // Shutdown keeps the current built-in filter's widths.
  sheet_.current->columns[0].widthSpec = 50;
  ASSERT_EQ(SheetFiltersShutdown(&sheet_), kDone);
  EXPECT_EQ(Ini("Widths7"), "4,9");
}

TEST_F(FilterCfg, WidthMemoryFromOutsideIsBounded) {
  SheetLayoutSink sink{nullptr, nullptr};
  // 99 exceeds the ten columns, so the count stays 4. The 5 makes 41 into 46, and the x ends the
  // reading before the 7.
  ASSERT_TRUE(WritePrivateProfileString("Tarvik2", "Widths2", "99,5,x,7", "Tarvik.ini"));
  ASSERT_EQ(SheetFilterApply(&sheet_, 2, nullptr, nullptr, &sink), kDone);
  EXPECT_EQ(sheet_.current->header->fixedColumns, 4) << "more than the columns: kept";
  EXPECT_EQ(sheet_.current->columns[0].widthSpec, 46);
  EXPECT_EQ(sheet_.current->columns[1].widthSpec, 160) << "stops at the first non-number";
  ASSERT_TRUE(WritePrivateProfileString(
      "Tarvik2", "Widths3", "1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,40000", "Tarvik.ini"));
  ASSERT_EQ(SheetFilterApply(&sheet_, 3, nullptr, nullptr, &sink), kDone);
  // Column 11 is the last of twelve: 100 and 1 make 101, and the surplus values are ignored.
  EXPECT_EQ(sheet_.current->columns[11].widthSpec, 101) << "at most the column count";
}

TEST_F(FilterCfg, AUserFilterKeepsItsWidthsInItsRecord) {
  int16_t n = 0;
  ASSERT_EQ(Save(&n, 4, "Subs"), kDone);
  SheetLayoutSink sink{nullptr, nullptr};
  ASSERT_EQ(SheetFilterApply(&sheet_, 21, nullptr, nullptr, &sink), kDone);
  // The changed width must end up in record 21 of the cfg file, with no Widths21 key in the ini.
  sheet_.current->columns[1].widthSpec = 200;
  ASSERT_EQ(SheetFilterApply(&sheet_, 1, nullptr, nullptr, &sink), kDone);
  EXPECT_EQ(Ini("Widths21"), "(none)");
  Filter* f = nullptr;
  ASSERT_EQ(FilterLoad(21, &f), kDone);
  EXPECT_EQ(f->columns[1].widthSpec, 200) << "saved back when the sheet switched";
  FilterRelease(f);
}

TEST(FilterMenu, CommandsChecksAndViews) {
  // Commands 420 to 440 stand for filters 0 to 20, the number plus 420. Others give -1, and a
  // filter beyond the menu, such as 25, has no command to check.
  EXPECT_EQ(SheetFilterForCommand(421), 1);
  EXPECT_EQ(SheetFilterForCommand(440), 20);
  EXPECT_EQ(SheetFilterForCommand(420), 0);
  EXPECT_EQ(SheetFilterForCommand(441), -1);
  EXPECT_EQ(SheetFilterForCommand(480), -1);
  EXPECT_EQ(SheetFilterCheckedCommand(9), 429);
  EXPECT_EQ(SheetFilterCheckedCommand(25), 0);
  // View 0 keeps the chosen filter, while views 1 and 2 put 10098 and 6 in its place.
  EXPECT_EQ(SheetFilterForView(0, 3), 3);
  EXPECT_EQ(SheetFilterForView(1, 3), 10098);
  EXPECT_EQ(SheetFilterForView(2, 3), 6);
}

}  // namespace
