// Totals, markups, bonds and sales taxes on small estimates, as stories
// with their figures, and the gross view's promise: with Show Gross Costs
// the items add up to the subtotal after gross markups.
#include "estimate/totals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "estimate/estimate_info.h"
#include "estimate/estimate_init.h"
#include "estimate/item.h"
#include "platform/os/mem.h"
#include "store/est_file.h"
#include "store/record.h"
#include "store/table.h"
#include "support/temp_dir.h"

namespace {

// The costs of one item, 0 where a test names none; minor is the section that markup ranges are
// compared with.
struct Costs {
  double labor = 0, material = 0, sub = 0, equip = 0, other = 0;
  int32_t minor = 1000;
  double laborHours = 0, equipHours = 0;
};

// Builds an item of quantity 10 from its totals, working prices backwards: material 600 gives a
// price of 60, labor 100 in 4 hours a rate of 25. ItemDeriveTotals comes last because it works
// from the totals set before it.
EstItem Item(const Costs& c) {
  EstItem item;
  memset(&item, 0, sizeof item);
  item.size = kItemRecordSize;
  item.recordType = kItemRecordType;
  item.recordClass = kItemRecordClass;
  item.minorSection = c.minor;
  item.quantity = 10;
  item.laborTotal = c.labor;
  item.laborHours = c.laborHours;
  item.laborRate = c.laborHours != 0 ? c.labor / c.laborHours : 0;
  item.matTotal = c.material;
  item.matPrice = c.material / 10;
  item.subTotal = c.sub;
  item.equipTotal = c.equip;
  item.equipHours = c.equipHours;
  item.otherTotal = c.other;
  ItemDeriveTotals(&item);
  return item;
}

// A percentage markup: rate is in percent, and amount is left for the computation to fill in.
MarkupRecord Markup(int16_t kind, const char* name, double rate, int32_t mask = kApplyAll) {
  MarkupRecord m = MarkupEmpty(kind);
  snprintf(m.name, sizeof m.name, "%s", name);
  m.rate = rate;
  m.mask = mask;
  return m;
}

// A fixed sum: percent 0 makes the given amount count instead of a rate.
MarkupRecord Lump(int16_t kind, const char* name, double amount) {
  MarkupRecord m = MarkupEmpty(kind);
  snprintf(m.name, sizeof m.name, "%s", name);
  m.percent = 0;
  m.amount = amount;
  return m;
}

// Each pair is the limit a step reaches to and its rate in percent. The pairs must fit the
// record's steps, and the count is taken only after they are filled in.
BondRecord Bond(std::vector<std::pair<double, double>> steps) {
  BondRecord b = BondEmpty();
  snprintf(b.name, sizeof b.name, "Performance bond");
  for (size_t j = 0; j < steps.size(); ++j) {
    b.steps[j].limit = steps[j].first;
    b.steps[j].rate = steps[j].second;
  }
  b.stepCount = BondStepCount(b);
  return b;
}

// Gives each test a new estimate file and one Totals. The Add overloads choose table and record
// type by their argument; markups and bonds share a table under separate types. Tests add records,
// call Compute, then read t_, where markups stand in grouped order: net, gross, tax.
class Totaling : public testing::Test {
 protected:
  void SetUp() override {
    path_ = dir_.File("job.est");
    ASSERT_EQ(EstFileOpen(path_.c_str(), 0, OF_CREATE | OF_READWRITE, &h_), kDone);
    ASSERT_EQ(EstimateInitialize(h_), kDone);
    // TotalsFree can run before any Compute, as in BondSteps, so t_ has to start zeroed.
    memset(&t_, 0, sizeof t_);
  }
  void TearDown() override {
    TotalsFree(&t_);
    if (h_) EXPECT_EQ(EstFileClose(h_, false), kDone);
  }
  void Add(const Costs& c) {
    EstItem item = Item(c);
    int32_t at = 0;
    ASSERT_EQ(RecordsAppend(h_, kTableLists, kItemRecordType, 1, &item, sizeof item, &at), kDone);
  }
  void Add(const MarkupRecord& m) {
    int32_t at = 0;
    ASSERT_EQ(RecordsAppend(h_, kMarkupTable, kMarkupRecordType, 1, &m, sizeof m, &at), kDone);
  }
  void Add(const BondRecord& b) {
    int32_t at = 0;
    ASSERT_EQ(RecordsAppend(h_, kMarkupTable, kBondRecordType, 1, &b, sizeof b, &at), kDone);
  }
  void Compute() { ASSERT_EQ(TotalsCompute(h_, &t_), kDone); }
  double Amount(int i) const { return t_.markups[i].amount; }
  static double V(double v) { return v; }
  std::vector<int16_t> RowTypes() const {
    std::vector<int16_t> v;
    for (int i = 0; i < t_.rowCount; ++i) v.push_back(t_.rows[i].type);
    return v;
  }

  TempDir dir_;
  std::string path_;
  EstFileHandle* h_ = nullptr;
  Totals t_;
};

TEST_F(Totaling, CategoriesSharesAndSubtotals) {
  Add(Costs{.labor = 100, .material = 200, .laborHours = 4});
  Add(Costs{.sub = 50, .equip = 30, .other = 20, .equipHours = 2});
  Compute();
  // Costs and hours share one index: 0 is labor, 1 material, 3 equipment.
  EXPECT_EQ(t_.category[0], 100);
  EXPECT_EQ(t_.category[1], 200);
  EXPECT_EQ(t_.hours[0], 4);
  EXPECT_EQ(t_.hours[3], 2);
  EXPECT_EQ(t_.netCosts, 400);
  EXPECT_DOUBLE_EQ(t_.share[1], 0.5);
  EXPECT_EQ(t_.afterNet, 400);
  EXPECT_EQ(t_.total, 400);
  EXPECT_EQ(t_.totalWithTaxes, 400);
  EXPECT_EQ(RowTypes(), (std::vector<int16_t>{2, 2, 2, 2, 2, 1, 6, 10}));
}

TEST_F(Totaling, NetMarkupsOnOwnTotalsAndGrossOnTheRaisedOnes) {
  Add(Costs{.labor = 100});
  Add(Markup(kMarkupNet, "Overhead", 10));
  Add(Markup(kMarkupNet, "Profit", 10));
  Add(Markup(kMarkupGross, "Insurance", 5));
  Compute();
  EXPECT_DOUBLE_EQ(Amount(0), 10) << "not 11: each net markup on the item's own totals";
  EXPECT_DOUBLE_EQ(Amount(1), 10);
  EXPECT_DOUBLE_EQ(Amount(2), 6) << "5 % of 120";
  EXPECT_DOUBLE_EQ(t_.afterNet, 120);
  EXPECT_DOUBLE_EQ(t_.afterGross, 126);
}

TEST_F(Totaling, MasksAndRanges) {
  struct Case {
    const char* name;
    int32_t mask;
    int16_t range;
    int32_t from, to;
    double expected;  // on items: labor 100 in 10000, material 200 in 10001
  };
  const Case cases[] = {
      {"mask 0 is all", 0, 0, 0, 0, 30},
      {"mask 255 is all", 255, 0, 0, 0, 30},
      {"labor only", kApplyLabor, 0, 0, 0, 10},
      {"range 10000..10000 is inclusive", 0, 1, 10000, 10000, 10},
      {"range 10001..20000", 0, 1, 10001, 20000, 20},
      {"empty range", 0, 1, 20000, 30000, 0},
  };
  for (const Case& c : cases) {
    MarkupRecord m = Markup(kMarkupNet, c.name, 10, c.mask);
    m.range = c.range;
    m.rangeFrom = c.from;
    m.rangeTo = c.to;
    EstItem a = Item(Costs{.labor = 100, .minor = 10000}), b = Item(Costs{.material = 200, .minor = 10001});
    // ItemMarkupShares adds the item's share to the markup's amount, so two calls on one record
    // sum up: 10 % of 100 plus 10 % of 200 is 30. A range of 1 switches on the section limits.
    ItemMarkupShares(&a, &m, 1, false, 0);
    ItemMarkupShares(&b, &m, 1, false, 0);
    EXPECT_DOUBLE_EQ(V(m.amount), c.expected) << c.name;
  }
}

TEST_F(Totaling, LumpSumNetMarkupIsAGrossLumpSumRegroupedInTheFile) {
  Add(Costs{.labor = 1000});
  Add(Markup(kMarkupGross, "Permit", 2));
  Add(Lump(kMarkupNet, "Mobilization", 500));  // a lump-sum net markup found in a file
  Add(Markup(kMarkupNet, "Overhead", 10));
  Compute();
  ASSERT_EQ(t_.netCount, 1);
  ASSERT_EQ(t_.grossCount, 2);
  EXPECT_STREQ(t_.markups[0].name, "Overhead");
  EXPECT_EQ(t_.markups[2].kind, kMarkupGross);
  // 1000 plus 10 % is 1100. Permit takes 2 % of that, 22, and the lump sum of 500 is in neither
  // base: 1622 in all.
  EXPECT_DOUBLE_EQ(t_.afterNet, 1100);
  EXPECT_DOUBLE_EQ(t_.afterGross, 1100 + 22 + 500);
  // The file keeps the grouped order.
  MarkupRecord first;
  ASSERT_EQ(RecordRead(h_, kMarkupTable, kMarkupRecordType, 0, &first, sizeof first), kDone);
  EXPECT_STREQ(first.name, "Overhead");
}

// Putting the markups of a file into their grouped order changes nothing the
// user made: an estimate only looked at closes without asking.
TEST_F(Totaling, RegroupingMarkupsFoundOutOfOrderLeavesTheEstimateUnchanged) {
  Add(Costs{.labor = 1000});
  Add(Markup(kMarkupTax, "Sales tax", 6));
  Add(Markup(kMarkupNet, "Overhead", 10));
  // Saving clears the change left by the appends, so one seen at the end can only come from
  // Compute.
  ASSERT_EQ(EstFileSave(h_), kDone);
  ASSERT_FALSE(EstFileIsChanged(h_));
  Compute();
  EXPECT_STREQ(t_.markups[0].name, "Overhead");
  MarkupRecord first;
  ASSERT_EQ(RecordRead(h_, kMarkupTable, kMarkupRecordType, 0, &first, sizeof first), kDone);
  EXPECT_STREQ(first.name, "Overhead");
  EXPECT_FALSE(EstFileIsChanged(h_));
}

TEST_F(Totaling, BondSteps) {
  struct Case {
    const char* name;
    std::vector<std::pair<double, double>> steps;
    double base, expected;
  };
  // A step charges the part of the base between the limit before it and its own. For 300000 that
  // is 100000 at 2 % plus 200000 at 1 %: 4000. For 600000 the second step stops at 500000: 2000 +
  // 4000. With the lower second limit, the 200000 left over still goes at 1 %.
  const Case cases[] = {
      {"inside the second step", {{100000, 2}, {500000, 1}}, 300000, 4000},
      {"above the last limit adds nothing", {{100000, 2}, {500000, 1}}, 600000, 6000},
      {"a lower second limit ends the bond there", {{100000, 2}, {50000, 1}}, 300000, 2000 + 2000},
      {"inside the first step", {{100000, 2}}, 40000, 800},
  };
  for (const Case& c : cases) {
    // Each case needs its own file, since Add appends and earlier costs and bonds would count
    // again. Clearing h_ keeps TearDown from closing the old handle if the open fails.
    TotalsFree(&t_);
    ASSERT_EQ(EstFileClose(h_, false), kDone);
    h_ = nullptr;
    std::string path = dir_.File(std::string("bond") + std::to_string(&c - cases) + ".est");
    ASSERT_EQ(EstFileOpen(path.c_str(), 0, OF_CREATE | OF_READWRITE, &h_), kDone);
    ASSERT_EQ(EstimateInitialize(h_), kDone);
    Add(Costs{.sub = c.base});
    Add(Bond(c.steps));
    Compute();
    EXPECT_DOUBLE_EQ(V(t_.bonds[0].amount), c.expected) << c.name;
    EXPECT_DOUBLE_EQ(t_.total, c.base + c.expected) << c.name;
  }
}

TEST_F(Totaling, TaxesOnItemsBondsAndGrossLumpSums) {
  Add(Costs{.labor = 600, .material = 400});
  Add(Lump(kMarkupGross, "Fee", 1000));
  // The only limit is far above the base, so 50 % applies to all 1000; the fee is a gross markup
  // and stays out of that base.
  Add(Bond({{1e12, 50}}));  // bonds of 1000 on the subtotal after net markups
  MarkupRecord tax = Markup(kMarkupTax, "Sales tax", 5, kApplyMaterial);
  tax.range = 1;  // also on bonds
  Add(tax);
  Add(Markup(kMarkupTax, "City tax", 6, kApplyLabor));
  Compute();
  // The fee is markup 0, so the taxes are 1 and 2.
  ASSERT_EQ(t_.taxCount, 2);
  EXPECT_DOUBLE_EQ(V(t_.bonds[0].amount), 500);
  // Sales tax: 5 % of material 400 = 20, 5 % of the fee 1000 = 50, on bonds 5 % of 500 x 40 % = 10.
  EXPECT_DOUBLE_EQ(Amount(1), 20 + 50 + 10);
  // City tax: 6 % of labor 600 = 36, 6 % of the fee = 60, whatever its categories.
  EXPECT_DOUBLE_EQ(Amount(2), 36 + 60);
  // Costs, fee and bond; the taxes of 80 and 96 enter only totalWithTaxes.
  EXPECT_DOUBLE_EQ(t_.total, 1000 + 1000 + 500);
  EXPECT_DOUBLE_EQ(t_.totalWithTaxes, 2500 + 80 + 96);
}

TEST_F(Totaling, WhichRowsAppear) {
  Add(Costs{.labor = 100});
  Add(Markup(kMarkupNet, "Overhead", 10));
  Add(Markup(kMarkupGross, "Insurance", 1));
  Compute();
  EXPECT_EQ(RowTypes(), (std::vector<int16_t>{2, 2, 2, 2, 2, 1, 6, 3, 7, 4, 10})) << "no second SubTotal without bonds";
  Add(Bond({{1000, 1}}));
  Add(Markup(kMarkupTax, "Tax", 5));
  // Computing again into t_ replaces its rows rather than adding to them. The bond and the tax
  // bring in row types 8, 9, 5 and 11.
  Compute();
  EXPECT_EQ(RowTypes(), (std::vector<int16_t>{2, 2, 2, 2, 2, 1, 6, 3, 7, 4, 8, 9, 10, 5, 11}));
  EXPECT_EQ(t_.rows[13].index, 2) << "tax rows index the markups";
}

TEST_F(Totaling, GrossViewOfALumpSumRaisesEveryCategory) {
  Add(Costs{.labor = 4000, .material = 6000});
  Add(Lump(kMarkupGross, "Fee", 1000));
  Compute();
  EstItem item = Item(Costs{.labor = 400, .material = 600});
  // ItemMarkupShares adds to the amounts in the records it is given, so a copy keeps the figures
  // in t_ as computed.
  MarkupRecord copy[kMarkupsMax];
  memcpy(copy, t_.markups, sizeof(MarkupRecord) * t_.markupCount);
  // Net and gross markups stand first, so this count leaves out taxes. The lump sum is spread over
  // the subtotal after net markups: 1000 / 10000 is 10 %, which turns 400 into 440 and 600 into
  // 660.
  ItemMarkupShares(&item, copy, t_.netCount + t_.grossCount, true, t_.afterNet);
  EXPECT_DOUBLE_EQ(item.laborTotal, 440);
  EXPECT_DOUBLE_EQ(item.matTotal, 660);
  EXPECT_DOUBLE_EQ(item.grandTotal, 1100);
  EXPECT_DOUBLE_EQ(item.laborUnitPrice, 44) << "unit prices follow";
}

// The promise of the gross view, on random estimates: the items' grand
// totals in gross view add up to the subtotal after gross markups.
TEST_F(Totaling, GrossViewAddsUp) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> money(0, 5000);
  // Sections from 1000 to 1020 let the range 1005 to 1012 below split the items; a drawn mask of 0
  // means every category.
  std::uniform_int_distribution<int> minor(1000, 1020), mask(0, 31), pct(0, 20);
  for (int i = 0; i < 60; ++i) {
    Costs c{.labor = money(rng),
            .material = money(rng),
            .sub = money(rng) / 2,
            .equip = money(rng) / 3,
            .other = money(rng) / 4,
            .minor = minor(rng)};
    Add(c);
  }
  for (int i = 0; i < 3; ++i) {
    MarkupRecord m = Markup(kMarkupNet, "Net", pct(rng), mask(rng));
    if (i == 1) {
      m.range = 1;
      m.rangeFrom = 1005;
      m.rangeTo = 1012;
    }
    Add(m);
  }
  Add(Markup(kMarkupGross, "Gross", pct(rng), mask(rng)));
  Add(Lump(kMarkupGross, "Lump", 12345));
  Add(Markup(kMarkupTax, "Tax", 7));  // never part of the gross view
  Compute();
  // ItemShowGross is given no Totals, so the shared ones must be computed before the loop. They
  // are freed first in case they hold older results, and at the end so that none pass to a later
  // test.
  Totals* current = TotalsCurrent();
  ASSERT_NE(current, nullptr);
  TotalsFree(current);
  ASSERT_EQ(TotalsCompute(h_, current), kDone);
  double sum = 0;
  for (int32_t i = 0; i < TableCount(h_, kTableLists, kItemRecordType); ++i) {
    // The costs are raised in this buffer only and not written back, so the file keeps its net
    // costs.
    uint8_t record[kItemRecordSize];
    ASSERT_EQ(RecordRead(h_, kTableLists, kItemRecordType, i, record, sizeof record), kDone);
    ItemShowGross(h_, record);
    EstItem item;
    memcpy(&item, record, sizeof item);
    EXPECT_TRUE(item.flags & kItemGrossCopy);
    sum += item.grandTotal;
  }
  // Rounding errors add up over 60 items, so the allowed gap is relative to the sum.
  EXPECT_NEAR(sum, current->afterGross, 1e-6 * current->afterGross);
  EXPECT_NEAR(t_.afterGross, current->afterGross, 1e-9);
  TotalsFree(current);
}

TEST_F(Totaling, NoMemoryForTheMarkups) {
  Add(Markup(kMarkupNet, "Overhead", 10));
  // The first allocation fails. TearDown still calls TotalsFree, so a failed computation must
  // leave t_ fit for that.
  MemFailAfter(0);
  Code c = TotalsCompute(h_, &t_);
  MemFailOff();
  EXPECT_EQ(c, kOutOfMemoryTotals);
}

}  // namespace

namespace {

// Lays out an information block: 16-bit offsets from byte 18, and from byte 64 the zero-ended
// texts one after another. Offsets count from byte 64: "Clinic" has 0, "City of Alder" 7, the next
// text 21. Texts beyond the last field get no offset. Together they must fit the block.
std::vector<uint8_t> InfoBlock(const std::vector<std::string>& texts) {
  std::vector<uint8_t> b(kEstimateInfoSize, 0);
  size_t at = 0;
  for (size_t i = 0; i < texts.size(); ++i) {
    if (i < kEstimateInfoFields) {
      uint16_t off = static_cast<uint16_t>(at);
      memcpy(&b[18 + 2 * i], &off, 2);
    }
    memcpy(&b[64 + at], texts[i].c_str(), texts[i].size() + 1);
    at += texts[i].size() + 1;
  }
  return b;
}

TEST(EstimateInfo, TextsAndBuildingSize) {
  std::vector<std::string> texts = {"Clinic", "City of Alder", "",           "",  "", "", "", "", "",
                                    "",       "May",           " 12,500.5 ", "SF"};
  std::vector<uint8_t> b = InfoBlock(texts);
  char out[64];
  EXPECT_EQ(EstimateInfoText(b.data(), 0, out, sizeof out), 6u);
  EXPECT_STREQ(out, "Clinic");
  EstimateInfoText(b.data(), 1, out, 5);
  EXPECT_STREQ(out, "City") << "cut at the buffer";
  char unit[8];
  // Spaces around the number and the comma inside it do not stop the parsing.
  EXPECT_DOUBLE_EQ(EstimateInfoBuildingSize(b.data(), unit, sizeof unit), 12500.5);
  EXPECT_STREQ(unit, "SF");
  // A new estimate: every offset 0, the unit the empty text at 65.
  std::vector<uint8_t> empty(kEstimateInfoSize, 0);
  EXPECT_EQ(EstimateInfoBuildingSize(empty.data(), unit, sizeof unit), 0.0);
  EXPECT_STREQ(unit, "");
  // Offsets out of the area, texts without an end, numbers that are not finite.
  std::vector<uint8_t> bad(kEstimateInfoSize, 'x');
  uint16_t far = 5000;
  memcpy(&bad[18], &far, 2);
  EXPECT_EQ(EstimateInfoText(bad.data(), 0, out, sizeof out), 0u);
  EXPECT_EQ(EstimateInfoText(bad.data(), 99, out, sizeof out), 0u);
  // The text starts at 64 + 980 = 1044, two bytes before the block ends, hence length 2 without a
  // closing zero. The unit is the text after this one, so nothing is left for it.
  uint16_t last = 980;
  memcpy(&bad[18 + 2 * 11], &last, 2);
  EXPECT_EQ(EstimateInfoText(bad.data(), 11, out, sizeof out), 2u) << "ends with the block";
  EXPECT_EQ(EstimateInfoText(bad.data(), kEstimateInfoUnit, out, sizeof out), 0u);
  // 1e999 overflows a double to infinity, which is reported as 0. A null unit buffer of size 0 is
  // accepted.
  std::vector<uint8_t> huge = InfoBlock({"", "", "", "", "", "", "", "", "", "", "", "1e999", ""});
  EXPECT_EQ(EstimateInfoBuildingSize(huge.data(), nullptr, 0), 0.0);
}

}  // namespace
