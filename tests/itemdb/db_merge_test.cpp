#include "itemdb/db_merge.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "db_small_set.h"
#include "item_db_fixture.h"
#include "itemdb/db_check.h"
#include "itemdb/db_dump.h"
#include "itemdb/db_import.h"
#include "itemdb/db_tool_open.h"
#include "platform/dbengine/db_engine.h"

namespace {

class DbMergeTest : public ItemDbTest {
 protected:
  // A new database `tag` holding `set`; closed afterwards.
  std::string Make(const std::string& tag, const DbImportSource& set) {
    std::string name = dir_.File(tag);
    EXPECT_EQ(ItemDbCreate(name.c_str()), kDone);
    std::string why;
    EXPECT_EQ(ItemDbToolOpen(name.c_str(), true, &why), kDone) << why;
    DbImportResult r;
    EXPECT_EQ(DbImport(set, true, &r), kDone) << r.file << ":" << r.line << ": " << r.reason;
    ItemDbToolClose();
    return name;
  }
  // The database as JSON, and the check's problems (none expected when
  // `checked`: a merge stopped before the formulas leaves items naming them).
  static std::string Dump(const std::string& name, bool checked = true) {
    EXPECT_EQ(ItemDbClose(), kDone);  // the default database the merge opened again
    std::string why, json;
    EXPECT_EQ(ItemDbToolOpen(name.c_str(), false, &why), kDone) << why;
    EXPECT_EQ(DbDump(&json, &why), kDone) << why;
    std::vector<std::string> problems;
    EXPECT_EQ(DbCheckRun(&problems), kDone);
    if (checked)
      for (const std::string& p : problems) ADD_FAILURE() << name << ": " << p;
    ItemDbToolClose();
    return json;
  }
  Code Merge(const std::string& source, const std::string& dest, bool (*step)(void*, const DbMergeShown&) = nullptr,
             void* ctx = nullptr) {
    DbMergeHooks hooks;
    hooks.step = step;
    hooks.ctx = ctx;
    return DbMergeRun(source.c_str(), dest.c_str(), true, hooks, &counts_, &who_);
  }
  static bool Contains(const std::string& json, const std::string& what) {
    return json.find(what) != std::string::npos;
  }
  static size_t Count(const std::string& json, const std::string& what) {
    size_t n = 0;
    for (size_t at = json.find(what); at != std::string::npos; at = json.find(what, at + 1)) ++n;
    return n;
  }

  DbMergeCounts counts_;
  const char* who_ = "";
};

TEST_F(DbMergeTest, IntoACopyChangesNothingAndTwiceIsOnce) {
  std::string a = Make("A", SmallSet()), b = Make("B", SmallSet());
  const std::string before = Dump(b);
  ASSERT_EQ(Merge(a, b), kDone);
  EXPECT_EQ(counts_.passes, kMergePassCount);
  // Pass 1 overwrites the 2 majors, 2 minors and 4 items; nothing else is written.
  EXPECT_EQ(counts_.written, 8u);
  // The default database is open again after the run.
  EXPECT_TRUE(ItemDbIsOpen());
  EXPECT_STREQ(ItemDbName(), name_.c_str());
  EXPECT_EQ(Dump(b), before);
  ASSERT_EQ(Merge(a, b), kDone);
  EXPECT_EQ(Dump(b), before);
}

TEST_F(DbMergeTest, NewRecordsArriveWithTheirOwnersAndOneCodeSpace) {
  DbImportSource src = SmallSet();
  src.text[kCsvDivisions] += "9,Finishes\n";
  src.text[kCsvMajors] += "9200,9,Plaster and Gypsum Board\n";
  src.text[kCsvMinors] += "9250,9200,Gypsum Board\n";
  src.text[kCsvItems] += "9250,0100,Gypsum board 1/2 in,sqft,,,,,sqft,1,0.45,10,,10101,Lumber,300 Concrete\n";
  src.text[kCsvFormulas] += "21,Wall Area,sqft,,Length * Height,Length,ft,Height,ft,,\n";
  src.text[kCsvMembers] += "EMPTY,9250,0100,,Board,sqft,1\n";
  src.text[kCsvMembers] += "SLAB,6110,0010,,Source only member,each,1\n";
  DbImportSource dst = SmallSet();
  // The destination keeps code 21 as another formula; a compact one with
  // code 12 is there too (the source's 12 is "smart", also compact).
  dst.text[kCsvFormulas] += "21,Floor Area,sqft,,Length * Width,Length,ft,Width,ft,,\n";
  dst.text[kCsvMembers] += "SLAB,3310,0020,,Destination only member,cuyd,1\n";
  std::string a = Make("A", src), b = Make("B", dst);
  ASSERT_EQ(Merge(a, b), kDone);
  std::string json = Dump(b);
  EXPECT_TRUE(Contains(json, "Finishes"));
  EXPECT_TRUE(Contains(json, "Gypsum board 1/2 in"));
  EXPECT_TRUE(Contains(json, "Floor Area"));
  EXPECT_FALSE(Contains(json, "Wall Area"));
  // Members: no duplicates of the shared ones, the new one after the
  // destination's own.
  EXPECT_EQ(Count(json, "Edge blocking"), 1u);
  size_t own = json.find("Destination only member"), added = json.find("Source only member");
  ASSERT_NE(own, std::string::npos);
  ASSERT_NE(added, std::string::npos);
  EXPECT_LT(own, added);
  EXPECT_EQ(Count(json, "\"Board\""), 1u);
  // A second merge adds nothing more.
  ASSERT_EQ(Merge(a, b), kDone);
  EXPECT_EQ(Dump(b), json);
}

TEST_F(DbMergeTest, ReplaceMovesItemsToTheSourcesSectionAndShortCodesAreCompleted) {
  DbImportSource src = SmallSet();
  DbImportSource dst = SmallSet();
  // In the destination the stud sits under 3310; the source has it under
  // 6110 with another description.
  dst.text[kCsvMinors] += "6120,6100,Sheathing\n";
  src.text[kCsvMinors] += "6120,6100,Sheathing and Wrap\n";
  std::string a = Make("A", src), b = Make("B", dst);
  // A source item whose code has 2 characters.
  {
    std::string why;
    ASSERT_EQ(ItemDbToolOpen(a.c_str(), true, &why), kDone) << why;
    int32_t code = 6120;
    ASSERT_EQ(DbKeyFind(kDbFirst, MIN_CODE, &code), kDbOkay);
    ASSERT_EQ(DbOwnerMake(kDbFirst, MINOR_TO_ITEM), kDbOkay);
    DbItem it = Item(6120, "35", "Short coded sheathing");
    ASSERT_EQ(DbRecordCreateConnected(kDbFirst, R_ITEM, &it, sizeof it, 1, &MINOR_TO_ITEM), kDbOkay);
    ItemDbToolClose();
  }
  ASSERT_EQ(Merge(a, b), kDone);
  std::string json = Dump(b);
  EXPECT_TRUE(Contains(json, "Sheathing and Wrap"));
  EXPECT_TRUE(Contains(json, "\"code\": \"0035\"")) << json;
}

TEST_F(DbMergeTest, EarlierSchemaSourceGetsThreePasses) {
  DbImportSource src = SmallSet();
  src.text[kCsvDivisions] += "9,Finishes\n";
  src.text[kCsvFormulas] += "21,Wall Area,sqft,,Length * Height,Length,ft,Height,ft,,\n";
  DbImportSource dst;
  dst.present[kCsvDivisions] = true;
  dst.text[kCsvDivisions] = "code,name\n1,General\n";
  std::string a = Make("A", src), b = Make("B", dst);
  // The dictionary of the earlier schema.
  std::ifstream in(a + ".dbd");
  std::stringstream all;
  all << in.rdbuf();
  std::string dict = all.str();
  size_t at = dict.find("R_TARVIK_200\n");
  ASSERT_NE(at, std::string::npos);
  dict.replace(at, 13, "R_TAKEOFF\nR_VENDOR\n");
  std::ofstream(a + ".dbd", std::ios::trunc) << dict;

  ASSERT_EQ(Merge(a, b), kDone);
  EXPECT_EQ(counts_.passes, 3);
  std::string json = Dump(b, false);
  EXPECT_TRUE(Contains(json, "Finishes"));
  EXPECT_TRUE(Contains(json, "Ready-Mix Concrete"));
  EXPECT_FALSE(Contains(json, "Wall Area"));
  EXPECT_FALSE(Contains(json, "SLAB"));
  // And it is never a destination.
  EXPECT_EQ(Merge(b, a), kMsgMergeOldDest);
}

TEST_F(DbMergeTest, CancelInTheClassPassKeepsWhatWasMerged) {
  DbImportSource src = SmallSet();
  src.text[kCsvDivisions] += "9,Finishes\n";
  src.text[kCsvFormulas] += "21,Wall Area,sqft,,Length * Height,Length,ft,Height,ft,,\n";
  DbImportSource dst;
  dst.present[kCsvDivisions] = true;
  dst.text[kCsvDivisions] = "code,name\n1,General\n";
  std::string a = Make("A", src), b = Make("B", dst);
  std::vector<std::string> seen;
  auto step = [](void* ctx, const DbMergeShown& shown) {
    auto* s = static_cast<std::vector<std::string>*>(ctx);
    if (s->empty() || s->back() != shown.status) s->push_back(shown.status);
    return std::strcmp(shown.status, DbMergePassText(2)) == 0;
  };
  ASSERT_EQ(Merge(a, b, step, &seen), kCancelled);
  EXPECT_EQ(seen, (std::vector<std::string>{DbMergePassText(0), DbMergePassText(1), DbMergePassText(2)}));
  EXPECT_EQ(counts_.passes, 2);
  EXPECT_TRUE(ItemDbIsOpen());
  std::string json = Dump(b, false);
  EXPECT_TRUE(Contains(json, "Finishes"));
  EXPECT_FALSE(Contains(json, "Wall Area"));
}

TEST_F(DbMergeTest, RefusedDatabases) {
  std::string a = Make("A", SmallSet()), b = Make("B", SmallSet());
  std::ofstream(dir_.File("X.dbd")) << std::string(300, 'x');
  std::string x = dir_.File("X");
  struct Case {
    std::string source, dest;
    Code code;
    std::string who;
  };
  const Case cases[] = {
      {x, b, kMsgNotOurDatabase, x},
      {a, x, kMsgNotOurDatabase, x},
      {dir_.File("missing"), b, kMsgMergeSourceOpen, ""},
      {a, dir_.File("missing"), kMsgMergeDestOpen, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Merge(c.source, c.dest), c.code) << c.source << " " << c.dest;
    EXPECT_EQ(who_, c.who);
    EXPECT_TRUE(ItemDbIsOpen());
    EXPECT_EQ(ItemDbClose(), kDone);
  }
}

}  // namespace
