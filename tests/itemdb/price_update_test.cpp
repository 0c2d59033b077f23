/*
 * Tests the reading of a price file into an index and the update that applies such a file to the
 * items. Line and File build the fixed-column text; PriceIndexParse and PriceIndexFind are tested
 * on it in memory, without a database. PriceUpdateTest writes the same kind of text to disk, runs
 * PriceUpdateRun on an open database and compares the items, the log and the progress reports.
 * Prices are whole cents in the file and currency units in the items, so 1250 becomes 12.50. The
 * clock is fixed, which lets stamps and log dates be compared exactly.
 */
#include "itemdb/price_update.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "item_db_fixture.h"
#include "platform/dbengine/db_engine.h"
#include "platform/os/tick.h"
#include "shell/date_time_text.h"

namespace {

constexpr char kTitle[] = "DATASELECT PRICE UPDATE 2027-01";

// One data line: the codes, the marker and the five prices in cents, padded
// to `width` characters.
std::string Line(int code1, int code2, std::vector<int> cents, size_t width = kPriceLineMin) {
  char head[32];
  // Six columns for the first code and five for the second, right-aligned: 10 and 1 give "    10
  // 1".
  std::snprintf(head, sizeof head, "%6d%5d", code1, code2);
  std::string line = head;
  line.resize(31, ' ');
  line += "16-BLK-";
  line.resize(82, ' ');
  for (int c : cents) {
    char col[16];
    // Each price takes eight columns, six for the number and two blanks, so five prices starting
    // at column 82 end at 122. A width of 121 is therefore one character short.
    std::snprintf(col, sizeof col, "%6d  ", c);
    line += col;
  }
  // Fills up with 'x' but never shortens; the next line then cuts to width, which is how a line
  // shorter than its prices is made.
  line.resize(std::max(width, line.size()), 'x');
  line.resize(width);
  return line + "\n";
}
std::string File(const std::vector<std::string>& lines) {
  std::string text = std::string(kTitle) + "\n";
  // The lines bring their own line ends, so text made by Line can be joined in any number.
  for (const std::string& l : lines) text += l;
  return text;
}

TEST(PriceFileTest, IndexReadsEveryLineAndRefusesBadFiles) {
  std::string many;
  // The first codes run downwards, from 100000 to 94001, so the parser gets a long file in the
  // opposite of ascending order.
  for (int i = 0; i < 6000; ++i) many += Line(100000 - i, i % 7, {i + 1, 0, 0, 0, 0});
  struct Case {
    const char* name;
    std::string text;
    int column;
    Code code;
    // Compared only when parsing succeeds, so refused files just carry 0 here.
    size_t entries;
  };
  const Case cases[] = {
      {"one line", File({Line(1, 2, {100, 200, 300, 400, 500})}), 2, kDone, 1},
      {"no title mark", "PRICES\n" + Line(1, 2, {1, 1, 1, 1, 1}), 0, kMsgPriceFileInvalid, 0},
      {"title only", std::string(kTitle) + "\n", 0, kMsgPriceFileInvalid, 0},
      {"title too long", "DATASELECT" + std::string(200, 'y') + "\n" + Line(1, 2, {1, 1, 1, 1, 1}), 0,
       kMsgPriceFileInvalid, 0},
      {"empty file", "", 0, kMsgPriceFileInvalid, 0},
      {"short line anywhere", File({Line(1, 2, {1, 1, 1, 1, 1}), Line(1, 3, {1, 1, 1, 1, 1}, 121)}), 0,
       kMsgPriceFileCorrupt, 0},
      {"short unterminated last line", File({Line(1, 2, {1, 1, 1, 1, 1})}) + "12345", 0, kMsgPriceFileCorrupt, 0},
      {"long lines, CR LF, blank lines",
       std::string(kTitle) + "\r\n" + Line(1, 2, {1, 1, 1, 1, 1}, 400) + "\r\n  \n" + Line(3, 4, {1, 1, 1, 1, 1}), 0,
       kDone, 2},
      {"last line without a line end", File({}) + Line(5, 6, {1, 1, 1, 1, 1}).substr(0, kPriceLineMin), 0, kDone, 1},
      {"many lines", File({many}), 0, kDone, 6000},
  };
  for (const Case& c : cases) {
    PriceIndex index;
    EXPECT_EQ(PriceIndexParse(c.text.data(), c.text.size(), c.column, &index), c.code) << c.name;
    if (c.code == kDone) {
      EXPECT_EQ(index.entries.size(), c.entries) << c.name;
      // The title comes back without its line end, also for the file that uses CR LF.
      EXPECT_EQ(index.title, kTitle) << c.name;
    }
  }
}

TEST(PriceFileTest, LookupTakesTheChosenColumnAndTheFirstOfEqualCodes) {
  // The codes are out of order and 9-1 occurs twice. In column 2, for example, 9-1 must give 3,
  // from its first line, and 2-7 must give 30.
  std::string text = File({Line(9, 1, {1, 2, 3, 4, 5}), Line(2, 7, {10, 20, 30, 40, 50}), Line(9, 1, {6, 7, 8, 9, 10}),
                           Line(2, 3, {11, 12, 13, 14, 15})});
  for (int column = 0; column < kPriceColumnCount; ++column) {
    PriceIndex index;
    ASSERT_EQ(PriceIndexParse(text.data(), text.size(), column, &index), kDone);
    const PriceEntry* e = PriceIndexFind(index, 9, 1);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->cents, column + 1);  // the first of the two lines coded 9-1
    e = PriceIndexFind(index, 2, 7);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->cents, 10 * (column + 1));
    // Two kinds of miss: 2-5 lies between the present codes 2-3 and 2-7, and 9-2 lies beyond the
    // highest code.
    EXPECT_EQ(PriceIndexFind(index, 2, 5), nullptr);
    EXPECT_EQ(PriceIndexFind(index, 9, 2), nullptr);
  }
  // Numbers: leading blanks, reading stops at the first other character.
  std::string odd = Line(0, 0, {0, 0, 0, 0, 0});
  // The replacement is exactly as long as the two code columns: "  42a " is read as 42 and "7   x"
  // as 7, and the prices stay in their place.
  odd.replace(0, 11, "  42a 7   x");
  odd.replace(82, 8, "  1234ZZ");
  PriceIndex index;
  std::string t = File({odd});
  ASSERT_EQ(PriceIndexParse(t.data(), t.size(), 0, &index), kDone);
  ASSERT_EQ(index.entries.size(), 1u);
  EXPECT_EQ(index.entries[0].code1, 42);
  EXPECT_EQ(index.entries[0].code2, 7);
  EXPECT_EQ(index.entries[0].cents, 1234);
}

class PriceUpdateTest : public ItemDbTest {
 protected:
  void SetUp() override {
    ItemDbTest::SetUp();
    ASSERT_EQ(Open('x'), kDone);
    // The time source is global. It is set to a constant here and put back in TearDown, so that
    // other tests do not run on the fixed time.
    TimeSourceSet([](void*) -> int64_t { return 1798000000; }, nullptr);
  }
  void TearDown() override {
    TimeSourceSet(nullptr, nullptr);
    ItemDbTest::TearDown();
  }
  // Creates the item without connecting it to a minor section; the listing by CODE and the update
  // by price code do not need the connection. The update time is what Item leaves in it.
  void Add(int32_t minSec, const char* code, int32_t p1, int32_t p2, double price) {
    DbItem it = Item(minSec, code, (std::string("Item ") + code).c_str());
    it.priceCode1[0] = p1;
    it.priceCode1[1] = p2;
    it.matPrice = price;
    ASSERT_EQ(DbRecordCreate(kDbFirst, R_ITEM, &it, sizeof it), kDbOkay);
  }
  // Every item as "minor/code price stamp" in CODE order.
  static std::string Items() {
    std::string out;
    for (DbStatus s = DbKeyFirst(kDbFirst, CODE); s == kDbOkay; s = DbKeyNext(kDbFirst, CODE)) {
      DbItem it{};
      EXPECT_EQ(DbRecordRead(kDbFirst, &it, sizeof it), kDbOkay);
      char line[96];
      // The precision of six keeps the print inside the code field even without a terminating
      // zero. The star marks an item that has an update time.
      std::snprintf(line, sizeof line, "%d/%.6s %.2f%s\n", it.minSec, it.itemCode, it.matPrice,
                    it.priceUpdateTime != 0 ? " *" : "");
      out += line;
    }
    return out;
  }
  std::string Write(const std::string& text) {
    std::string path = dir_.File("prices.txt");
    // Binary mode keeps the line ends as given. The stream is a temporary that closes at the end
    // of the statement, so the file is complete before the update reads it.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    return path;
  }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
  }
  Code Run(const std::string& text, int column, const char* log = nullptr, std::vector<int>* progress = nullptr) {
    std::string path = Write(text);
    PriceUpdateRequest r;
    // The request only points at the path, so the local string has to live until PriceUpdateRun
    // returns.
    r.file = path.c_str();
    r.column = column;
    r.logPath = log;
    if (progress) {
      // The lambda captures nothing and gets the vector through ctx, which lets it serve as a
      // plain callback.
      r.progress = [](void* ctx, int p) { static_cast<std::vector<int>*>(ctx)->push_back(p); };
      r.ctx = progress;
    }
    return PriceUpdateRun(r, &result_);
  }
  PriceUpdateResult result_;
};

TEST_F(PriceUpdateTest, FilesAsTheyComeGiveTheItemsExpected) {
  struct Case {
    const char* name;
    std::string file;
    Code code;
    const char* items;
  };
  // The line for 0-0 has a price on purpose: item 0050 with code 0-0 must keep 5.00, since a zero
  // code means the item has no price code.
  const std::string unsorted = File({Line(20, 2, {999, 0, 0, 0, 0}), Line(10, 1, {1250, 0, 0, 0, 0}),
                                     Line(0, 0, {777, 0, 0, 0, 0}), Line(30, 3, {0, 0, 0, 0, 0})});
  const Case cases[] = {
      {"unsorted, zero price, zero code", unsorted, kDone,
       "1110/0010 12.50 *\n1110/0020 9.99 *\n1110/0030 3.00\n1110/0040 4.00\n1110/0050 5.00\n"},
      {"short line: nothing changes", unsorted + Line(40, 4, {1, 1, 1, 1, 1}, 100), kMsgPriceFileCorrupt,
       "1110/0010 1.00\n1110/0020 2.00\n1110/0030 3.00\n1110/0040 4.00\n1110/0050 5.00\n"},
      {"not a price file", "HELLO\n" + Line(10, 1, {1, 1, 1, 1, 1}), kMsgPriceFileInvalid,
       "1110/0010 1.00\n1110/0020 2.00\n1110/0030 3.00\n1110/0040 4.00\n1110/0050 5.00\n"},
  };
  for (const Case& c : cases) {
    // Fresh items: 0030's code is absent, 0040's line prices 0, 0050 has 0-0.
    ASSERT_EQ(DbBatchBegin(kDbFirst), kDbOkay);
    // Starts from the first key again after each delete, because the record a next step would
    // start from is gone. The walk ends when no item is left.
    for (DbStatus s = DbKeyFirst(kDbFirst, CODE); s == kDbOkay; s = DbKeyFirst(kDbFirst, CODE))
      ASSERT_EQ(DbRecordDelete(kDbFirst), kDbOkay);
    Add(1110, "0010", 10, 1, 1);
    Add(1110, "0020", 20, 2, 2);
    Add(1110, "0030", 25, 5, 3);
    Add(1110, "0040", 30, 3, 4);
    Add(1110, "0050", 0, 0, 5);
    ASSERT_EQ(DbBatchEnd(kDbFirst, true), kDbOkay);
    // In the first case 1250 and 999 cents become 12.50 and 9.99 with a stamp, while the others
    // keep price and stamp. In the second, one short line at the end also holds back the good
    // lines before it.
    EXPECT_EQ(Run(c.file, 0), c.code) << c.name;
    EXPECT_EQ(Items(), c.items) << c.name;
  }
}

TEST_F(PriceUpdateTest, LogAppendsTheExactLinesAndProgressEndsAtAHundred) {
  Add(1110, "0010", 10, 1, 1);
  Add(2220, "0020", 20, 2, 2);
  Add(2220, "0030", 99, 9, 3);
  std::string log = dir_.File(kPriceLogName);
  // Text already in the log must still be at its start afterwards, which shows that the update
  // appends.
  std::ofstream(log, std::ios::binary) << "earlier\r\n";
  std::vector<int> progress;
  // Column 4 is the fifth price, counting from 0; the other four are zero, so a wrong column would
  // update nothing.
  ASSERT_EQ(Run(File({Line(10, 1, {0, 0, 0, 0, 1250}), Line(20, 2, {0, 0, 0, 0, 100000})}), 4, log.c_str(), &progress),
            kDone);
  // Three items are looked at but only two have their code in the file; 99-9 is missing, so item
  // 0030 gets no log line either.
  EXPECT_EQ(result_.items, 3);
  EXPECT_EQ(result_.updated, 2);
  EXPECT_EQ(progress, (std::vector<int>{40, 70, 100}));
  char date[48];
  DateTimeText(1798000000u, date, sizeof date);
  std::string d = date;
  EXPECT_EQ(Read(log), "earlier\r\n\r\n********** Updating Prices " + d + " **********\r\n" + kTitle +
                           "\r\nMinorSec=  1110 ItemCode=0010 Description={Item 0010} OldMatPrice=1.00 "
                           "NewMatPrice=12.50 Date=" +
                           d +
                           "\r\nMinorSec=  2220 ItemCode=0020 Description={Item 0020} OldMatPrice=2.00 "
                           "NewMatPrice=1000.00 Date=" +
                           d + "\r\n\r\n");
  DbItemKey key{1110, "0010"};
  ASSERT_EQ(DbKeyFind(kDbFirst, CODE, &key), kDbOkay);
  DbItem it{};
  ASSERT_EQ(DbRecordRead(kDbFirst, &it, sizeof it), kDbOkay);
  // The stored stamp is converted back and must be the fixed time, the same moment the log shows
  // as its date.
  EXPECT_EQ(TimeStampFromSlot(it.priceUpdateTime), 1798000000u);
}

TEST_F(PriceUpdateTest, FilesThatCannotBeOpened) {
  Add(1110, "0010", 10, 1, 1);
  PriceUpdateRequest r;
  std::string missing = dir_.File("none.txt");
  r.file = missing.c_str();
  EXPECT_EQ(PriceUpdateRun(r, &result_), kMsgPriceFileOpen);
  // A missing price file and a log that cannot be opened return the same code, and logFailed tells
  // them apart.
  EXPECT_FALSE(result_.logFailed);
  // A log in a directory that does not exist: 564 about the log, nothing changed.
  std::string badLog = dir_.File("no/such/dir/priceupd.txt");
  EXPECT_EQ(Run(File({Line(10, 1, {500, 0, 0, 0, 0})}), 0, badLog.c_str()), kMsgPriceFileOpen);
  EXPECT_TRUE(result_.logFailed);
  // The file has a valid price of 5.00 for this item, so the old 1.00 shows that a log failure
  // stops the update before it writes.
  EXPECT_EQ(Items(), "1110/0010 1.00\n");
}

}  // namespace
