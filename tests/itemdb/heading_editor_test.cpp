// The heading editor over a small database: saving one heading as a table of
// cases (new, changed, deleted, with each refusal), the grids' editing with
// one pending level at a time, and a heading that can be deleted once its
// items have moved away.
#include "itemdb/heading_editor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "db_small_set.h"
#include "item_db_fixture.h"
#include "itemdb/db_check.h"
#include "itemdb/db_dump.h"
#include "itemdb/db_list.h"
#include "itemdb/item_editor.h"
#include "platform/dbengine/db_engine.h"
#include "platform/os/message_ids.h"

namespace {

class HeadingEditorTest : public ItemDbTest {
 protected:
  void SetUp() override {
    ItemDbTest::SetUp();
    ASSERT_EQ(Fresh(), kDone);
  }
  Code Fresh() {
    (void)ItemDbClose();
    name_ = dir_.File("DB" + std::to_string(++fresh_));
    if (Code c = ItemDbCreate(name_.c_str()); c != kDone) return c;
    if (Code c = Open('x'); c != kDone) return c;
    DbImportResult r;
    return DbImport(SmallSet(), true, &r);
  }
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
  // A level's rows as "code name" (or the name alone), with a mark for a change state.
  static std::string Rows(const HeadingEditor& ed, int level) {
    std::string out;
    for (int32_t row = 0; row < static_cast<int32_t>(ed.levels[level].entries.size()); ++row) {
      char code[40], name[40];
      HeadingEditorCellText(ed, level, row, 0, code, sizeof code);
      HeadingEditorCellText(ed, level, row, 1, name, sizeof name);
      if (!out.empty()) out += ", ";
      out += HeadingKindHasCode(ed.levels[level].kind) ? std::string(code) + " " + name : std::string(code);
      if (ed.levels[level].entries[static_cast<size_t>(row)].state) out += "*";
    }
    return out;
  }
  static HeadingEntry Entry(int32_t readCode, const char* readName, int32_t code, const char* name, uint8_t state) {
    HeadingEntry e{};
    DbHeading h{};
    h.code = readCode;
    std::strncpy(h.name, readName, sizeof h.name - 1);
    std::memcpy(e.read, &h, sizeof h);
    h.code = code;
    std::memset(h.name, 0, sizeof h.name);
    std::strncpy(h.name, name, sizeof h.name - 1);
    std::memcpy(e.edited, &h, sizeof h);
    e.state = state;
    return e;
  }
  static HeadingEntry Named(const char* readName, const char* name, uint8_t state) {
    HeadingEntry e{};
    std::strncpy(reinterpret_cast<char*>(e.read), readName, 35);
    std::strncpy(reinterpret_cast<char*>(e.edited), name, 35);
    e.state = state;
    return e;
  }
  static std::string ListOf(int16_t kind, int32_t parent) {
    DbList list;
    EXPECT_EQ(DbListLoad(&list, kind, parent ? &parent : nullptr), kDone);
    std::string out;
    for (int32_t i = 0; i < DbListShownCount(list); ++i) {
      char first[16], name[80];
      DbListEntryTexts(list, DbListEntry(list, i), first, sizeof first, name, sizeof name);
      if (!out.empty()) out += ", ";
      out += first[0] ? std::string(first) + " " + name : std::string(name);
    }
    return out;
  }
  int fresh_ = 0;
};

struct EntryCase {
  const char* name;
  int16_t kind;
  HeadingEntry entry;
  int32_t parent;
  Code result;
  int16_t listKind;  // the list that shows the outcome
  int32_t listParent;
  const char* list;  // null: the database unchanged
};

constexpr uint8_t kNew = kHeadingNew | kHeadingChanged;
constexpr uint8_t kDel = kHeadingDelete | kHeadingChanged;

TEST_F(HeadingEditorTest, SavesOneHeadingAsTheCasesSay) {
  const EntryCase cases[] = {
      {"a new major section under its division", kListMajor, Entry(0, "", 6200, "Finish Carpentry", kNew), 6, kDone,
       kListMajor, 6, "6100 Rough Carpentry, 6200 Finish Carpentry"},
      {"a new heading whose parent is gone", kListMajor, Entry(0, "", 6200, "Finish", kNew), 7, kMsgHeadingNoParent, 0,
       0, nullptr},
      {"a new heading without a code", kListMinor, Entry(0, "", 0, "Trim", kNew), 6100, kMsgHeadingNoCode, 0, 0,
       nullptr},
      {"a new heading without a name", kListMinor, Entry(0, "", 6120, "", kNew), 6100, kMsgHeadingNoName, 0, 0,
       nullptr},
      {"a new heading under a taken code", kListMinor, Entry(0, "", 3310, "Again", kNew), 6100, kMsgRecordCreateFailed,
       0, 0, nullptr},
      {"new and deleted: nothing", kListMinor, Entry(0, "", 6120, "Trim", kNew | kHeadingDelete), 6100, kDone, 0, 0,
       nullptr},
      {"a renamed heading", kListDivision, Entry(6, "Wood and Plastics", 6, "Wood", kHeadingChanged), 0, kDone,
       kListDivision, 0, "3 Concrete, 6 Wood"},
      {"a code taken by another heading", kListDivision,
       Entry(6, "Wood and Plastics", 3, "Wood and Plastics", kHeadingChanged), 0, kMsgHeadingCodeUsed, 0, 0, nullptr},
      {"a heading that is gone", kListDivision, Entry(9, "Nine", 9, "Nine!", kHeadingChanged), 0, kMsgEstItemNotFound,
       0, 0, nullptr},
      {"a minor section with items is not deleted", kListMinor, Entry(3310, "Structural Concrete", 3310, "", kDel),
       3300, kMsgHeadingHasItems, 0, 0, nullptr},
      {"a division with major sections is not deleted", kListDivision, Entry(3, "Concrete", 3, "", kDel), 0,
       kMsgHeadingHasItems, 0, 0, nullptr},
      {"a new material class", kListClass, Named("", "Steel", kNew), 0, kDone, kListClass, 0,
       "Lumber, Ready-Mix Concrete, Steel"},
      {"a job cost category renamed", kListJobCost, Named("300 Concrete", "310 Concrete", kHeadingChanged), 0, kDone,
       kListJobCost, 0, "310 Concrete"},
      {"a class with items is not deleted", kListClass, Named("Lumber", "Lumber", kDel), 0, kMsgHeadingHasItems, 0, 0,
       nullptr},
  };
  for (const EntryCase& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(Fresh(), kDone);
    const std::string before = Dump();
    HeadingEntry e = c.entry;
    EXPECT_EQ(HeadingEntrySave(c.kind, &e, c.parent), c.result);
    if (c.result == kDone) EXPECT_EQ(e.state, 0);
    if (c.list)
      EXPECT_EQ(ListOf(c.listKind, c.listParent), c.list);
    else
      EXPECT_EQ(Dump(), before);
    EXPECT_EQ(Problems(), std::vector<std::string>{});
  }
}

TEST_F(HeadingEditorTest, GridsCascadeAndOneLevelAtATimeIsPending) {
  HeadingEditor ed;
  ASSERT_EQ(HeadingEditorLoad(&ed, kHeadingByCsi), kDone);
  EXPECT_EQ(Rows(ed, 0), "3 Concrete, 6 Wood and Plastics");
  EXPECT_EQ(Rows(ed, 1), "3300 Cast-in-Place Concrete");
  EXPECT_EQ(Rows(ed, 2), "3310 Structural Concrete");
  ASSERT_EQ(HeadingEditorSelect(&ed, 0, 1), kDone);
  EXPECT_EQ(Rows(ed, 1), "6100 Rough Carpentry");
  EXPECT_EQ(Rows(ed, 2), "6110 Wood Framing");

  // A new major section typed in the row after the last, and a renamed one.
  ASSERT_EQ(HeadingEditorCellSet(&ed, 1, 1, 0, "0"), kDone);
  EXPECT_EQ(ed.levels[1].entries.size(), 1u) << "a 0 code adds nothing";
  ASSERT_EQ(HeadingEditorCellSet(&ed, 1, 1, 0, "6200"), kDone);
  ASSERT_EQ(HeadingEditorCellSet(&ed, 1, 1, 1, "Finish Carpentry and Millwork, interior"), kDone);
  ASSERT_EQ(HeadingEditorCellSet(&ed, 1, 0, 1, "Rough"), kDone);
  EXPECT_EQ(ed.pending, 1);
  EXPECT_EQ(Rows(ed, 1), "6100 Rough*, 6200 Finish Carpentry and Millwork, inte*");
  EXPECT_EQ(HeadingEditorCellSet(&ed, 2, 0, 1, "Framing"), kNotDone) << "another grid is pending";
  int32_t row = -1;
  EXPECT_EQ(HeadingEditorNew(&ed, 0, &row), kNotDone);
  EXPECT_EQ(HeadingEditorMarkDelete(&ed, 2, 0), kNotDone);
  ASSERT_EQ(HeadingEditorSave(&ed), kDone);
  EXPECT_EQ(ed.pending, -1);
  EXPECT_EQ(Rows(ed, 0), "3 Concrete, 6 Wood and Plastics") << "the rows are read again";
  EXPECT_EQ(Rows(ed, 1), "6100 Rough, 6200 Finish Carpentry and Millwork, inte");

  // "(delete)" in any case marks a heading; any other name clears the mark.
  ASSERT_EQ(HeadingEditorCellSet(&ed, 2, 0, 1, "(DELETE)"), kDone);
  EXPECT_TRUE(ed.levels[2].entries[0].state & kHeadingDelete);
  EXPECT_EQ(Rows(ed, 2), "6110 Wood Framing*") << "the name stays";
  ASSERT_EQ(HeadingEditorCellSet(&ed, 2, 0, 1, "Framing"), kDone);
  EXPECT_FALSE(ed.levels[2].entries[0].state & kHeadingDelete);
  ASSERT_EQ(HeadingEditorMarkDelete(&ed, 2, 0), kDone);
  EXPECT_EQ(HeadingEditorSave(&ed), kMsgHeadingHasItems);
  EXPECT_EQ(Rows(ed, 2), "6110 Wood Framing") << "refused, read again";

  // Other: classes and job costs side by side, no third grid.
  ASSERT_EQ(HeadingEditorLoad(&ed, kHeadingOther), kDone);
  EXPECT_EQ(Rows(ed, 0), "Lumber, Ready-Mix Concrete");
  EXPECT_EQ(Rows(ed, 1), "300 Concrete");
  EXPECT_EQ(ed.levels[2].kind, -1);
  ASSERT_EQ(HeadingEditorNew(&ed, 1, &row), kDone);
  ASSERT_EQ(HeadingEditorCellSet(&ed, 1, row, 0, "600 Carpentry"), kDone);
  ASSERT_EQ(HeadingEditorDiscard(&ed), kDone);
  EXPECT_EQ(Rows(ed, 1), "300 Concrete") << "discarded";
  EXPECT_EQ(Problems(), std::vector<std::string>{});
}

TEST_F(HeadingEditorTest, AHeadingCanBeDeletedOnceItsItemsMovedAway) {
  HeadingEntry minor = Entry(6110, "Wood Framing", 6110, "", kDel);
  ASSERT_EQ(HeadingEntrySave(kListMinor, &minor, 6100), kMsgHeadingHasItems);
  for (const char* code : {"0010", "0020"}) {
    ItemEditor ed{};
    ed.hasKey = 1;
    ed.key.minSec = 6110;
    std::memcpy(ed.key.itemCode, code, 4);
    ASSERT_EQ(ItemEditorRead(&ed, 0), kDone);
    std::memcpy(ed.item.itemCode, code[3] == '0' && code[2] == '1' ? "0030" : "0040", 4);
    ed.minor.code = 3310;
    ed.changed |= kItemEditHeadings | kItemEditCode;
    ASSERT_EQ(ItemEditorSave(&ed, false), kDone) << code;
  }
  minor.state = kDel;
  EXPECT_EQ(HeadingEntrySave(kListMinor, &minor, 6100), kDone);
  EXPECT_EQ(ListOf(kListMinor, 6100), "");
  EXPECT_EQ(Problems(), std::vector<std::string>{});
}

}  // namespace
