// tarvik-formula export and import: the sample's formulas out to a file, into
// a second database and out again, byte for byte; the exit status and the
// log lines on standard error.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "itemdb/item_db_schema.h"
#include "sample_db_fixture.h"
#include "support/tool_run.h"

namespace {

ToolRun Formula(const std::string& args) { return ToolRunWith(TARVIK_FORMULA_PATH, args); }
std::string Q(const std::string& s) { return "'" + s + "'"; }

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

TEST(TarvikFormulaFile, ExportImportExport) {
  TempDir dir;
  std::string sample = SampleDbMake(dir);
  const std::string second = dir.File("SECOND"), first = dir.File("a.txt"), again = dir.File("b.txt");
  ASSERT_EQ(ItemDbCreate(second.c_str()), kDone);

  ToolRun out = Formula("export " + Q(sample + ".dbd") + " " + Q(first));
  EXPECT_EQ(out.exit, 0) << out.out;
  EXPECT_NE(out.out.find(" formulas written"), std::string::npos) << out.out;
  ToolRun in = Formula("import " + Q(second) + " " + Q(first));
  EXPECT_EQ(in.exit, 0) << in.out;
  ToolRun back = Formula("export " + Q(second) + " " + Q(again));
  EXPECT_EQ(back.exit, 0) << back.out;
  EXPECT_EQ(Slurp(again), Slurp(first));
}

TEST(TarvikFormulaFile, Failures) {
  TempDir dir;
  const std::string db = dir.File("DB"), bad = dir.File("bad.txt");
  ASSERT_EQ(ItemDbCreate(db.c_str()), kDone);
  std::ofstream(bad, std::ios::binary) << "#Formula 5 Kept\r\n#Begin\r\n2\r\n#End\r\n#Formula x\r\n";

  ToolRun logged = Formula("import " + Q(db) + " " + Q(bad));
  EXPECT_EQ(logged.exit, 1);
  EXPECT_NE(logged.out.find("Error on line 5, Missing or zero formula code"), std::string::npos) << logged.out;
  EXPECT_NE(logged.out.find("1 formula read"), std::string::npos) << logged.out;
  EXPECT_EQ(Slurp(dir.File("estforms.err")), "Error on line 5, Missing or zero formula code\r\n");

  ToolRun missing = Formula("import " + Q(db) + " " + Q(dir.File("none.txt")));
  EXPECT_EQ(missing.exit, 1);
  EXPECT_NE(missing.out.find("Failed to open formulas file for reading"), std::string::npos) << missing.out;
  ToolRun noDb = Formula("export " + Q(dir.File("NODB")) + " " + Q(dir.File("x.txt")));
  EXPECT_EQ(noDb.exit, 1) << noDb.out;
  EXPECT_EQ(Formula("export " + Q(db)).exit, 2);
}

}  // namespace
