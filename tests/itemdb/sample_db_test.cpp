// The sample cost database of data/sample: it builds, checks clean, exports
// back to its own files, its formulas work on plausible values and its items
// cost what such work costs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <set>

#include "formula/formula_stream.h"
#include "formula/units.h"
#include "itemdb/db_check.h"
#include "itemdb/db_export.h"
#include "itemdb/db_import.h"
#include "itemdb/db_tool_open.h"
#include "itemdb/formula_records.h"
#include "itemdb/item_db_schema.h"
#include "itemdb/records.h"
#include "platform/dbengine/db_engine.h"
#include "support/temp_dir.h"

#if __has_include("formula/formula_eval.h")
#include "formula/formula_eval.h"
// Set only when the evaluator header exists. Without it the formula test still builds and checks
// validation, units and the value table, but computes no results.
#define SAMPLE_EVALUATES 1
#endif

namespace {

// Builds one database from the sample CSV files and checks it from several sides. The suite setup
// creates and imports it once, and the tests share the open database, the parsed source and the
// row counts through static members, so a test that wrote to the database would change what the
// others see. The helpers walk the engine's keys to collect items and formula codes, which the
// tests then check record by record. The database stays open until the suite teardown closes it.
class SampleDbTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new TempDir;
    std::string name = dir_->File("DBASE");
    ASSERT_EQ(ItemDbCreate(name.c_str()), kDone);
    std::string why;
    ASSERT_EQ(ItemDbToolOpen(name.c_str(), true, &why), kDone) << why;
    source_ = new DbImportSource;
    DbImportResult result;
    ASSERT_EQ(DbImportSourceRead(TARVIK_SAMPLE_DIR, source_, &result), kDone);
    // Each file has to be there, because the export test reads source_->path[k] again for each k.
    for (int k = 0; k < kCsvFileCount; ++k) ASSERT_TRUE(source_->present[k]) << kCsvFiles[k];
    ASSERT_EQ(DbImport(*source_, true, &result), kDone) << result.file << ":" << result.line << ": " << result.reason;
    for (int k = 0; k < kCsvFileCount; ++k) rows_[k] = result.rows[k];
  }
  static void TearDownTestSuite() {
    ItemDbToolClose();
    DbStop();
    delete source_;
    delete dir_;
  }

  static std::vector<DbItem> Items() {
    std::vector<DbItem> all;
    // Each key step makes one record current, and DbRecordRead copies that record into the element
    // just added.
    for (DbStatus s = DbKeyFirst(kDbFirst, CODE); s != kDbEnd; s = DbKeyNext(kDbFirst, CODE)) {
      EXPECT_EQ(s, kDbOkay);
      all.emplace_back();
      EXPECT_EQ(DbRecordRead(kDbFirst, &all.back(), sizeof(DbItem)), kDbOkay);
    }
    return all;
  }
  static std::vector<int32_t> FormulaCodes() {
    std::vector<int32_t> codes;
    // Formula records are reached through two keys, so both are walked and their codes joined in
    // one list. Only the code is kept; the tests read the formula again with FormulaDbRead.
    for (int32_t key : {TF0_CODE, TF_CODE})
      for (DbStatus s = DbKeyFirst(kDbFirst, key); s != kDbEnd; s = DbKeyNext(kDbFirst, key)) {
        DbTakeForm r{};
        EXPECT_EQ(DbRecordRead(kDbFirst, &r, sizeof r), kDbOkay);
        codes.push_back(r.code);
      }
    return codes;
  }

  static TempDir* dir_;
  static DbImportSource* source_;
  static long rows_[kCsvFileCount];
};
TempDir* SampleDbTest::dir_ = nullptr;
DbImportSource* SampleDbTest::source_ = nullptr;
long SampleDbTest::rows_[kCsvFileCount];

TEST_F(SampleDbTest, BuildsLargeEnoughAndChecksClean) {
  // Divisions are counted exactly, while the other files have lower bounds, so the sample can gain
  // items or formulas without a change here.
  EXPECT_EQ(rows_[kCsvDivisions], 16);
  EXPECT_GE(rows_[kCsvMajors], 60);
  EXPECT_GE(rows_[kCsvMinors], 150);
  EXPECT_GE(rows_[kCsvItems], 500);
  EXPECT_GE(rows_[kCsvFormulas], 25);
  EXPECT_GE(rows_[kCsvAssemblies], 5);
  // This is an average: 5 assemblies need at least 25 member rows, but a single assembly may have
  // fewer than five.
  EXPECT_GE(rows_[kCsvMembers], 5 * rows_[kCsvAssemblies]);
  for (int k : {kCsvNames1, kCsvNames2, kCsvNames3, kCsvClasses, kCsvJobCosts}) EXPECT_GT(rows_[k], 0) << kCsvFiles[k];
  std::vector<std::string> problems;
  EXPECT_EQ(DbCheckRun(&problems), kDone);
  // Comparing with an empty vector instead of testing the size makes a failure print the problems
  // themselves.
  EXPECT_EQ(problems, std::vector<std::string>{});
}

TEST_F(SampleDbTest, ExportGivesTheSampleFilesBack) {
  DbExportFiles files;
  std::string why;
  ASSERT_EQ(DbExport(&files, &why), kDone) << why;
  for (int k = 0; k < kCsvFileCount; ++k) {
    // Opened as binary so that line ends are compared byte for byte too.
    std::ifstream in(source_->path[k], std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(files.text[k], text) << kCsvFiles[k];
  }
}

// A plausible value for a variable in its unit: a room of 20 by 10 ft, 8 in
// thick, 400 SF, 4 of a kind... Later variables get smaller values, so that a
// difference such as excavation less structure stays positive.
double PlausibleValue(const UnitField& unit, int n) {
  char name[kUnitNameSize];
  UnitFieldCurrentName(unit, kUnitWhichEnglish, name);
  static const std::map<std::string, double> kValues = {
      {"ft", 20},   {"in", 8},     {"each", 4},    {"sqft", 400}, {"lnft", 100}, {"cuyd", 30},
      {"sqyd", 50}, {"lb", 1.043}, {"fact", 0.25}, {"ton", 10},   {"sq", 12},
  };
  auto it = kValues.find(name);
  EXPECT_NE(it, kValues.end()) << "no plausible value for unit \"" << name << "\"";
  // The table value is divided by the variable's number: a first variable in ft is 20, a second
  // one in ft is 10. The number starts at 1, so the division is defined. An unknown unit has
  // already failed the test above and gives 1 so that the run can go on.
  return it == kValues.end() ? 1 : it->second / n;
}

TEST_F(SampleDbTest, FormulasCompileAndEvaluateOnPlausibleValues) {
  for (int32_t code : FormulaCodes()) {
    FormulaRecord r{};
    ASSERT_EQ(FormulaDbRead(code, &r), kDone) << code;
    FormulaView view = FormulaViewOfRecord(&r);
    EXPECT_EQ(FormulaValidate(view), kDone) << r.name;
    EXPECT_EQ(FormulaCheckCalls(view, kCheckRecursive), kDone) << r.name;
    // The result and each variable need a unit that is neither custom nor absent, since
    // PlausibleValue finds its values by unit name.
    EXPECT_FALSE(UnitFieldIsCustom(r.unit) || r.unit.english == kNoUnit) << r.name;
    const int vars = FormulaViewVarCount(view);
    EXPECT_GT(vars, 0) << r.name;
    for (int n = 1; n <= vars; ++n) {
      UnitField u = FormulaViewVarUnit(view, n);
      EXPECT_FALSE(UnitFieldIsCustom(u) || u.english == kNoUnit) << r.name << " variable " << n;
    }
#ifdef SAMPLE_EVALUATES
    // Slot 0 receives the result and slots 1 to vars hold the inputs, which is why variables are
    // numbered from 1.
    double block[kFormulaEvalSlots] = {};
    for (int n = 1; n <= vars; ++n) block[n] = PlausibleValue(FormulaViewVarUnit(view, n), n);
    ASSERT_EQ(FormulaCheckAndEvaluate(view, block), kDone) << r.name;
    EXPECT_TRUE(std::isfinite(block[0]) && block[0] > 0) << r.name << " gives " << block[0];
#else
    // The lookup still matters without the evaluator, because PlausibleValue fails the test for a
    // unit missing from its table.
    for (int n = 1; n <= vars; ++n) (void)PlausibleValue(FormulaViewVarUnit(view, n), n);
#endif
  }
}

TEST_F(SampleDbTest, ItemsCostWhatSuchWorkCosts) {
  std::map<int32_t, UnitField> formulaUnits;
  for (int32_t code : FormulaCodes()) {
    FormulaRecord r{};
    ASSERT_EQ(FormulaDbRead(code, &r), kDone);
    formulaUnits[code] = r.unit;
  }
  std::set<int32_t> formulasUsed;
  int withFormula = 0;
  for (const DbItem& it : Items()) {
    const std::string name =
        std::to_string(it.minSec) + " " + std::string(it.itemCode, strnlen(it.itemCode, 6)) + " " + it.descrip;
    UnitField takeoff = it.takeoffUnit, mat = it.matUnit;
    EXPECT_FALSE(UnitFieldIsCustom(takeoff) || takeoff.english == kNoUnit) << name;
    EXPECT_GT(std::strlen(it.descrip), 5u) << name;

    // Every cost figure has what it needs, and material has a price. The
    // values are copied out of the packed record.
    const double laborProd = it.laborProd, laborRate = it.laborRate, matConv = it.matConv;
    const double matPrice = it.matPrice, matWaste = it.matWaste, equipProd = it.equipProd;
    const double equipRate = it.equipRate, subcon = it.subconPrice, other = it.otherPrice;
    // Either a unit or a price marks an item as having material, so one without the other fails
    // below.
    const bool hasMaterial = mat.english != kNoUnit || matPrice != 0;
    if (hasMaterial) {
      EXPECT_GT(matPrice, 0) << name;
      EXPECT_FALSE(UnitFieldIsCustom(mat) || mat.english == kNoUnit) << name;
      EXPECT_GT(matConv, 0) << name;
    }
    EXPECT_GE(matWaste, 0) << name;
    EXPECT_LE(matWaste, 25) << name;
    if (laborProd != 0) {
      EXPECT_TRUE(laborRate >= 30 && laborRate <= 100) << name;
    }
    if (equipProd != 0) {
      EXPECT_GT(equipRate, 0) << name;
    }
    // A conversion of 0 counts as 1, and waste is a percentage. With conversion 1, price 164 and
    // waste 5 the material comes to 1 * 164 * 1.05 = 172.20.
    const double material = (matConv != 0 ? matConv : 1) * matPrice * (1 + matWaste / 100);
    const double total = laborProd * laborRate + material + equipProd * equipRate + subcon + other;
    EXPECT_GT(total, 0.05) << name;
    EXPECT_LT(total, 300000) << name;
    // The price code is copied out as two 32-bit numbers, of which only the first must be nonzero.
    int32_t code[2];
    std::memcpy(code, it.priceCode1, sizeof code);
    if (matPrice > 0) {
      EXPECT_NE(code[0], 0) << name << ": a priced material has a price update code";
    }

    // The takeoff formula gives the item's own unit.
    const int32_t formula = it.takeoffCode;
    // Code 0 means that the item has no takeoff formula and so no unit to compare.
    if (formula != 0) {
      ++withFormula;
      formulasUsed.insert(formula);
      auto f = formulaUnits.find(formula);
      ASSERT_NE(f, formulaUnits.end()) << name;
      const uint16_t want = f->second.english, have = takeoff.english;
      EXPECT_EQ(want, have) << name << ": unit differs from formula " << formula;
    }
  }
  // These floors keep the unit comparison above from passing merely because few items have a
  // formula. The set counts a formula once, however many items use it.
  EXPECT_GT(withFormula, 400);
  EXPECT_GE(formulasUsed.size(), 25u);
}

}  // namespace
