// Typing into cells, the clipboard's item records, Fill Down and Modify Cells.
#include "sheet/sheet_edit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "estimate/est_list.h"
#include "platform/os/message_ids.h"
#include "sheet/sheet_clip.h"
#include "sheet_fixture.h"

namespace {

// The numbers go in the order offset, size, type, format. B(104, 8, 2, 3) therefore binds the
// eight bytes at offset 104 of an EstItem, which the tests read back as its quantity.
FilterBinding B(int16_t offset, int16_t size, int16_t type, int16_t format) { return {offset, size, type, format}; }

// The tests edit an EstItem in local memory instead of a row of a grid, so each changed field can
// be read straight from the struct after the call.
class SheetEditTest : public SheetEstimate {
 protected:
  // A code other than the expected one fails the test with the typed text as its message, but the
  // result still comes back. Since r starts zeroed, a refused edit returns zeros wherever
  // SheetCellSet wrote nothing.
  SheetSetResult Set(EstItem* it, const FilterBinding& b, const char* text, Code expected = kDone,
                     bool takeoffView = false) {
    ItemListAccess lists = EstimateListAccess(h_);
    // The constant false is the gross-costs flag. RowsThatRefuseTyping builds its own SheetEdit
    // with true there to get the refusal.
    SheetEdit edit{&lists, false, takeoffView};
    SheetSetResult r{};
    EXPECT_EQ(SheetCellSet(edit, b, reinterpret_cast<uint8_t*>(it), text, &r), expected) << text;
    return r;
  }
};

TEST_F(SheetEditTest, TypedCellsByType) {
  EstItem it = Keyed(3310, "0010", "Slab", 10);
  // Cleared first, so that kItemChanged can only have come from the edit when it is checked below.
  it.flags = 0;
  SheetSetResult r =
      Set(&it, B(26, 70, 1, 0), "Slab on grade, thickened edges and more text than fits in seventy bytes");
  EXPECT_EQ(r.repaint, kRepaintCell);
  EXPECT_FALSE(r.deferred);
  // The field has 70 bytes and one is kept for the closing zero, so 69 characters fit. The typed
  // text has 71, and its last two are cut off.
  EXPECT_EQ(std::string(it.description),
            std::string("Slab on grade, thickened edges and more text than fits in seventy byt"));
  EXPECT_TRUE(it.flags & kItemChanged);

  r = Set(&it, B(124, 12, 33, 1), "MIX-2");
  // The first five bytes are compared by length and the sixth on its own, so the check does not
  // depend on where a terminator happens to stand.
  EXPECT_EQ(std::string(it.laborMix, 5), "MIX-2");
  EXPECT_EQ(it.laborMix[5], '\0') << "zero-filled";

  // The comma is dropped in reading the number. Because the hours follow from the quantity, a
  // single cell is not enough to repaint and the result asks for the whole row.
  r = Set(&it, B(104, 8, 2, 3), "1,234.5");
  EXPECT_EQ(it.quantity, 1234.5);
  EXPECT_EQ(it.laborHours, 1234.5) << "the item recomputes";
  EXPECT_EQ(r.repaint, kRepaintRow);
  EXPECT_TRUE(r.deferred);
  // The same cell as before with only takeoffView changed, so that flag alone turns the deferral
  // off.
  r = Set(&it, B(104, 8, 2, 3), "7", kDone, true);
  EXPECT_FALSE(r.deferred) << "not in the Item Takeoff view";

  r = Set(&it, B(112, 6, 4, 0), "sqft");
  EXPECT_EQ(r.repaint, kRepaintCell);
  char name[kUnitNameSize];
  // The unit is stored in a coded form, so the test asks for its name instead of comparing the
  // field with the typed text.
  UnitFieldCurrentName(it.takeoffUnit, kUnitWhichOwn, name);
  EXPECT_STREQ(name, "sqft");
  r = Set(&it, B(192, 6, 4, 0), "each");
  EXPECT_EQ(r.repaint, kRepaintRow) << "the materials unit re-derives the material";

  // The leading blanks are not part of the name: the list is searched for "North Wing" below.
  // Offset 356 is wbs[8], as the two-byte entries start at 340 and 340 + 8 * 2 = 356. By the same
  // sum 346 is wbs[3], the assembly.
  r = Set(&it, B(356, 2, 36, 8), "  North Wing");
  int16_t n = 0;
  ASSERT_EQ(EstimateListFind(h_, kLocationListType, "North Wing", &n), kDone) << "added by name";
  EXPECT_EQ(it.wbs[8], n);
  // Empty text takes the item off its location by storing 0; it does not look up or add an entry
  // without a name.
  Set(&it, B(356, 2, 36, 8), "");
  EXPECT_EQ(it.wbs[8], 0);

  // Not editable: assembly name, currency, lookups, dates, separators.
  for (FilterBinding b : {B(346, 2, 36, 3), B(168, 8, 9, 5), B(16, 4, 38, 1), B(96, 4, 11, 0), B(27, 69, 7, 0),
                          B(16, 4, 38, 0), B(104, 8, 1, 0), B(350, 2, 36, 6)})
    Set(&it, b, "1", kNotDone);
}

TEST_F(SheetEditTest, RowsThatRefuseTyping) {
  EstItem heading = Keyed(3310, "0010", "Slab", 10);
  // Everything else stays that of an ordinary item, so the refusal rests on the record type alone.
  heading.recordType = kTypeScratch32;
  Set(&heading, B(26, 70, 1, 0), "x", kNotDone);
  EstItem none = SortItem("(No Assembly)");
  ItemClearSums(&none, kAssemblyRecordType);
  Set(&none, B(26, 70, 1, 0), "x", kNotDone);
  EXPECT_EQ(SheetCanEdit(reinterpret_cast<uint8_t*>(&none), false), 0);
  EstItem assembly = none;
  // The copy differs from the refused row only in wbs[3]. With 0 entries there is no assembly
  // behind the row to edit; a number there makes the same record type editable.
  assembly.wbs[3] = 1;
  EXPECT_EQ(SheetCanEdit(reinterpret_cast<uint8_t*>(&assembly), false), 1);
  EstItem member = Keyed(3310, "0010", "Slab", 10);
  member.wbs[3] = 1;
  SheetSetResult r = Set(&member, B(104, 8, 2, 2), "3");
  EXPECT_FALSE(r.deferred) << "assembly members never";
  EXPECT_EQ(SheetCanEdit(reinterpret_cast<uint8_t*>(&member), true), 0) << "not while gross costs show";
  SheetEdit gross{nullptr, true, false};
  EXPECT_EQ(SheetCellSet(gross, B(104, 8, 2, 2), reinterpret_cast<uint8_t*>(&member), "4", &r), kMsgGrossCostsRefused);
  // Still the 3 typed before, so the refused call left the record as it was.
  EXPECT_EQ(member.quantity, 3);
}

TEST_F(SheetEditTest, ACopiedRowIsPastedAsANewItem) {
  Add({Keyed(3310, "0010", "Slab", 2)});
  int16_t assembly = Assembly("Slabs");
  EstItem it = Row(kTableLists, 0);
  uint8_t clip[kClipItemSize];
  // Set on purpose, to show that copying clears the flags: the changed mark belongs to the row
  // copied from, not to the copy.
  it.flags = kItemChanged;
  ClipItemCopy(reinterpret_cast<uint8_t*>(&it), clip);
  EstItem copied;
  // The clip is a plain byte array, so its content is copied into a real EstItem before fields are
  // read.
  std::memcpy(&copied, clip, sizeof copied);
  EXPECT_EQ(copied.flags, 0);
  ASSERT_EQ(SheetPasteItem(h_, clip, sizeof clip), kDone);
  ASSERT_EQ(TableCount(h_, kTableLists, kTypeItem), 2);
  // The paste appends: the source stays row 0 and the new item is row 1.
  EstItem pasted = Row(kTableLists, 1);
  EXPECT_STREQ(pasted.description, "Slab");
  EXPECT_EQ(pasted.laborTotal, it.laborTotal);
  EXPECT_NE(pasted.created, 0);

  // Bytes of another program: the header is made an item's, texts bounded,
  // unknown list values 0, takeoff references dropped.
  EstItem odd = it;
  // The record claims 12 bytes while the call passes its real length. The item is accepted and
  // gets size 400, so the length argument counts and the field is rewritten.
  odd.size = 12;
  odd.flags = 0x7FFF;
  odd.recordClass = 99;
  // Fills the whole array and leaves no closing zero. The strlen checks below hold only if the
  // conversion puts one in the last byte, which gives 69 for the 70-byte description.
  std::memset(odd.description, 'x', sizeof odd.description);
  std::memset(odd.itemCode, 'y', sizeof odd.itemCode);
  odd.wbs[8] = 30;  // no such location
  // This assembly exists while location 30 does not. Having both in one record shows that each
  // list number is checked by itself and one unknown value does not clear the others.
  odd.wbs[3] = assembly;
  odd.takeoffData[1] = 5;
  odd.zero384[3] = 9;
  EstItem made;
  ASSERT_EQ(ClipItemFromBytes(h_, &odd, sizeof odd, &made), kDone);
  EXPECT_EQ(made.size, 400);
  EXPECT_EQ(made.flags, 0);
  EXPECT_EQ(made.recordClass, 16);
  EXPECT_EQ(std::strlen(made.description), 69u);
  EXPECT_EQ(std::strlen(made.itemCode), 5u);
  EXPECT_EQ(made.wbs[8], 0);
  EXPECT_EQ(made.wbs[3], assembly) << "a known assembly is kept";
  EXPECT_EQ(made.takeoffData[1], 0);
  EXPECT_EQ(made.zero384[3], 0);

  EstItem nan = it;
  // A total that is not a number refuses the whole item. Unlike the header and the texts, it is
  // not replaced by a usable value.
  nan.laborTotal = NAN;
  EXPECT_EQ(ClipItemFromBytes(h_, &nan, sizeof nan, &made), kNotDone);
  EstItem heading = it;
  heading.recordType = kTypeScratch32;
  EXPECT_EQ(SheetPasteItem(h_, &heading, sizeof heading), kNotDone);
  // The same clip was pasted with success above, so the length is the only difference: 399 is one
  // byte short of the 400-byte record.
  EXPECT_EQ(SheetPasteItem(h_, clip, 399), kNotDone);
  EXPECT_EQ(TableCount(h_, kTableLists, kTypeItem), 2) << "nothing added";
}

TEST_F(SheetEditTest, DeletingAWholeRowRemovesOnlyItems) {
  Add({Keyed(3310, "0010", "Slab", 2), Keyed(6110, "0010", "Stud", 3)});
  int16_t t = Table({Key(1)}, kSortTotals);
  // Row by row: item, total, item, total. Rows 0 and 2 stand for stored items, while 1 and 3 exist
  // only in this sorted table.
  ASSERT_EQ(Kinds(t), "ISIS");
  EstItem total = Row(t, 1);
  // Tried before the real deletion, while the row numbers still match the "ISIS" order. A refusal
  // moves nothing, so row 0 is still the slab afterwards.
  EXPECT_EQ(SheetDeleteRow(h_, t, 1, reinterpret_cast<uint8_t*>(&total)), kNotDone);
  EstItem slab = Row(t, 0);
  ASSERT_EQ(SheetDeleteRow(h_, t, 0, reinterpret_cast<uint8_t*>(&slab)), kDone);
  // Read from the lists table, not from t, to show that deleting through a sorted table removes
  // the item itself.
  EXPECT_EQ(Items(kTableLists), "Stud");
}

TEST_F(SheetEditTest, UndoBeforeWriteBackRestoresTheRow) {
  Add({Keyed(3310, "0010", "Slab", 2)});
  // Points into the cache's own memory. The test edits a copy and writes it back through this
  // pointer, just as an edit in the sheet would leave the row.
  uint8_t* row = ItemCacheGet(h_, 0);
  ASSERT_NE(row, nullptr);
  EstItem it;
  std::memcpy(&it, row, sizeof it);
  Set(&it, B(104, 8, 2, 2), "40");
  // Set has raised kItemChanged in the copy, so this also carries the mark into the cached row,
  // and the cache then counts as dirty.
  std::memcpy(row, &it, sizeof it);
  ASSERT_TRUE(ItemCacheIsDirty(h_));
  EXPECT_EQ(SheetUndoRow(h_, 0), 2u);
  EXPECT_FALSE(ItemCacheIsDirty(h_));
  // The row is fetched again instead of read through the old pointer, because undo may have
  // dropped or reloaded what that pointer led to.
  std::memcpy(&it, ItemCacheGet(h_, 0), sizeof it);
  EXPECT_EQ(it.quantity, 2) << "the old quantity";
  EXPECT_EQ(SheetUndoRow(h_, 128), 0u) << "the slot holds another row";
  // Written back first: undo has nothing to drop but the copy.
  std::memcpy(&it, ItemCacheGet(h_, 0), sizeof it);
  Set(&it, B(104, 8, 2, 2), "9");
  std::memcpy(ItemCacheGet(h_, 0), &it, sizeof it);
  // From here the file holds 9. Undo goes back to what is stored, not to what stood there before
  // typing, so the quantity stays 9 below.
  ASSERT_EQ(ItemCacheFlush(h_), kDone);
  EXPECT_EQ(SheetUndoRow(h_, 0), 2u);
  std::memcpy(&it, ItemCacheGet(h_, 0), sizeof it);
  EXPECT_EQ(it.quantity, 9);
}

TEST(FillDown, TheRowsOfTheSelection) {
  struct Case {
    // The current row is where the selection began and selEnd where it ended, so selEnd may be the
    // smaller of the two.
    int32_t current, selEnd, count;
    bool any;
    int32_t first, last;
  } cases[] = {
      {3, 7, 20, true, 3, 7},                            // rows 4-7 get the text
      {3, 1, 20, true, 1, 3},                            // rows 1 and 2
      {3, 3, 20, false, 0, 0},  {3, 30, 6, true, 3, 5},  // not past the row count
      {-1, 4, 20, false, 0, 0},
  };
  for (const Case& c : cases) {
    int32_t first = 0, last = 0;
    // The range includes the current row, which is the source of the text. Selecting from 3 up to
    // 1 gives 1 to 3, and from 3 to 30 with 6 rows the end is cut to 5. A single row or no current
    // row gives false, and then first and last are not looked at.
    EXPECT_EQ(SheetFillRows(c.current, c.selEnd, c.count, &first, &last), c.any) << c.current << "->" << c.selEnd;
    if (c.any) {
      EXPECT_EQ(first, c.first);
      EXPECT_EQ(last, c.last);
    }
  }
}

TEST(ModifyCells, NewTextsByMode) {
  struct Case {
    const char* story;
    int mode;
    const char* amount;
    const char* cell;
    // Matters for blank cells only, and a cell of spaces counts as blank. When false, a blank cell
    // is calculated as 0, so adding 3 gives 3.00000.
    bool skipEmpty;
    Code code;
    const char* text;
  } cases[] = {
      {"ten percent on 200", kModifyAddPercent, "10", " 200.00", false, kDone, "220.00000"},
      {"an amount on a number with commas", kModifyAddAmount, "5.5", " 1,234.5", false, kDone, "1240.00000"},
      {"replace", kModifyReplace, "each", "sqft", false, kDone, "each"},
      {"a blank cell stays blank when asked", kModifyAddPercent, "10", "", true, kNotDone, ""},
      {"a blank cell is a zero otherwise", kModifyAddAmount, "3", "", false, kDone, "3.00000"},
      {"replace skips blanks too", kModifyReplace, "x", "  ", true, kNotDone, ""},
      {"an amount of 0 does nothing", kModifyAddAmount, "0", " 5", false, kNotDone, ""},
      {"currency cells read their number", kModifyAddPercent, "50", "$ 10", false, kDone, "15.00000"},
      {"another mode", 3, "1", " 5", false, kMsgInternalError, ""},
  };
  for (const Case& c : cases) {
    // Not initialised, so the empty text expected from the refused cases shows that the function
    // ends the buffer with a zero even when it does not return kDone.
    char out[80];
    // Calculated results have five decimals and no commas: 200 plus 10 percent is 220.00000, and
    // 1,234.5 plus 5.5 is 1240.00000. Replace passes its text on unchanged, so "each" can go into
    // a unit cell.
    EXPECT_EQ(SheetModifyText(c.mode, c.amount, c.cell, c.skipEmpty, out, sizeof out), c.code) << c.story;
    EXPECT_STREQ(out, c.text) << c.story;
  }
  // Offsets 104 and 112 are the quantity and its takeoff unit, and 192 is the materials unit.
  // Offset 26, among the refused ones, is the description.
  for (int offset : {104, 112, 192, 200}) EXPECT_TRUE(SheetModifyCanConvert(offset));
  for (int offset : {26, 168, 208}) EXPECT_FALSE(SheetModifyCanConvert(offset));
}

TEST_F(SheetEditTest, ModifyCellsConvertsARowsUnits) {
  EstItem it = Keyed(3310, "0010", "Slab", 10);
  it.flags = 0;
  ASSERT_TRUE(UnitFieldSetFromName(&it.takeoffUnit, kUnitHowOwn, "sqft"));
  // The record is converted as a whole although one offset is named: the unit changes from sqft to
  // m2 and the quantity along with it.
  ASSERT_EQ(SheetModifyConvert(reinterpret_cast<uint8_t*>(&it), 104, 1), kTrue);
  char name[kUnitNameSize];
  UnitFieldCurrentName(it.takeoffUnit, kUnitWhichOwn, name);
  EXPECT_STREQ(name, "m2");
  // One square foot is 0.09290304 square metres, so 10 of them become about 0.929.
  EXPECT_NEAR(it.quantity, 0.929, 0.001);
  EXPECT_TRUE(it.flags & kItemChanged);
  EstItem total = it;
  total.recordType = kTypeScratch33;
  EXPECT_EQ(SheetModifyConvert(reinterpret_cast<uint8_t*>(&total), 104, 0), kNotDone);
}

// A column of a fake grid: texts by row, and what was put.
struct FakeColumn {
  std::vector<std::string> cells;
  // One "row=text" entry for each write, in the order they came, so a test can check which rows
  // were written and in what sequence.
  std::vector<std::string> puts;
  // No row is -1, so by default every write succeeds.
  int failAt = -1;
};

// The functions capture nothing and reach the column through ctx, so col has to outlive the
// returned struct.
SheetCellAccess Access(FakeColumn* col) {
  return {[](void* ctx, int32_t row, char* out, size_t size) {
            std::snprintf(out, size, "%s", static_cast<FakeColumn*>(ctx)->cells[static_cast<size_t>(row)].c_str());
          },
          [](void* ctx, int32_t row, const char* text) -> Code {
            auto* c = static_cast<FakeColumn*>(ctx);
            // Returns before anything is recorded, so a failed write leaves both puts and cells as
            // they were.
            if (row == c->failAt) return kMsgFilterCfgWriteFailed;
            c->puts.push_back(std::to_string(row) + "=" + text);
            c->cells[static_cast<size_t>(row)] = text;
            return kDone;
          },
          col};
}

TEST(SheetCommands, FillDownAndModifyOverTheSelection) {
  FakeColumn col{{" 1", " 2", "", " 4", " 5", " 6", " 7", " 8"}, {}};
  // Current row 3, selection end 7, 8 rows. The text comes from the caller, and row 3 itself is
  // not written again.
  ASSERT_EQ(SheetFillDown(3, 7, 8, " 4", Access(&col)), kDone);
  EXPECT_EQ(col.puts, (std::vector<std::string>{"4= 4", "5= 4", "6= 4", "7= 4"}));
  col.puts.clear();
  // A selection made upward fills the rows above the current one, still from the lowest number to
  // the highest.
  ASSERT_EQ(SheetFillDown(3, 1, 8, "x", Access(&col)), kDone);
  EXPECT_EQ(col.puts, (std::vector<std::string>{"1=x", "2=x"}));
  EXPECT_EQ(SheetFillDown(3, 3, 8, "x", Access(&col)), kNotDone);

  FakeColumn m{{" 200.00", "", " 1,000"}, {}};
  // The selection runs from 2 up to 0, yet row 0 is written first. Unlike Fill Down, the current
  // row is changed too, since here it is no source: 1,000 becomes 1100.00000.
  ASSERT_EQ(SheetModifyRows(kModifyAddPercent, "10", true, 2, 0, 3, Access(&m)), kDone);
  EXPECT_EQ(m.puts, (std::vector<std::string>{"0=220.00000", "2=1100.00000"})) << "blank skipped, current included";
  m.failAt = 0;
  EXPECT_EQ(SheetModifyRows(kModifyReplace, "y", false, 0, 2, 3, Access(&m)), kMsgFilterCfgWriteFailed);
  // Row 0 is still set to fail, but the answer is the internal error, so the unknown mode is
  // refused before anything is written.
  EXPECT_EQ(SheetModifyRows(7, "y", false, 0, 2, 3, Access(&m)), kMsgInternalError);
}

TEST(SheetCommands, TheDeferredUpdatesRangeAndTheEditMessages) {
  // The pair of -1 stands for an empty range.
  RowRange r{-1, -1};
  EXPECT_TRUE(SheetRowsChanged(&r, 5)) << "the first change posts the update";
  // Only the change that finds the range empty returns true, so one update is posted for many
  // changes. The range just widens: 5 to 5, then 2 to 5, then 2 to 9.
  EXPECT_FALSE(SheetRowsChanged(&r, 2));
  EXPECT_FALSE(SheetRowsChanged(&r, 9));
  EXPECT_EQ(r.first, 2);
  EXPECT_EQ(r.last, 9);
  EXPECT_EQ(SheetEditCommandMessage(200), 0x0300u);
  // The messages run in step with the commands: 204 is 4 above 200, and 0x0304 is 4 above 0x0300.
  // Command 205 is past the end and gives 0.
  EXPECT_EQ(SheetEditCommandMessage(204), 0x0304u);
  EXPECT_EQ(SheetEditCommandMessage(205), 0u);
}

TEST(SheetCommands, ClipboardFormatsByOperation) {
  struct Case {
    const char* story;
    // As the stories show, the values are in order: an estimate is open, gross costs are shown,
    // the row (-1 for none), the whole row is selected, the row is an item, CanEdit allows it, and
    // the row has changed.
    ClipQuery q;
    unsigned op;
    int count;
    uint8_t first;
  } cases[] = {
      {"copy a whole item row", {true, false, 3, true, true, true, false}, kClipCopy, 2, kClipFormatItem},
      {"copy a cell", {true, false, 3, false, true, false, false}, kClipCopy, 1, kClipFormatText},
      {"copy a whole heading row", {true, false, 3, true, false, false, false}, kClipCopy, 0, 0},
      {"paste on a whole heading row lists the same",
       {true, false, 3, true, false, false, false},
       kClipPaste,
       2,
       kClipFormatItem},
      {"cut a whole heading row", {true, false, 3, true, false, false, false}, kClipCut, 0, 0},
      {"cut a whole item row copies the item",
       {true, false, 3, true, true, false, false},
       kClipCut,
       2,
       kClipFormatItem},
      {"cut a cell CanEdit allows", {true, false, 3, false, true, true, false}, kClipCut, 1, kClipFormatText},
      {"delete a cell CanEdit refuses", {true, false, 3, false, true, false, false}, kClipClear, 0, 0},
      {"delete a cell CanEdit allows", {true, false, 3, false, true, true, false}, kClipClear, 1, kClipFormatText},
      {"undo a changed row", {true, false, 3, false, true, true, true}, kClipUndo, 1, kClipFormatText},
      {"undo an unchanged row", {true, false, 3, false, true, true, false}, kClipUndo, 0, 0},
      {"no estimate", {false, false, 3, true, true, true, true}, kClipCopy, 0, 0},
      {"no row", {true, false, -1, true, true, true, true}, kClipPaste, 0, 0},
      {"gross costs", {true, true, 3, true, true, true, true}, kClipCopy, 0, 0},
  };
  for (const Case& c : cases) {
    // Two places are enough, as no case gives more than two formats. With a count of 0 the first
    // format is not checked.
    uint8_t formats[2] = {};
    EXPECT_EQ(SheetClipFormats(c.q, c.op, formats), c.count) << c.story;
    if (c.count) {
      EXPECT_EQ(formats[0], c.first) << c.story;
    }
  }
}

}  // namespace
