/*
 * Tests the order ItemsCompare gives two item records under a list of sort keys. Plain keys are
 * compared on records in memory, work breakdown and assembly keys by names from an open estimate,
 * and lookup keys by what a small item database holds. A comparison needs a SortContext, begun
 * with the keys and the record size and ended afterwards. One rule runs through all three groups:
 * a value that is empty or cannot be found is blank, and blanks come after the others ascending
 * and before them descending unless the key says otherwise.
 */
#include "estimate/sort_compare.h"

#include <gtest/gtest.h>

#include <cstring>

#include "estimate/item.h"
#include "itemdb/db_import.h"
#include "itemdb/db_tool_open.h"
#include "itemdb/item_db_schema.h"
#include "itemdb/item_lookup.h"
#include "platform/dbengine/db_engine.h"
#include "sort_fixture.h"

namespace {

// Just the sign of a comparison has meaning, so results are reduced to -1, 0 or 1 before they are
// compared.
int Sign(int v) { return v < 0 ? -1 : v > 0 ? 1 : 0; }

// Compares under a single key. The handle may stay null for keys read straight from the record,
// while keys that take names from the estimate's lists are given h_.
int Compare(const SortKey& key, const EstItem& a, const EstItem& b, EstFileHandle* h = nullptr) {
  TableSort sort{};
  sort.keyCount = 1;
  sort.keys[0] = key;
  SortContext ctx;
  // The record size is what lets the comparison skip a key that reaches past the record.
  SortContextBegin(&ctx, h, sort, sizeof(EstItem));
  int r = ItemsCompare(&ctx, reinterpret_cast<const uint8_t*>(&a), reinterpret_cast<const uint8_t*>(&b));
  SortContextEnd(&ctx);
  return Sign(r);
}

using Setter = void (*)(EstItem*, int which);

struct KindCase {
  const char* story;
  SortKey key;
  Setter set;  // which 0 gives item A, 1 item B
  int expected;
};

// Builds a key by hand, for offsets, widths and kinds chosen freely and not taken from a field
// number as Key does.
SortKey Raw(int16_t offset, int16_t width, int16_t kind, bool descending = false, uint8_t blanks = 0) {
  SortKey k{};
  k.fieldOffset = offset;
  k.fieldWidth = width;
  k.fieldKind = kind;
  k.descending = descending ? 1 : 0;
  k.blanks = blanks;
  return k;
}

void Desc(EstItem* it, const char* a, const char* b, int which) { std::strcpy(it->description, which == 0 ? a : b); }

// Several values are picked to expose a shortcut. 2147483647 minus the lowest int32 overflows, so
// a compare by subtraction would get the sign wrong; 32767 against -32768 does the same in 16
// bits. The stamp 0x80000000 is negative when signed and must still sort after 1. The 12-character
// crew mixes fill their field without a NUL and differ in the last character, so the compare must
// use the full width and stop there. A key with a bad offset or an unknown kind decides nothing
// and gives 0.
const KindCase kKinds[] = {
    {"text by collation, not by bytes", Key(kFieldNoDescription),
     [](EstItem* it, int w) { Desc(it, "aluminum", "Zinc", w); }, -1},
    {"text descending", Key(kFieldNoDescription, true), [](EstItem* it, int w) { Desc(it, "aluminum", "Zinc", w); }, 1},
    {"empty text after others ascending", Key(kFieldNoDescription), [](EstItem* it, int w) { Desc(it, "", "Zinc", w); },
     1},
    {"empty text before others descending", Key(kFieldNoDescription, true),
     [](EstItem* it, int w) { Desc(it, "", "Zinc", w); }, -1},
    {"blanks last whatever the direction", Key(kFieldNoDescription, true, kBlanksLast),
     [](EstItem* it, int w) { Desc(it, "", "Zinc", w); }, 1},
    {"blanks first whatever the direction", Key(kFieldNoDescription, false, kBlanksFirst),
     [](EstItem* it, int w) { Desc(it, "", "Zinc", w); }, -1},
    {"two blanks are equal", Key(kFieldNoDescription, true, kBlanksFirst),
     [](EstItem* it, int w) { Desc(it, "", "", w); }, 0},
    {"reals exactly", Key(kFieldNoQuantity), [](EstItem* it, int w) { it->quantity = w ? 1.0000001 : 1.0; }, -1},
    {"zero is no blank for reals", Key(kFieldNoQuantity), [](EstItem* it, int w) { it->quantity = w ? -1.0 : 0.0; }, 1},
    {"dates as unsigned stamps", Key(42),
     [](EstItem* it, int w) { it->created = w ? 1 : static_cast<int32_t>(0x80000000u); }, 1},
    {"int32 three-way, no overflow", Raw(16, 4, 3),
     [](EstItem* it, int w) { it->minorSection = w ? -2147483647 - 1 : 2147483647; }, 1},
    {"crew mixes as texts", Key(4), [](EstItem* it, int w) { std::strcpy(it->laborMix, w ? "B" : "AB"); }, -1},
    {"crew mix text of 12 characters", Key(4),
     [](EstItem* it, int w) { std::memcpy(it->laborMix, w ? "CarpenterXXB" : "CarpenterXXA", 12); }, -1},
    {"16-bit values three-way", Raw(346, 2, 10),
     [](EstItem* it, int w) { it->wbs[3] = static_cast<int16_t>(w ? -32768 : 32767); }, 1},
    {"assembly index 0 is blank", Raw(346, 2, 35), [](EstItem* it, int w) { it->wbs[3] = w ? 5 : 0; }, 1},
    {"minor section codes", Key(kFieldNoMinorSectionCode),
     [](EstItem* it, int w) { it->minorSection = w ? 3310 : 16110; }, 1},
    {"a key beyond the record compares equal", Raw(396, 8, 2),
     [](EstItem* it, int w) { it->zero384[12] = static_cast<uint8_t>(w); }, 0},
    {"a negative offset compares equal", Raw(-4, 4, 3), [](EstItem* it, int w) { it->size = w; }, 0},
    {"an unknown kind compares equal", Raw(26, 70, 99), [](EstItem* it, int w) { Desc(it, "a", "b", w); }, 0},
    {"display-only kinds compare as text", Raw(26, 70, 7), [](EstItem* it, int w) { Desc(it, "b", "a", w); }, 1},
};

TEST(ItemsCompare, EachKindOnItsField) {
  for (const KindCase& c : kKinds) {
    // Both records start out alike, so a difference can come from the set function alone.
    EstItem a = SortItem(""), b = SortItem("");
    c.set(&a, 0);
    c.set(&b, 1);
    EXPECT_EQ(Compare(c.key, a, b), c.expected) << c.story;
    // A sort needs the reversed comparison to give the opposite sign; a tie stays 0 both ways.
    EXPECT_EQ(Compare(c.key, b, a), -c.expected) << c.story << " (reversed)";
  }
}

TEST(ItemsCompare, ReadsNothingOutsideAShortRecord) {
  // A 20-byte record (a list entry, say) with a key over 16..26: equal, and
  // the sanitizer sees no read past the 20 bytes.
  uint8_t a[20] = {}, b[20] = {};
  // Byte 17 lies within both keys. The first would end at 26, past the 20 bytes, and is skipped;
  // the second covers 16 to 19 and sees a larger value in a.
  a[17] = 1;
  TableSort sort{};
  sort.keyCount = 2;
  sort.keys[0] = Raw(16, 10, 41);
  sort.keys[1] = Raw(16, 4, 3);
  SortContext ctx;
  SortContextBegin(&ctx, nullptr, sort, sizeof a);
  EXPECT_EQ(Sign(ItemsCompare(&ctx, a, b)), 1);  // the first key is skipped, the second decides
  SortContextEnd(&ctx);
}

// The descriptions are equal, so the quantity decides, and since that key is descending the item
// with 1.0 comes after the one with 2.0.
TEST(ItemsCompare, LaterKeysDecideTies) {
  EstItem a = SortItem("Same", 1.0), b = SortItem("Same", 2.0);
  TableSort sort{};
  sort.keyCount = 2;
  sort.keys[0] = Key(kFieldNoDescription);
  sort.keys[1] = Key(kFieldNoQuantity, true);
  SortContext ctx;
  SortContextBegin(&ctx, nullptr, sort, sizeof(EstItem));
  EXPECT_GT(ItemsCompare(&ctx, reinterpret_cast<uint8_t*>(&a), reinterpret_cast<uint8_t*>(&b)), 0);
  SortContextEnd(&ctx);
}

// Takes over the open estimate, where Location and Assembly add list entries and return their
// index.
class CompareInEstimate : public SortEstimate {};

TEST_F(CompareInEstimate, WorkBreakdownByNameNotByNumber) {
  int16_t zulu = Location("Zulu");
  int16_t alpha = Location("alpha");
  // The index order must be the reverse of the name order, or the test would also pass if the
  // numbers were compared. By bytes "Zulu" would come before "alpha", so the result 1 shows
  // collation as well.
  ASSERT_LT(zulu, alpha);
  EstItem a = SortItem("a", 1, zulu), b = SortItem("b", 1, alpha), none = SortItem("c", 1, 0);
  EXPECT_EQ(Compare(Key(33), a, b, h_), 1);
  EXPECT_EQ(Compare(Key(33), none, b, h_), 1) << "no value is blank";
  // No entry 77 was added, so its name cannot be read.
  EstItem missing = SortItem("d", 1, 77);
  EXPECT_EQ(Compare(Key(33), missing, b, h_), 1) << "an entry that cannot be read is blank";
  // Slab is created first and has the lower index, yet must sort after Footing.
  int16_t slab = Assembly("Slab");
  int16_t footing = Assembly("Footing");
  EstItem s = SortItem("s", 1, 0, slab), f = SortItem("f", 1, 0, footing);
  EXPECT_EQ(Compare(Key(kFieldNoAssemblyName), s, f, h_), 1) << "assemblies by their names";
}

// ---- Lookups in a small item database ------------------------------------------------------------------------------

class CompareWithDatabase : public testing::Test {
 protected:
  void SetUp() override {
    CoreInit();
    // Drops facts kept from an earlier database, so that the answers come from the one built here.
    ItemFactCacheDrop();
    name_ = dir_.File("DB");
    ASSERT_EQ(ItemDbCreate(name_.c_str()), kDone);
    std::string why;
    ASSERT_EQ(ItemDbToolOpen(name_.c_str(), true, &why), kDone) << why;
    DbImportSource s;
    // Sets the text together with its present flag, so the import sees a file that is there.
    auto set = [&s](CsvFileKind k, const char* text) {
      s.present[k] = true;
      s.text[k] = text;
    };
    set(kCsvDivisions, "code,name\n3,Concrete\n6,Wood and Plastics\n");
    set(kCsvMajors, "code,division,name\n3300,3,Cast-in-Place Concrete\n6100,6,Rough Carpentry\n");
    set(kCsvMinors, "code,major,name\n3310,3300,Structural Concrete\n6110,6100,Framing\n");
    set(kCsvNames1, "code,name\n1,Concrete\n2,Lumber\n");
    set(kCsvNames2, "code,parent,name\n101,1,Ready-Mix\n201,2,Studs\n");
    set(kCsvNames3, "code,parent,name\n10101,101,3000 psi\n20101,201,2 x 4\n");
    set(kCsvClasses, "name\nReady-Mix Concrete\nLumber\n");
    set(kCsvJobCosts, "name\n300 Concrete\n600 Wood\n");
    set(kCsvFormulas,
        "code,name,unit,options,text,var1,unit1\n"
        "7,Slab Volume,cuyd,,Length * 1,Length,ft\n"
        "17,stud count,each,,Count * 1,Count,each\n");
    set(kCsvItems,
        "minor,code,description,takeoff_unit,formula,price_code,by_name,class,job_cost\n"
        "3310,0010,Slab,cuyd,7,3310/10,10101,Ready-Mix Concrete,300 Concrete\n"
        "6110,0010,Stud,each,17,100/2,20101,Lumber,600 Wood\n");
    DbImportResult result;
    // The import goes into the database opened above, so creating, opening and importing must keep
    // this order. A refusal prints the file, line and reason.
    ASSERT_EQ(DbImport(s, true, &result), kDone) << result.file << ":" << result.line << ": " << result.reason;
  }
  void TearDown() override {
    // The database is closed before the engine stops, and the cache is emptied last, ready for the
    // next test.
    ItemDbToolClose();
    DbStop();
    ItemFactCacheDrop();
  }

  // The minor section and the item code together identify the item in the database, as in 3310
  // with "0010". The formula code is kept in the record itself.
  static EstItem Keyed(int32_t minor, const char* code, int32_t formula = 0) {
    EstItem it = SortItem(code);
    it.minorSection = minor;
    std::strcpy(it.itemCode, code);
    it.formulaCode = formula;
    return it;
  }

  TempDir dir_;
  std::string name_;
};

struct LookupCase {
  const char* story;
  int field;
  int expected;  // Slab (3310/0010) against Stud (6110/0010)
  int unknownVsSlab;
};

TEST_F(CompareWithDatabase, LookupKindsOrderByWhatTheDatabaseHolds) {
  // Several pairs have names that run against their codes, which shows that the name decides: 3310
  // is below 6110, but Structural comes after Framing. The third specification is compared as
  // text, "3000 psi" after "2 x 4".
  const LookupCase cases[] = {
      {"minor section name: Structural after Framing", 47, 1, 1},
      {"major section name: Cast-in-Place before Rough", 48, -1, 1},
      {"division name", 49, -1, 1},
      {"division code", 50, -1, 1},
      {"major section code", 51, -1, 1},
      {"material class: Ready-Mix after Lumber", 52, 1, 1},
      {"specification 1 name", 53, -1, 1},
      {"specification 2 name: Ready-Mix before Studs", 54, -1, 1},
      {"specification 3 name: digits first", 55, 1, 1},
      {"job cost phase", 57, -1, 1},
  };
  // There is no item 9999 with "0001" in the database, so each of its lookups ends in a blank.
  EstItem slab = Keyed(3310, "0010"), stud = Keyed(6110, "0010"), unknown = Keyed(9999, "0001");
  for (const LookupCase& c : cases) {
    EXPECT_EQ(Compare(Key(c.field), slab, stud), c.expected) << c.story;
    EXPECT_EQ(Compare(Key(c.field), unknown, slab), c.unknownVsSlab) << c.story << ": not found is blank";
    // Turning the direction also turns the place of the blank, because Key sets no rule for blanks
    // here.
    EXPECT_EQ(Compare(Key(c.field, true), unknown, slab), -c.unknownVsSlab) << c.story << ": descending";
  }
}

TEST_F(CompareWithDatabase, FormulasByNameWithoutCaseAndPriceCodesHalfByHalf) {
  // The last record names an item whose database row has formula 7, but its own code is 0. The
  // formula key goes by the record, so it counts as blank.
  EstItem slab = Keyed(3310, "0010", 7), stud = Keyed(6110, "0010", 17), none = Keyed(3310, "0010", 0);
  EXPECT_EQ(Compare(Key(32), slab, stud), -1) << "Slab Volume before stud count";
  EXPECT_EQ(Compare(Key(32), none, slab), 1) << "code 0 is blank";
  EXPECT_EQ(Compare(Key(32), slab, slab), 0);
  // Price codes "3310/10" and "100/2": the first halves decide.
  EXPECT_EQ(Compare(Key(56), slab, stud), 1);
  EXPECT_EQ(Compare(Key(56), Keyed(1, "x"), stud), 1) << "an item not found is blank";
}

TEST_F(CompareWithDatabase, ClosingTheDatabaseEmptiesTheCache) {
  EstItem slab = Keyed(3310, "0010"), stud = Keyed(6110, "0010");
  // This first comparison looks up the division names and fills the cache. If closing left them
  // there, the second would still give -1 and not 0.
  EXPECT_EQ(Compare(Key(49), slab, stud), -1);
  ItemDbToolClose();
  EXPECT_EQ(Compare(Key(49), slab, stud), 0) << "both blank without a database";
}

}  // namespace
