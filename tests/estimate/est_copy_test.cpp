/*
 * Checks copying one estimate into another, into an empty file and by merging, and the conversion
 * of older item records. The copy tests fill files at random from a seed or by hand, run
 * EstFileCopy with a set of parts, then read the result back and compare by name, because list
 * numbers and entry codes may differ between the two files. Handles stay open for those reads and
 * are closed before the files are checked on disk. The older items are built byte by byte and need
 * no file.
 */
#include "estimate/est_copy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "estimate/item_old.h"
#include "estimate_files_fixture.h"
#include "support/temp_dir.h"

namespace {

// Keeps the handles it opens in open_ and closes them once: CloseAll empties the list, so TearDown
// closes just what is left. TearDown runs before the members are destroyed, so the files are
// closed while dir_ still exists.
class EstCopy : public testing::Test {
 protected:
  void TearDown() override {
    for (EstFileHandle* h : open_) EXPECT_EQ(EstFileClose(h, true), kDone);
  }
  EstFileHandle* Create(const std::string& name) {
    EstFileHandle* h = EstimateCreate(dir_.File(name));
    open_.push_back(h);
    return h;
  }
  // An empty file, as Save As makes it.
  EstFileHandle* Bare(const std::string& name) {
    EstFileHandle* h = nullptr;
    EXPECT_EQ(EstFileOpen(dir_.File(name).c_str(), 0, OF_CREATE | OF_READWRITE, &h), kDone);
    open_.push_back(h);
    return h;
  }
  // The loops over seeds need this at the end of a round, since the next one creates src.est and
  // dst.est under the same names.
  void CloseAll() {
    for (EstFileHandle* h : open_) EXPECT_EQ(EstFileClose(h, true), kDone);
    open_.clear();
  }

  TempDir dir_;
  std::vector<EstFileHandle*> open_;
};

// The sums are compared exactly, which works because equal items are added in equal order and so
// round alike.
double GrandTotal(const std::vector<EstItem>& items) {
  double sum = 0;
  for (const EstItem& it : items) sum += it.grandTotal;
  return sum;
}

// Everything but the work-breakdown and takeoff references, which are
// indexes of the file the item lives in.
std::string ItemBody(EstItem it) {
  // The item is passed by value, so clearing these fields leaves the caller's as it was. The
  // result holds the raw bytes of the whole struct, so a difference in any other field shows.
  std::memset(it.wbs, 0, sizeof it.wbs);
  std::memset(it.takeoffData, 0, sizeof it.takeoffData);
  return std::string(reinterpret_cast<const char*>(&it), sizeof it);
}

// A copy with all parts into an empty file is the same estimate: items with
// their names, lists, markups, bonds, information and totals.
TEST_F(EstCopy, AllPartsIntoANewFileGiveTheSameEstimate) {
  for (uint32_t seed = 1; seed <= 25; ++seed) {
    SCOPED_TRACE(seed);
    EstFileHandle* src = Create("src.est");
    EstimateFillRandom(src, seed);
    EstFileHandle* dst = Bare("dst.est");
    ASSERT_EQ(EstFileCopy(dst, src, -1), kDone);

    std::vector<EstItem> a = ItemsRead(src), b = ItemsRead(dst);
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
      EXPECT_EQ(ItemBody(a[i]), ItemBody(b[i])) << "item " << i;
      EXPECT_EQ(ItemNames(src, a[i]), ItemNames(dst, b[i])) << "item " << i;
      // The index may differ between the files, so the 48-byte records it leads to are compared
      // instead. An index of 0 is passed over as no reference.
      if (a[i].takeoffData[0]) {
        EXPECT_EQ(RecordsBytes(src, 64, 48)[static_cast<size_t>(a[i].takeoffData[0])],
                  RecordsBytes(dst, 64, 48)[static_cast<size_t>(b[i].takeoffData[0])]);
      }
    }
    EXPECT_EQ(GrandTotal(a), GrandTotal(b));
    for (int16_t list = kFirstListType; list <= kLastListType; ++list) {
      ASSERT_EQ(TableExists(src, kTableLists, list), TableExists(dst, kTableLists, list)) << list;
      if (!TableExists(src, kTableLists, list)) continue;
      EXPECT_EQ(ListNameRead(src, list), ListNameRead(dst, list)) << list;
      ASSERT_EQ(TableCount(src, kTableLists, list), TableCount(dst, kTableLists, list)) << list;
      for (int32_t i = 0; i < TableCount(src, kTableLists, list); ++i)
        EXPECT_EQ(EntryNameRead(src, list, i), EntryNameRead(dst, list, i));
    }
    EXPECT_EQ(RecordsBytes(src, 20, 88), RecordsBytes(dst, 20, 88));
    EXPECT_EQ(RecordsBytes(src, 21, 144), RecordsBytes(dst, 21, 144));
    EXPECT_EQ(0, std::memcmp(EstimateInfoRead(src) + 16, EstimateInfoRead(dst) + 16, kEstInfoSize - 16));
    CloseAll();
    ExpectFileSound(dir_.File("dst.est"));
  }
}

// Merging random estimates into random estimates: every merged item means
// what it meant, the destination's own lists keep their names and entries,
// assemblies stay apart, and the source file is not changed at all.
TEST_F(EstCopy, MergeKeepsEveryItemsNamesAndChangesNoSource) {
  // The seed modulo 5 picks the case, so the 30 seeds run each one six times: seed 1 copies items
  // alone, seed 5 everything.
  const int partsCases[] = {kCopyAll, kCopyItems, kCopyItems | kCopyLists, kCopyLists, kCopyMarkups | kCopyBonds};
  for (uint32_t seed = 1; seed <= 30; ++seed) {
    int parts = partsCases[seed % 5];
    SCOPED_TRACE(testing::Message() << "seed " << seed << " parts " << parts);
    EstFileHandle* src = Create("src.est");
    EstimateFillRandom(src, seed);
    EstFileHandle* dst = Create("dst.est");
    EstimateFillRandom(dst, 1000 + seed);
    // The commit puts the source's content on disk before its bytes are taken. CloseAll later
    // closes the source with true as well, and even then the bytes have to be the same.
    ASSERT_EQ(EstFileCommit(src), kDone);
    std::string srcBytes = FileBytes(dir_.File("src.est"));

    // Taken before the copy, for the lists that exist then; lists the merge adds are not in these
    // maps and so are not held to them.
    std::map<int16_t, std::string> dstNames;
    std::map<int16_t, std::vector<std::string>> dstEntries;
    for (int16_t list = kFirstListType; list <= kLastListType; ++list) {
      if (!TableExists(dst, kTableLists, list)) continue;
      dstNames[list] = ListNameRead(dst, list);
      for (int32_t i = 0; i < TableCount(dst, kTableLists, list); ++i)
        dstEntries[list].push_back(EntryNameRead(dst, list, i));
    }
    std::vector<EstItem> before = ItemsRead(dst);
    std::vector<EstItem> from = ItemsRead(src);
    int32_t markups = TableCount(dst, kTableLists, 20);

    ASSERT_EQ(EstFileCopy(dst, src, parts), kDone);

    std::vector<EstItem> after = ItemsRead(dst);
    // Copied items are appended in source order behind the destination's own: with 4 items there
    // and 3 copied, source item 0 is after[4].
    size_t added = (parts & kCopyItems) ? from.size() : 0;
    ASSERT_EQ(after.size(), before.size() + added);
    for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(ItemBody(before[i]), ItemBody(after[i]));
    for (size_t i = 0; i < added; ++i) {
      const EstItem& it = after[before.size() + i];
      EXPECT_EQ(ItemBody(from[i]), ItemBody(it));
      // Each old name has to be among the new ones, at any position, because its list may have
      // another number in the destination.
      std::vector<std::string> was = ItemNames(src, from[i]), now = ItemNames(dst, it);
      for (const std::string& n : was)
        EXPECT_TRUE(std::find(now.begin(), now.end(), n) != now.end()) << "item " << i << " lost " << n;
    }
    for (const auto& [list, name] : dstNames) {
      EXPECT_EQ(ListNameRead(dst, list), name) << "list " << list << " renamed";
      for (size_t i = 0; i < dstEntries[list].size(); ++i)
        EXPECT_EQ(EntryNameRead(dst, list, static_cast<int32_t>(i)), dstEntries[list][i]);
    }
    // One "(No Assembly)", and one entry per distinct assembly.
    std::vector<std::string> assemblies;
    for (int32_t i = 0; i < TableCount(dst, kTableLists, kAssemblyListType); ++i)
      assemblies.push_back(EntryNameRead(dst, kAssemblyListType, i));
    ASSERT_FALSE(assemblies.empty());
    EXPECT_EQ(assemblies[0], "0:(No Assembly)");
    EXPECT_EQ(std::count(assemblies.begin(), assemblies.end(), "0:(No Assembly)"), 1);
    // A set drops duplicates, so equal sizes mean that no assembly after entry 0 occurs twice.
    EXPECT_EQ(std::set<std::string>(assemblies.begin() + 1, assemblies.end()).size(), assemblies.size() - 1);
    if (parts & kCopyMarkups)
      EXPECT_EQ(TableCount(dst, kTableLists, 20), markups + TableCount(src, kTableLists, 20));
    else
      EXPECT_EQ(TableCount(dst, kTableLists, 20), markups);
    CloseAll();
    EXPECT_EQ(FileBytes(dir_.File("src.est")), srcBytes) << "the source changed";
    ExpectFileSound(dir_.File("dst.est"));
  }
}

// Items alone: only the entries they use are looked up or added, by name,
// in the destination's list of the same name, whatever its number.
TEST_F(EstCopy, ItemsOnlyMapLocationsByName) {
  EstFileHandle* src = Create("src.est");
  int16_t east = EntryAdd(src, 48, "East");
  int16_t west = EntryAdd(src, 48, "West");
  EntryAdd(src, 48, "Unused");
  EstItem a = ItemMake("a", 1, 10), b = ItemMake("b", 2, 10);
  // The code for list n sits in wbs[n - 40]: list 48 in wbs[8], list 50 in wbs[10].
  a.wbs[8] = east;
  b.wbs[8] = west;
  ItemAppend(src, a);
  ItemAppend(src, b);

  EstFileHandle* dst = Create("dst.est");
  ASSERT_EQ(TableNameSet(dst, 48, "Phase"), kDone);  // not the source's location list
  // The name differs from the source's "Location" in case alone and has to match all the same.
  EntryAdd(dst, 50, "West", "LOCATION");
  ASSERT_EQ(EstFileCopy(dst, src, kCopyItems), kDone);

  std::vector<EstItem> items = ItemsRead(dst);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(+items[0].wbs[8], 0);
  EXPECT_EQ(+items[1].wbs[8], 0);
  EXPECT_EQ(EntryNameRead(dst, 50, items[0].wbs[10]), "East");  // added
  EXPECT_EQ(+items[1].wbs[10], 1);                              // found
  EXPECT_EQ(TableCount(dst, kTableLists, 50), 3);               // "Unused" is not copied
  EXPECT_EQ(ListNameRead(dst, 48), "Phase");
  EXPECT_EQ(TableCount(dst, kTableLists, 48), 1);
}

// A source list whose name the destination lacks goes to its own number when
// free, else to the first free one of 48..55; with none free its codes
// become 0 rather than naming another list's entries.
TEST_F(EstCopy, ListsWithoutAMatchTakeAFreeNumberOrNone) {
  EstFileHandle* src = Create("src.est");
  int16_t zone = EntryAdd(src, 52, "Z1", "Zone");
  EstItem it = ItemMake("a", 1, 10);
  it.wbs[12] = zone;
  ItemAppend(src, it);

  EstFileHandle* dst = Create("dst.est");
  EntryAdd(dst, 52, "Other", "Trade");
  ASSERT_EQ(EstFileCopy(dst, src, kCopyItems), kDone);
  EstItem got = ItemsRead(dst).back();
  EXPECT_EQ(ListNameRead(dst, 49), "Zone");  // 48 is "Location", 52 is taken
  EXPECT_EQ(EntryNameRead(dst, 49, got.wbs[9]), "Z1");
  EXPECT_EQ(+got.wbs[12], 0);

  EstFileHandle* full = Create("full.est");
  // Lists 49 to 55 are taken under other names and 48 is "Location", so "Zone" finds neither a
  // match nor a free number.
  for (int16_t list = 49; list <= kLastListType; ++list)
    EntryAdd(full, list, "x", ("L" + std::to_string(list)).c_str());
  ASSERT_EQ(EstFileCopy(full, src, kCopyItems), kDone);
  got = ItemsRead(full).back();
  for (int k = 8; k < kWbsCodes; ++k) EXPECT_EQ(+got.wbs[k], 0) << k;
}

// ---- Older items ---------------------------------------------------------------------------------------------------

struct OldItemBuilder {
  // Starts zeroed, so fields not put read as 0, and text put without its terminator ends at the
  // next zero byte.
  uint8_t b[kOldItemSize] = {};
  OldItemBuilder() {
    int32_t size = kOldItemSize;
    int16_t type = 16;
    std::memcpy(b, &size, 4);
    std::memcpy(b + 8, &type, 2);
  }
  // The type argument sets how many bytes are written, so it has to be the field's own width.
  // memcpy serves because offsets need not be aligned for T; at + sizeof v has to stay within
  // kOldItemSize.
  template <typename T>
  OldItemBuilder& Put(size_t at, T v) {
    std::memcpy(b + at, &v, sizeof v);
    return *this;
  }
  OldItemBuilder& Text(size_t at, const char* s) {
    std::memcpy(b + at, s, std::strlen(s));
    return *this;
  }
};

TEST(OldItem, FieldsMoveToTheirPlaces) {
  OldItemBuilder o;
  o.Put<int32_t>(16, 111).Put<int32_t>(20, 222).Put<int32_t>(24, 30100).Text(28, "12");
  o.Put<double>(36, 40.0).Text(44, "sqft").Put<int32_t>(48, 77).Text(52, "CREW-A");
  o.Put<double>(64, 0.25).Put<double>(112, 5.0);                     // labor productivity, material waste
  o.Text(120, "lf").Put<double>(124, 1.5).Put<double>(164, 99.0);    // conversion, subcontractor total
  o.Text(172, "EQ-1").Put<double>(184, 0.1).Put<double>(224, 7.5);   // equipment productivity, other unit price
  o.Text(232, "zz").Put<double>(236, 12.0).Put<double>(252, 321.0);  // other total, grand total
  o.Text(260, "Concrete wall").Text(330, "Acme Supply").Text(366, "Bob's Subs and Sons Contracting Co.");
  // These have to come after the texts: the subcontractor name is 35 characters from byte 366, so
  // its last one falls on byte 400, where the 3 replaces it. Bytes 366 to 399 keep the 34
  // characters expected below.
  o.Put<int16_t>(400, 3).Put<int16_t>(402, 4).Put<int16_t>(404, 5).Put<int16_t>(414, 6).Put<int32_t>(416, 9);

  EstItem it;
  OldItemNames names;
  ItemFromOld(o.b, &it, &names);
  // The unary plus makes a value of the field, so EXPECT_EQ binds its reference to a temporary and
  // not to the struct member.
  EXPECT_EQ(+it.size, 400);
  EXPECT_EQ(+it.recordType, 16);
  EXPECT_EQ(+it.recordClass, 16);
  EXPECT_EQ(+it.created, 111);
  EXPECT_EQ(+it.modified, 222);
  EXPECT_EQ(+it.minorSection, 30100);
  EXPECT_STREQ(it.itemCode, "0012");
  EXPECT_EQ(+it.quantity, 40.0);
  char unit[kUnitNameSize];
  UnitFieldCurrentName(it.takeoffUnit, kUnitWhichOwn, unit);
  EXPECT_STREQ(unit, "sqft");
  UnitFieldCurrentName(it.matUnit, kUnitWhichOwn, unit);
  EXPECT_STREQ(unit, "lf");
  EXPECT_TRUE(UnitFieldIsCustom(it.spareUnit));
  EXPECT_EQ(+it.formulaCode, 77);
  EXPECT_STREQ(it.laborMix, "CREW-A");
  EXPECT_EQ(+it.laborProd, 0.25);
  EXPECT_EQ(+it.matWaste, 5.0);
  EXPECT_EQ(+it.matConv, 1.5);
  EXPECT_EQ(+it.subTotal, 99.0);
  EXPECT_STREQ(it.equipMix, "EQ-1");
  EXPECT_EQ(+it.equipProd, 0.1);
  EXPECT_EQ(+it.otherUnitPrice, 7.5);
  EXPECT_EQ(+it.otherTotal, 12.0);
  EXPECT_EQ(+it.grandTotal, 321.0);
  EXPECT_STREQ(it.description, "Concrete wall");
  EXPECT_STREQ(names.supplier, "Acme Supply");
  // The subcontractor name ends where the drawing index begins.
  EXPECT_EQ(std::string(names.subcontractor), std::string("Bob's Subs and Sons Contracting Co.").substr(0, 34));
  // The codes at bytes 400, 402, 404 and 414 move to places 7, 8, 9 and 14, and the others stay 0.
  const int16_t wbs[kWbsCodes] = {0, 0, 0, 0, 0, 0, 0, 3, 4, 5, 0, 0, 0, 0, 6};
  for (int k = 0; k < kWbsCodes; ++k) EXPECT_EQ(+it.wbs[k], wbs[k]) << k;
  EXPECT_EQ(+it.takeoffData[0], 9);
  EXPECT_EQ(+it.takeoffData[1], 0);
}

TEST(OldItem, CodesAreCompletedAsTheItemEditorDoes) {
  // Zeros go in front until the code has four characters, letters counted too, so "A1B" becomes
  // "0A1B". An empty code stays empty, and one of four or more is left alone.
  const struct {
    const char* in;
    const char* out;
  } cases[] = {{"", ""}, {"7", "0007"}, {"12", "0012"}, {"A1B", "0A1B"}, {"1234", "1234"}, {"ABCDE", "ABCDE"}};
  for (const auto& c : cases) {
    char code[6] = {};
    // At most 5 of the 6 zeroed bytes are filled, so even "ABCDE" keeps its terminator.
    std::strncpy(code, c.in, 5);
    ItemCodeComplete(code);
    EXPECT_STREQ(code, c.out) << c.in;
  }
}

}  // namespace
