// Editing a prepared filter: columns inserted from the catalogue and
// removed (headings and label slots moving with them), an empty filter saved
// and loaded back, heading escapes, the decimals of number columns, and the
// Sorting dialog's key and check-box rules.
#include "sheet/filter_edit.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "estimate/sort_definition.h"
#include "platform/os/mem.h"
#include "platform/os/message_ids.h"
#include "platform/os/settings_dir.h"
#include "sheet/filter_cfg.h"

namespace {

// Catalogue entries used below.
constexpr int kMinorCode = 0, kDescription = 1, kLaborTotal = 9, kSeparator = 31, kItemCode = 44;

// Gives each test an empty filter in its editable form, the field catalogue to insert from, and no
// saved filters. The catalogue is shared and counted, so the acquire in SetUp is paired with one
// release in TearDown.
class FilterEdit : public testing::Test {
 protected:
  void SetUp() override {
    char path[1024];
    ASSERT_TRUE(SettingsDirPath("Tarvik.cfg", path, sizeof path));
    // The cfg file is closed before its name is removed; otherwise the number 21 expected for a
    // first save could already be taken.
    FilterCfgClose();
    unlink(path);
    catalogue_ = FilterCatalogueAcquire();
    ASSERT_TRUE(catalogue_);
    ASSERT_EQ(FilterPrepareEdit(nullptr, &f_), kDone);
  }
  void TearDown() override {
    FilterRelease(f_);
    FilterCatalogueRelease();
    FilterCfgClose();
  }
  // The headings, fields (catalogue entries) and label offsets in order.
  std::vector<std::string> Headings() {
    std::vector<std::string> out;
    for (int i = 0; i < f_->header->columnCount; ++i) out.push_back(FilterLabel(f_, i));
    return out;
  }
  // Turns each binding back into its catalogue entry, so a test can compare entry numbers. The
  // binding is copied out with memcpy, which asks no alignment of the record's bytes.
  std::vector<int> Fields() {
    std::vector<int> out;
    for (int i = 0; i < f_->header->columnCount; ++i) {
      FilterBinding b;
      memcpy(&b, &f_->bindings[i], sizeof b);
      out.push_back(FilterBindingMatch(catalogue_, b));
    }
    return out;
  }
  // In the editable form column i owns the 36 byte heading slot at 36 * i, so column 2 reads at 72
  // whatever was inserted or removed before it. Each column also has one binding.
  void ExpectSlots() {
    for (int i = 0; i < f_->header->columnCount; ++i) {
      FilterColumn c;
      memcpy(&c, &f_->columns[i], sizeof c);
      EXPECT_EQ(c.labelOffset, 36 * i) << "column " << i;
    }
    EXPECT_EQ(f_->header->bindingCount, f_->header->columnCount);
  }
  const Filter* catalogue_ = nullptr;
  Filter* f_ = nullptr;
};

TEST_F(FilterEdit, ColumnsInsertedAndRemovedMoveTheirHeadings) {
  // The insert position is the row the new column takes; those from there on move up with their
  // headings.
  ASSERT_EQ(FilterColumnInsert(f_, 0, catalogue_, kDescription), kDone);
  ASSERT_TRUE(FilterHeadingStore(f_, 0, "Item"));
  ASSERT_EQ(FilterColumnInsert(f_, 5, catalogue_, kLaborTotal), kDone) << "past the last appends";
  ASSERT_TRUE(FilterHeadingStore(f_, 1, "Labor"));
  ASSERT_EQ(FilterColumnInsert(f_, 0, catalogue_, kMinorCode), kDone) << "on the first row: before the first";
  EXPECT_EQ(Fields(), (std::vector<int>{kMinorCode, kDescription, kLaborTotal}));
  EXPECT_EQ(Headings(), (std::vector<std::string>{"", "Item", "Labor"})) << "a new column's heading is empty";
  ExpectSlots();
  FilterColumn c;
  memcpy(&c, &f_->columns[2], sizeof c);
  EXPECT_EQ(c.widthSpec, 60) << "the catalogue's width";
  EXPECT_EQ(c.flags, kColumnRightEdit) << "and flags";

  // With three columns, three fixed ones is the most allowed. Removing one column must pull the
  // count down to 2, as a record with more fixed columns than columns is refused on loading.
  f_->header->fixedColumns = 3;
  FilterColumnRemove(f_, 1);
  EXPECT_EQ(Fields(), (std::vector<int>{kMinorCode, kLaborTotal}));
  EXPECT_EQ(Headings(), (std::vector<std::string>{"", "Labor"}));
  EXPECT_EQ(f_->header->fixedColumns, 2) << "kept within the columns";
  ExpectSlots();
  FilterColumnRemove(f_, 2);
  EXPECT_EQ(f_->header->columnCount, 2) << "past the last: nothing";
}

TEST_F(FilterEdit, AFullFilterRefusesAColumnAndStaysTheSame) {
  // There are 64 columns to fill but 58 catalogue entries, 0 to 57, so the remainder starts over:
  // column 58 gets entry 0.
  for (int i = 0; i < kFilterColumnsMax; ++i) ASSERT_EQ(FilterColumnInsert(f_, i, catalogue_, i % 58), kDone);
  // Compares the whole record, so a refusal must come before any column, heading or binding has
  // moved.
  std::vector<uint8_t> before(f_->record, f_->record + kFilterEditSize);
  EXPECT_EQ(FilterColumnInsert(f_, 3, catalogue_, kItemCode), kMsgFilterFull);
  EXPECT_EQ(std::vector<uint8_t>(f_->record, f_->record + kFilterEditSize), before);
  // Makes room first, so that the next refusal is about entry 58 and not about a full filter.
  FilterColumnRemove(f_, 0);
  EXPECT_EQ(FilterColumnInsert(f_, 0, catalogue_, 58), kMsgFilterNotFound) << "no such catalogue entry";
}

TEST_F(FilterEdit, AnEmptyFilterSavesAndLoadsBack) {
  // Inserting and removing one column tests a filter that became empty, not one that was never
  // filled.
  ASSERT_EQ(FilterColumnInsert(f_, 0, catalogue_, kSeparator), kDone);
  FilterColumnRemove(f_, 0);
  int16_t number = 0;
  ASSERT_EQ(FilterSave(&number, f_), kDone);
  EXPECT_EQ(number, 21);
  EXPECT_STREQ(f_->header->name, "Anon(21)");
  FilterCfgClose();
  Filter* back = nullptr;
  ASSERT_EQ(FilterLoad(21, &back), kDone);
  EXPECT_EQ(back->header->columnCount, 0);
  EXPECT_STREQ(back->header->name, "Anon(21)");
  FilterRelease(back);
}

TEST_F(FilterEdit, HeadingsShowAndStoreTheirEscapes) {
  ASSERT_EQ(FilterColumnInsert(f_, 0, catalogue_, kLaborTotal), kDone);
  // A null `shown` leaves the display form unchecked for that row.
  struct Case {
    const char* typed;
    const char* stored;
    const char* shown;
  };
  const Case cases[] = {
      {"Labor\\nTotal", "Labor\nTotal", "Labor\\nTotal"},
      {"a\\tb\\rc", "a\tb\rc", "a\\tb\\rc"},
      {"C:\\\\est", "C:\\est", "C:\\\\est"},
      {"\\x stays", "\\x stays", "\\\\x stays"},
      {"trailing \\", "trailing \\", "trailing \\\\"},
      {"0123456789012345678901234567890123456789", "01234567890123456789012345678901234", nullptr},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    // Known escapes turn into one character. An unknown one such as \x stays as typed, and its
    // backslash is then shown doubled. Storing stops at 35 characters, which leaves the slot's
    // last byte for the NUL.
    ASSERT_TRUE(FilterHeadingStore(f_, 0, c.typed));
    EXPECT_EQ(std::string(FilterLabel(f_, 0)), c.stored) << c.typed;
    // Even 35 characters that each show as two need 71 bytes with the NUL.
    char shown[80];
    FilterHeadingShow(FilterLabel(f_, 0), shown, sizeof shown);
    if (c.shown) EXPECT_STREQ(shown, c.shown) << c.typed;
  }
  EXPECT_FALSE(FilterHeadingStore(f_, 1, "x")) << "no such column";
}

TEST_F(FilterEdit, DecimalsOfNumberColumns) {
  ASSERT_EQ(FilterColumnInsert(f_, 0, catalogue_, kLaborTotal), kDone);
  ASSERT_EQ(FilterColumnInsert(f_, 1, catalogue_, kDescription), kDone);
  // Reads the stored format afresh on each call, since FilterDecimalsStore changes it in the
  // record.
  auto format = [&] {
    FilterBinding b;
    memcpy(&b, &f_->bindings[0], sizeof b);
    return b.format;
  };
  EXPECT_STREQ(FilterDecimalsText(f_, 0), "0") << "Labor Total drops all five";
  // The rows build on each other: a refused text must leave the format and the shown text of the
  // row before. After "1" has stored format 3, the entries "5", "", "12" and "x" still find 3 and
  // "1".
  struct Case {
    const char* typed;
    bool stored;
    int16_t format;
    const char* shown;
  };
  const Case cases[] = {{"2", true, 2, "2"}, {"0", true, 5, "0"},   {" 4 ", true, 0, "4"},
                        {"3", true, 1, "3"}, {"1", true, 3, "1"},   {"5", false, 3, "1"},
                        {"", false, 3, "1"}, {"12", false, 3, "1"}, {"x", false, 3, "1"}};
  // Decimals 4, 3, 2, 1 and 0 are stored as formats 0, 1, 2, 3 and 5, so the number is not the
  // count itself. Blanks around the digit are accepted.
  for (const Case& c : cases) {
    EXPECT_EQ(FilterDecimalsStore(f_, 0, c.typed), c.stored) << c.typed;
    EXPECT_EQ(format(), c.format) << c.typed;
    EXPECT_STREQ(FilterDecimalsText(f_, 0), c.shown) << c.typed;
  }
  EXPECT_STREQ(FilterDecimalsText(f_, 1), "") << "a text column";
  EXPECT_FALSE(FilterDecimalsStore(f_, 1, "2"));
}

TEST_F(FilterEdit, SortKeysFollowTheChosenFields) {
  // The dialog works on this separate copy; the filter keeps its old keys and flags until
  // SortEditStore.
  SortEdit e = SortEditFrom(f_);
  EXPECT_EQ(e.keyCount, 0);
  SortEditKeySet(&e, 0, catalogue_, kMinorCode);
  SortEditKeySet(&e, 1, catalogue_, kItemCode);
  e.keys[1].descending = 1;
  SortEditKeySet(&e, 2, catalogue_, kDescription);
  EXPECT_EQ(e.keyCount, 3);
  // Changes the field of a key already set to descending. Offset 168 is Labor Total's in the
  // catalogue.
  SortEditKeySet(&e, 1, catalogue_, kLaborTotal);
  EXPECT_EQ(e.keys[1].descending, 1) << "the direction stays with the key";
  EXPECT_EQ(e.keys[1].fieldOffset, 168);
  // Later keys cannot stand without the first, so clearing it empties them too.
  SortEditKeySet(&e, 0, catalogue_, -1);
  EXPECT_EQ(e.keyCount, 0) << " (none) for the first key clears all three";
  for (const SortKey& k : e.keys) EXPECT_FALSE(SortKeyNamesField(k));
  SortEditKeySet(&e, 0, catalogue_, kMinorCode);
  SortEditKeySet(&e, 1, catalogue_, kItemCode);
  e.flags = 0x0114;
  SortEditStore(e, f_);
  EXPECT_EQ(f_->header->sortKeyCount, 2);
  EXPECT_EQ(f_->header->viewFlags, 0x0114) << "bits the dialog does not show are kept";
  SortEdit back = SortEditFrom(f_);
  EXPECT_EQ(memcmp(&back, &e, sizeof e), 0);
  int entries[64];
  int n = SortFieldEntries(catalogue_, entries, 64);
  // 58 entries less two.
  EXPECT_EQ(n, 56) << "the catalogue without (separator) and (underscores)";
  EXPECT_EQ(std::find(entries, entries + n, kSeparator), entries + n);
}

TEST_F(FilterEdit, SortingCheckBoxesFollowTheirRules) {
  struct Case {
    const char* name;
    int32_t flags, after, disabled;
  };
  const Case cases[] = {
      {"nothing set: Hide Details off", kSortHideDetails, 0, kSortHideDetails},
      {"headings allow Hide Details", kSortHeadings | kSortHideDetails, kSortHeadings | kSortHideDetails,
       kSortHeadingTotals},
      {"totals allow Hide Details", kSortTotals | kSortHideDetails, kSortTotals | kSortHideDetails, kSortHeadingTotals},
      {"heading totals clear and disable headings and totals", kSortHeadingTotals | kSortHideDetails,
       kSortHeadingTotals | kSortHideDetails, kSortHeadings | kSortTotals},
      {"headings win over heading totals read from a file", kSortHeadings | kSortHeadingTotals, kSortHeadings,
       kSortHeadingTotals},
      {"other bits are kept", kSortSeparators | kSortAssemblies | 0x0300, kSortSeparators | kSortAssemblies | 0x0300,
       kSortHideDetails},
  };
  for (const Case& c : cases) {
    // Starts at -1, a mask no row expects, so a rule that leaves it unset fails.
    int32_t disabled = -1;
    // Returns the flags as they should stand and, through the pointer, the boxes to grey out. Hide
    // Details needs headings, totals or heading totals; with none of them set it is cleared and
    // disabled.
    EXPECT_EQ(SortFlagsRule(c.flags, &disabled), c.after) << c.name;
    EXPECT_EQ(disabled, c.disabled) << c.name;
  }
}

}  // namespace
