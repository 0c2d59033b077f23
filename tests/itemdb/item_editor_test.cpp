// The item editor over a small database: stepping through the items with
// their headings, saves as a table of stories (typed fields, chosen
// headings, answers, the resulting items), the refusals that write nothing,
// a failure at every write of a save, and deleting.
#include "itemdb/item_editor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "db_small_set.h"
#include "item_db_fixture.h"
#include "itemdb/db_check.h"
#include "itemdb/db_dump.h"
#include "itemdb/item_editor_fields.h"
#include "platform/dbengine/db_engine.h"
#include "platform/os/message_ids.h"

namespace {

// Gives each test a newly imported small database and stands in for the user: questions the editor
// asks are answered from answers_ and noted in asked_, and warnings are counted. The static
// helpers work on whichever database is open.
class ItemEditorTest : public ItemDbTest {
 protected:
  void SetUp() override {
    ItemDbTest::SetUp();
    ASSERT_EQ(Fresh(), kDone);
    g_hookItemEditorAsk.Set(&Answer, this);
    g_hookItemEditorWarn.Set(&Warn, this);
  }
  void TearDown() override {
    // The hooks are global and hold pointers to this fixture, or to a local variable of a test, so
    // they must not stay set once the test is over.
    g_hookItemEditorAsk.Reset();
    g_hookItemEditorWarn.Reset();
    g_hookItemEditorFault.Reset();
    ItemDbTest::TearDown();
  }

  // A new database of the small set, open for writing.
  Code Fresh() {
    (void)ItemDbClose();
    // Each call takes the next name, DB1 from SetUp, then DB2 and so on, because ItemDbCreate
    // refuses a name that already has a database.
    name_ = dir_.File("DB" + std::to_string(++fresh_));
    if (Code c = ItemDbCreate(name_.c_str()); c != kDone) return c;
    if (Code c = Open('x'); c != kDone) return c;
    DbImportResult r;
    Code c = DbImport(SmallSet(), true, &r);
    EXPECT_EQ(c, kDone) << r.file << ":" << r.line << ": " << r.reason;
    return c;
  }

  // Notes the question as number and argument, for example "9651 0010", then hands out the next
  // prepared answer.
  static Code Answer(void* ctx, Code message, const char* arg) {
    auto* t = static_cast<ItemEditorTest*>(ctx);
    t->asked_.push_back(std::to_string(message) + " " + arg);
    // A question no test prepared for is answered with Cancel, so it shows up both in asked_ and
    // in the result of the save.
    if (t->answers_.empty()) return kAnswerCancel;
    Code a = t->answers_.front();
    t->answers_.erase(t->answers_.begin());
    return a;
  }
  static void Warn(void* ctx, const char*) { ++static_cast<ItemEditorTest*>(ctx)->warnings_; }

  // Every item in CODE order as "minor/code description [name3|class|job]".
  static std::string Items() {
    std::string out;
    for (DbStatus s = DbKeyFirst(kDbFirst, CODE); s == kDbOkay; s = DbKeyNext(kDbFirst, CODE)) {
      DbItem it{};
      EXPECT_EQ(DbRecordRead(kDbFirst, &it, sizeof it), kDbOkay);
      DbItemKey key{};
      // Relies on DbItem beginning with the minor section and item code in the layout of
      // DbItemKey.
      std::memcpy(&key, &it, sizeof key);
      // One byte more than the field, so that a code filling all six bytes still ends in a zero.
      // The description below gets the same treatment, 71 for 70.
      char code[7] = {};
      std::memcpy(code, it.itemCode, 6);
      char descrip[71] = {};
      std::memcpy(descrip, it.descrip, 70);
      // Ten characters of the description are enough to tell the items apart and keep the expected
      // texts short; "Stud 2 x 4" just fits.
      out += std::to_string(it.minSec) + "/" + code + " " + std::string(descrip).substr(0, 10) + " [" +
             Owner(key, SPEC3_TO_ITEM) + "|" + Owner(key, CLASS_TO_ITEM) + "|" + Owner(key, JOB_COST_TO_ITEM) + "]\n";
      // Owner leaves an owner record current, so the item is found again before DbKeyNext carries
      // on along CODE.
      EXPECT_EQ(DbKeyFind(kDbFirst, CODE, &key), kDbOkay);
    }
    return out;
  }
  // Returns the code or name of the item's owner in the given set, or an empty string when it has
  // none. It finds the item anew each time, because an earlier call may have moved the current
  // record to an owner.
  static std::string Owner(const DbItemKey& key, int16_t set) {
    EXPECT_EQ(DbKeyFind(kDbFirst, CODE, &key), kDbOkay);
    if (DbMemberCheck(kDbFirst, set) != kDbOkay || DbOwnerFind(kDbFirst, set) != kDbOkay) return "";
    // Forty bytes take a heading, a 4-byte code and a 36-byte name; class and job cost records
    // begin with the name itself.
    uint8_t buf[40] = {};
    EXPECT_EQ(DbRecordRead(kDbFirst, buf, sizeof buf), kDbOkay);
    if (set == SPEC3_TO_ITEM) {
      int32_t code;
      std::memcpy(&code, buf, sizeof code);
      return std::to_string(code);
    }
    // A name may fill its 36 bytes without a terminating zero, so the length is bounded.
    return std::string(reinterpret_cast<const char*>(buf), strnlen(reinterpret_cast<const char*>(buf), 36));
  }
  // The whole database as text. Comparing two dumps also catches changes in fields that Items does
  // not print.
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
  // The editor on item (minor, code).
  static ItemEditor Loaded(int32_t minor, const char* code) {
    ItemEditor ed{};
    ed.hasKey = 1;
    ed.key.minSec = minor;
    // Copies the text without its terminator; the rest of the key is zero from the initialisation
    // above. The text must fit the key's itemCode.
    std::memcpy(ed.key.itemCode, code, std::strlen(code));
    EXPECT_EQ(ItemEditorRead(&ed, 0), kDone) << minor << "/" << code;
    return ed;
  }
  static void Type(ItemEditor* ed, int control, const char* text) {
    // Raises the change flags only when the field reader reports a change, so retyping the present
    // text leaves the editor unchanged. The code control raises the flag for the code as well as
    // the one for fields.
    if (ItemEditorFieldRead(&ed->item, control, text))
      ed->changed |= control == kItemCtlCode ? kItemEditCode | kItemEditFields : kItemEditFields;
  }
  static void ChooseMinor(ItemEditor* ed, int32_t code) {
    // Only the code is set and the name in the block stays as loaded, so a save has to go by the
    // code.
    ed->minor.code = code;
    ed->changed |= kItemEditHeadings;
  }

  std::vector<Code> answers_;
  std::vector<std::string> asked_;
  int warnings_ = 0;
  int fresh_ = 0;
};

// What Items returns for the imported set: CODE order, by minor section and then by code. Empty
// places between the bars mean the item has no owner in that set.
constexpr const char* kStart =
    "3310/0010 Concrete 3 [10101|Ready-Mix Concrete|300 Concrete]\n"
    "3310/0020 Concrete 3 [||]\n"
    "6110/0010 Stud 2 x 4 [|Lumber|]\n"
    "6110/0020 Blocking [||]\n";

TEST_F(ItemEditorTest, StepsThroughTheItemsWithTheirHeadings) {
  EXPECT_EQ(Items(), kStart);
  ItemEditor ed{};
  ASSERT_EQ(ItemEditorRead(&ed, 0), kDone) << "no loaded key: the first item";
  EXPECT_EQ(std::string(ed.key.itemCode), "0010");
  // The unary plus hands EXPECT_EQ a temporary value and not a reference to the field itself.
  EXPECT_EQ(+ed.minor.code, 3310);
  EXPECT_EQ(+ed.spec3.code, 10101);
  EXPECT_STREQ(ed.matClass.name, "Ready-Mix Concrete");
  EXPECT_STREQ(ed.jobCost.name, "300 Concrete");
  EXPECT_EQ(ItemEditorRead(&ed, -1), kMsgNoPreviousRecord);
  EXPECT_EQ(+ed.key.minSec, 3310) << "a failed move leaves the block";
  ASSERT_EQ(ItemEditorRead(&ed, 1), kDone);
  EXPECT_EQ(std::string(ed.key.itemCode), "0020");
  EXPECT_EQ(+ed.spec3.code, 0) << "an absent owner is an empty record";
  EXPECT_STREQ(ed.matClass.name, "");
  // A step of 2 goes to the last item and -2 to the first, while 1 and -1 move by one. Here that
  // is 6110/0020, from which a further step of 1 has nowhere to go.
  ASSERT_EQ(ItemEditorRead(&ed, 2), kDone);
  EXPECT_EQ(+ed.key.minSec, 6110);
  EXPECT_EQ(std::string(ed.key.itemCode), "0020");
  EXPECT_EQ(ItemEditorRead(&ed, 1), kMsgNoNextRecord);
  ASSERT_EQ(ItemEditorRead(&ed, -1), kDone);
  EXPECT_STREQ(ed.matClass.name, "Lumber");
  ASSERT_EQ(ItemEditorRead(&ed, -2), kDone);
  EXPECT_EQ(+ed.key.minSec, 3310);

  ed.key.minSec = 9999;  // a key that is gone
  EXPECT_EQ(ItemEditorRead(&ed, 0), kMsgRecordNotFound);
  EXPECT_EQ(ItemDbClose(), kDone);
  ItemEditor none{};
  EXPECT_EQ(ItemEditorRead(&none, 0), kMsgNoDatabase);
}

// One save: what the user does to the editor, the answers to the questions,
// and what the database holds afterwards.
struct SaveStory {
  // The edit is applied to an editor holding 3310/0010. The answers are used up in order, and
  // asked must match every question put, in the same order.
  const char* name;
  std::function<void(ItemEditor*)> edit;
  std::vector<Code> answers;
  Code result;
  std::vector<std::string> asked;
  const char* items;  // null: unchanged
};

TEST_F(ItemEditorTest, SavesAsTheStoriesSay) {
  const SaveStory stories[] = {
      {"a new item with a short code is stored completed",
       [](ItemEditor* ed) {
         // The expected item has specification 10101 and class Ready-Mix Concrete although the
         // story sets neither: ItemEditorNew keeps them from the item loaded before.
         ItemEditorNew(ed);
         // Two digits are completed with leading zeros to "0012", which puts the new item between
         // 0010 and 0020.
         Type(ed, kItemCtlCode, "12");
         Type(ed, kItemCtlDescrip, "Rebar #4");
         ChooseMinor(ed, 3310);
         std::strcpy(ed->jobCost.name, "300 Concrete");
       },
       {},
       kDone,
       {},
       "3310/0010 Concrete 3 [10101|Ready-Mix Concrete|300 Concrete]\n"
       "3310/0012 Rebar #4 [10101|Ready-Mix Concrete|300 Concrete]\n"
       "3310/0020 Concrete 3 [||]\n"
       "6110/0010 Stud 2 x 4 [|Lumber|]\n"
       "6110/0020 Blocking [||]\n"},
      {"changed fields are written in place",
       [](ItemEditor* ed) { Type(ed, kItemCtlDescrip, "Slab pour"); },
       {},
       kDone,
       {},
       "3310/0010 Slab pour [10101|Ready-Mix Concrete|300 Concrete]\n"
       "3310/0020 Concrete 3 [||]\n"
       "6110/0010 Stud 2 x 4 [|Lumber|]\n"
       "6110/0020 Blocking [||]\n"},
      {"a code change answered No renames the item, connections and all",
       [](ItemEditor* ed) { Type(ed, kItemCtlCode, "30"); },
       {kAnswerNo},
       kDone,
       {"9651 0010"},
       "3310/0020 Concrete 3 [||]\n"
       "3310/0030 Concrete 3 [10101|Ready-Mix Concrete|300 Concrete]\n"
       "6110/0010 Stud 2 x 4 [|Lumber|]\n"
       "6110/0020 Blocking [||]\n"},
      {"a code change answered Yes keeps a copy under the old code",
       [](ItemEditor* ed) {
         // With Yes both items exist afterwards, and the cleared job cost applies to 0030 only;
         // 0010 keeps "300 Concrete".
         Type(ed, kItemCtlCode, "0030");
         ed->jobCost.name[0] = '\0';
         // The name was written straight into the block, so the flag that ChooseMinor would raise
         // has to be raised by hand.
         ed->changed |= kItemEditHeadings;
       },
       {kAnswerYes},
       kDone,
       {"9651 0010"},
       "3310/0010 Concrete 3 [10101|Ready-Mix Concrete|300 Concrete]\n"
       "3310/0020 Concrete 3 [||]\n"
       "3310/0030 Concrete 3 [10101|Ready-Mix Concrete|]\n"
       "6110/0010 Stud 2 x 4 [|Lumber|]\n"
       "6110/0020 Blocking [||]\n"},
      {"a code change cancelled writes nothing",
       [](ItemEditor* ed) { Type(ed, kItemCtlCode, "30"); },
       {kAnswerCancel},
       kCancelled,
       {"9651 0010"},
       nullptr},
      {"renaming onto a taken code asks 553; OK replaces that item",
       [](ItemEditor* ed) { Type(ed, kItemCtlCode, "20"); },
       {kAnswerNo, kAnswerYes},
       kDone,
       {"9651 0010", "553 0020"},
       "3310/0020 Concrete 3 [10101|Ready-Mix Concrete|300 Concrete]\n"
       "6110/0010 Stud 2 x 4 [|Lumber|]\n"
       "6110/0020 Blocking [||]\n"},
      {"a move onto a taken pair answered Cancel writes nothing",
       [](ItemEditor* ed) { ChooseMinor(ed, 6110); },
       {kAnswerCancel},
       kCancelled,
       {"553 0010"},
       nullptr},
      {"a move onto a taken pair answered OK replaces the other item",
       [](ItemEditor* ed) { ChooseMinor(ed, 6110); },
       {kAnswerYes},
       kDone,
       {"553 0010"},
       "3310/0020 Concrete 3 [||]\n"
       "6110/0010 Concrete 3 [10101|Ready-Mix Concrete|300 Concrete]\n"
       "6110/0020 Blocking [||]\n"},
      {"an empty code is refused",
       [](ItemEditor* ed) { Type(ed, kItemCtlCode, ""); },
       {},
       kMsgInvalidCode,
       {},
       nullptr},
      {"a code beginning with a blank is refused",
       [](ItemEditor* ed) { Type(ed, kItemCtlCode, " 7"); },
       {},
       kMsgInvalidCode,
       {},
       nullptr},
      {"a code completing to 0000 is refused",
       [](ItemEditor* ed) { Type(ed, kItemCtlCode, "00"); },
       {},
       kMsgInvalidCode,
       {},
       nullptr},
      {"a new item without a minor section leaves no orphan",
       [](ItemEditor* ed) {
         ItemEditorNew(ed);
         Type(ed, kItemCtlCode, "77");
         // Code 0 stands for no minor section. Every item must have one, so the save is refused
         // before a record without an owner can be stored.
         ed->minor.code = 0;
       },
       {},
       kMsgItemNoMinorSection,
       {},
       nullptr},
      {"a minor section that is not in the database counts as none",
       [](ItemEditor* ed) {
         ItemEditorNew(ed);
         Type(ed, kItemCtlCode, "77");
         // No section 4444 exists in the small set, and the refusal is the same as for code 0.
         ChooseMinor(ed, 4444);
       },
       {},
       kMsgItemNoMinorSection,
       {},
       nullptr},
  };
  for (const SaveStory& story : stories) {
    SCOPED_TRACE(story.name);
    // Every story starts from its own database, so none depends on what an earlier one saved.
    ASSERT_EQ(Fresh(), kDone);
    const std::string before = Dump();
    ItemEditor ed = Loaded(3310, "0010");
    story.edit(&ed);
    // Replacing the list also drops answers an earlier story left unused.
    answers_ = story.answers;
    asked_.clear();
    EXPECT_EQ(ItemEditorSave(&ed, true), story.result);
    EXPECT_EQ(asked_, story.asked);
    // A story without expected items must leave the database exactly as it was, so the full dump
    // is compared and not just the short listing.
    if (story.items)
      EXPECT_EQ(Items(), story.items);
    else
      EXPECT_EQ(Dump(), before);
    // The consistency check has to come back empty after refused and cancelled saves too.
    EXPECT_EQ(Problems(), std::vector<std::string>{});
    // The counter is not reset between stories, so a warning in one of them would also fail those
    // that follow.
    EXPECT_EQ(warnings_, 0);
    if (story.result == kDone) {
      EXPECT_EQ(ed.changed, 0);
      // Reading through a copy with step 0 proves that the editor's key was moved to the stored
      // pair, for example to 3310/0030 after the rename. With the old key it would give
      // kMsgRecordNotFound.
      ItemEditor again = ed;
      EXPECT_EQ(ItemEditorRead(&again, 0), kDone) << "the loaded key is the saved pair";
    }
  }
}

TEST_F(ItemEditorTest, RefusesWithoutWriteAccess) {
  // Loaded and edited while the database is writable; the block keeps its contents over the close,
  // so the refusals below meet a real pending change.
  ItemEditor ed = Loaded(3310, "0010");
  Type(&ed, kItemCtlDescrip, "x");
  ASSERT_EQ(ItemDbClose(), kDone);
  ASSERT_EQ(Open('s'), kDone);
  const std::string before = Dump();
  EXPECT_EQ(ItemEditorSave(&ed, true), kMsgNeedWriteAccess);
  EXPECT_EQ(ItemEditorDelete(&ed), kMsgNeedWriteAccess);
  EXPECT_EQ(Dump(), before);
}

// A minor section whose code was changed keeps its items' old MIN_SEC; the
// next save of such an item warns once and puts it right.
TEST_F(ItemEditorTest, AnItemInTheWrongMinorSectionIsPutRight) {
  int32_t code = 6110;
  ASSERT_EQ(DbKeyFind(kDbFirst, MIN_CODE, &code), kDbOkay);
  DbHeading h{};
  ASSERT_EQ(DbRecordRead(kDbFirst, &h, sizeof h), kDbOkay);
  h.code = 6120;
  // Only the section record is rewritten. Its two items stay connected to it but still carry 6110
  // in their own key.
  ASSERT_EQ(DbRecordWrite(kDbFirst, &h, sizeof h), kDbOkay);
  EXPECT_FALSE(Problems().empty()) << "the check sees the stale MIN_SEC";

  // The item is still found under 6110, its stored key, while its heading comes from the connected
  // owner, which now says 6120.
  ItemEditor ed = Loaded(6110, "0010");
  EXPECT_EQ(+ed.minor.code, 6120) << "the boxes show the owner";
  Type(&ed, kItemCtlDescrip, "Stud");
  ASSERT_EQ(ItemEditorSave(&ed, true), kDone);
  EXPECT_EQ(warnings_, 1);
  ed = Loaded(6110, "0020");
  // Nothing was typed into this item, yet the save still warns and moves it to 6120.
  ASSERT_EQ(ItemEditorSave(&ed, true), kDone);
  EXPECT_EQ(warnings_, 2);
  EXPECT_EQ(Items(),
            "3310/0010 Concrete 3 [10101|Ready-Mix Concrete|300 Concrete]\n"
            "3310/0020 Concrete 3 [||]\n"
            "6120/0010 Stud [|Lumber|]\n"
            "6120/0020 Blocking [||]\n");
  EXPECT_EQ(Problems(), std::vector<std::string>{});
}

// A failure at any write of a save rolls the whole save back.
TEST_F(ItemEditorTest, AFailureAtAnyWriteLeavesTheDatabaseAsItWas) {
  const std::string before = Dump();
  int failing = 0;
  // The hook is asked at each step of a save and fails the one whose number equals failing. It
  // holds the address, so raising the loop variable moves the failure along.
  g_hookItemEditorFault.Set(
      [](void* ctx, int step) -> DbStatus { return step == *static_cast<int*>(ctx) ? kDbWriteError : kDbOkay; },
      &failing);
  // Ends when failing is past the last step: no step is hit then and the save goes through.
  for (;; ++failing) {
    SCOPED_TRACE(failing);
    // Keeps the loop from running for ever if a save never succeeds.
    ASSERT_LT(failing, 100);
    // No new database is needed in each round, because a failed save must have left the items as
    // they were.
    ItemEditor ed = Loaded(3310, "0010");
    Type(&ed, kItemCtlCode, "20");  // a rename onto a taken code, with every connection made again
    ChooseMinor(&ed, 6110);
    // Filled again in each round, since Answer uses them up: No renames the item instead of
    // copying it, Yes replaces the item already at 6110/0020.
    answers_ = {kAnswerNo, kAnswerYes};
    Code c = ItemEditorSave(&ed, true);
    if (c == kDone) break;
    EXPECT_GE(c, kFirstMessage);
    EXPECT_EQ(Dump(), before);
  }
  // Without this the test would also pass if the save hardly ever consulted the hook, as the first
  // round would then succeed.
  EXPECT_GT(failing, 10) << "the save has a write for each step of it";
  EXPECT_EQ(Items(),
            "3310/0020 Concrete 3 [||]\n"
            "6110/0010 Stud 2 x 4 [|Lumber|]\n"
            "6110/0020 Concrete 3 [10101|Ready-Mix Concrete|300 Concrete]\n");
  EXPECT_EQ(Problems(), std::vector<std::string>{});
}

// "0000" is refused for a save, yet an item holding it is read, stepped
// through and deleted.
TEST_F(ItemEditorTest, DeleteLandsOnTheNextThePreviousOrNothing) {
  // Put in through the engine, because the editor would not save this code. The minor section is
  // made the owner first, since the new item is connected to it as it is created.
  DbItem zero = Item(3310, "0000", "Zero");
  int32_t minor = 3310;
  ASSERT_EQ(DbKeyFind(kDbFirst, MIN_CODE, &minor), kDbOkay);
  ASSERT_EQ(DbOwnerMake(kDbFirst, MINOR_TO_ITEM), kDbOkay);
  const int16_t sets[] = {MINOR_TO_ITEM};
  ASSERT_EQ(DbRecordCreateConnected(kDbFirst, R_ITEM, &zero, sizeof zero, 1, sets), kDbOkay);

  ItemEditor ed{};
  // With no key loaded, -2 still goes to the first item, here the new one, as "0000" sorts before
  // "0010".
  ASSERT_EQ(ItemEditorRead(&ed, -2), kDone);
  EXPECT_EQ(std::string(ed.key.itemCode), "0000");
  ASSERT_EQ(ItemEditorRead(&ed, 1), kDone);
  ASSERT_EQ(ItemEditorRead(&ed, -1), kDone);
  EXPECT_EQ(std::string(ed.key.itemCode), "0000") << "stepped back onto it";

  ASSERT_EQ(ItemEditorDelete(&ed), kDone);
  EXPECT_EQ(+ed.key.minSec, 3310);
  EXPECT_EQ(std::string(ed.key.itemCode), "0010") << "the next item";
  // Goes to the last item, 6110/0020. It has no successor, so the delete falls back to 6110/0010.
  ASSERT_EQ(ItemEditorRead(&ed, 2), kDone);
  ASSERT_EQ(ItemEditorDelete(&ed), kDone);
  EXPECT_EQ(+ed.key.minSec, 6110);
  EXPECT_EQ(std::string(ed.key.itemCode), "0010") << "the last one deleted: the previous item";
  // Three items are left. Each delete removes the last one and steps back: 6110/0010, then
  // 3310/0020, then 3310/0010.
  for (int i = 0; i < 3; ++i) ASSERT_EQ(ItemEditorDelete(&ed), kDone);
  EXPECT_FALSE(ed.hasKey) << "nothing left: an empty item";
  // The editor is then in the state of a new item with everything marked as changed, and a further
  // delete finds no item to remove.
  EXPECT_EQ(ed.changed, kItemEditAll);
  EXPECT_EQ(ItemEditorDelete(&ed), kMsgItemNotFound);
  EXPECT_EQ(Items(), "");
  // Deleting leaves the assembly members that name an item as they are.
  EXPECT_EQ(Problems(), std::vector<std::string>{
                            "assembly \"SLAB\" names item \"0010\" of minor section 3310, which does not exist"});
}

// The flag is what the field reader must return, and shown is the text of the field after reading,
// whether or not it changed.
struct FieldCase {
  const char* name;
  int control;
  const char* typed;
  bool changed;
  const char* shown;  // the text afterwards
};

TEST_F(ItemEditorTest, FieldsShowAndReadBack) {
  ItemEditor base = Loaded(3310, "0010");
  // The tolerance cases rest on this value: 0.28004 is 0.00004 away and counts as the same, so
  // 0.28000 stays, while 0.28006 is 0.00006 away and is taken.
  EXPECT_EQ(+base.item.laborProd, 0.28);
  const FieldCase cases[] = {
      {"number, commas and blanks dropped", kItemCtlMatPrice, " 1,234.5 ", true, "1234.50"},
      {"number within the tolerance", kItemCtlLaborProd, "0.28004", false, "0.28000"},
      {"number just beyond it", kItemCtlLaborProd, "0.28006", true, "0.28006"},
      {"text that is no number", kItemCtlLaborRate, "abc", true, "0.00"},
      {"price code in two parts", kItemCtlPriceCode, "3310-10", false, "3310-10"},
      {"price code, any separator", kItemCtlPriceCode, " 12 x 7", true, "12-7"},
      {"price code without a second part", kItemCtlPriceCode, "42", true, "42"},
      {"unit kept", kItemCtlTakeoffUnit, "cuyd", false, "cuyd"},
      {"unit of the table", kItemCtlTakeoffUnit, "sqft", true, "sqft"},
      {"custom unit, four characters", kItemCtlMatUnit, "pails", true, "pail"},
      {"code at most five characters", kItemCtlCode, "ABCDEFG", true, "ABCDE"},
      {"a price code its text cannot give back is kept while its text is", kItemCtlPriceCode, "-3-7", false, "-3-7"},
      {"description of 70 characters", kItemCtlDescrip,
       "0123456789012345678901234567890123456789012345678901234567890123456789xyz", true,
       "0123456789012345678901234567890123456789012345678901234567890123456789"},
  };
  for (const FieldCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A copy for each case, so that one case's input does not become the next one's starting
    // value.
    DbItem item = base.item;
    // The parts -3 and 7 are shown as "-3-7". Typing that same text must count as no change;
    // reading it as a new code could not give -3 back.
    if (c.control == kItemCtlPriceCode && c.typed[0] == '-') {
      const int32_t damaged[2] = {-3, 7};
      std::memcpy(item.priceCode1, damaged, sizeof damaged);
    }
    EXPECT_EQ(ItemEditorFieldRead(&item, c.control, c.typed), c.changed);
    char shown[96];
    ItemEditorFieldText(item, c.control, shown, sizeof shown);
    EXPECT_STREQ(shown, c.shown);
  }
}

}  // namespace
