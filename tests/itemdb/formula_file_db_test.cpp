// Formula text files against real item databases: the sample's formulas
// written, read into an empty database and compared record by record; the
// log beside the file; files that cannot be opened.
#include "itemdb/formula_file_db.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "itemdb/formula_records.h"
#include "itemdb/item_db_schema.h"
#include "itemdb/records.h"
#include "sample_db_fixture.h"

namespace {

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

// Every formula of the open database by code.
std::map<int32_t, FormulaRecord> Formulas() {
  std::map<int32_t, FormulaRecord> out;
  for (int32_t key : {TF_CODE, TF0_CODE})
    for (DbStatus s = DbKeyFirst(kDbFirst, key); s == kDbOkay; s = DbKeyNext(kDbFirst, key)) {
      DbTakeForm full{};
      EXPECT_EQ(DbRecordRead(kDbFirst, &full, sizeof full), kDbOkay);
      FormulaRecord r{};
      EXPECT_EQ(FormulaDbRead(full.code, &r), kDone);
      out[full.code] = r;
    }
  return out;
}

// Coded units come back with the system of the first variable unit written
// as English and Metric lines; without one, with 2.
FormulaRecord Expected(FormulaRecord r) {
  auto coded = [](const UnitField& u) { return !UnitFieldIsCustom(u) && (u.english != 0 || u.metric != 0); };
  int system = kUnitBoth;
  for (int n = 0; n < r.nVars && system == kUnitBoth; ++n)
    if (coded(r.vars[n].unit)) system = r.vars[n].unit.selector;
  if (coded(r.unit)) UnitFieldSetSelector(&r.unit, system);
  for (int n = 0; n < r.nVars; ++n)
    if (coded(r.vars[n].unit)) UnitFieldSetSelector(&r.vars[n].unit, system);
  return r;
}

TEST(FormulaFileDb, SampleWritesAndReadsBackIntoAnEmptyDatabase) {
  TempDir dir;
  std::string sample = SampleDbMake(dir);
  std::string why;
  ASSERT_EQ(ItemDbToolOpen(sample.c_str(), false, &why), kDone) << why;
  std::map<int32_t, FormulaRecord> original = Formulas();
  FormulaFileReport report;
  const std::string file = dir.File("forms.txt");
  ASSERT_EQ(FormulaFileDbWrite(file.c_str(), &report), kDone);
  ItemDbToolClose();
  EXPECT_EQ(report.log, "");
  EXPECT_EQ(report.formulas, static_cast<int>(original.size()));
  EXPECT_EQ(report.logPath, dir.File("estforms.err"));
  EXPECT_EQ(Slurp(report.logPath), "");
  const std::string text = Slurp(file);
  // Sorted by name: the hidden "Length" is there too.
  EXPECT_NE(text.find("#Formula  2 Length\r\n#Hidden\r\n"), std::string::npos) << text;

  const std::string empty = dir.File("EMPTY");
  ASSERT_EQ(ItemDbCreate(empty.c_str()), kDone);
  ASSERT_EQ(ItemDbToolOpen(empty.c_str(), true, &why), kDone) << why;
  ASSERT_EQ(FormulaFileDbRead(file.c_str(), &report), kDone);
  EXPECT_EQ(report.log, "");
  EXPECT_EQ(report.formulas, static_cast<int>(original.size()));
  std::map<int32_t, FormulaRecord> back = Formulas();
  ASSERT_EQ(back.size(), original.size());
  for (auto& [code, r] : original) {
    SCOPED_TRACE(r.name);
    FormulaRecord want = Expected(r);
    EXPECT_EQ(std::memcmp(&back.at(code), &want, sizeof want), 0);
  }
  const std::string again = dir.File("again.txt");
  ASSERT_EQ(FormulaFileDbWrite(again.c_str(), &report), kDone);
  ItemDbToolClose();
  EXPECT_EQ(Slurp(again), text);
}

TEST(FormulaFileDb, ProblemsGoToTheLogBesideTheFile) {
  TempDir dir;
  const std::string db = dir.File("DB");
  ASSERT_EQ(ItemDbCreate(db.c_str()), kDone);
  std::string why;
  ASSERT_EQ(ItemDbToolOpen(db.c_str(), true, &why), kDone) << why;
  const std::string file = dir.File("bad.txt");
  std::ofstream(file, std::ios::binary) << "#Formula 5 Kept\r\n#Begin\r\n2\r\n#End\r\nstray\r\n";
  FormulaFileReport report;
  ASSERT_EQ(FormulaFileDbRead(file.c_str(), &report), kDone);
  EXPECT_EQ(report.formulas, 1);
  EXPECT_EQ(Slurp(dir.File("estforms.err")), "Error on line 5, Formula text without '#Begin' (?)\r\n");
  EXPECT_TRUE(FormulaDbCodeInUse(5));

  EXPECT_EQ(FormulaFileDbRead(dir.File("missing.txt").c_str(), &report), kNotDone);
  EXPECT_STREQ(report.failure, kFormulaFileNoInput);
  EXPECT_EQ(FormulaFileDbWrite(dir.File("no/such/dir.txt").c_str(), &report), kNotDone);
  EXPECT_STREQ(report.failure, kFormulaFileNoLog);
  ItemDbToolClose();
}

}  // namespace
