// tarvik-db update-prices and merge: exit status, output, messages and the
// log beside the database.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "support/temp_dir.h"

namespace {

// Runs the tarvik-db program through the shell and checks update-prices and merge by exit status,
// combined output and the files they leave. The fixture builds a small database with the tool's
// own create and import commands and writes a price file beside it. The temporary directory also
// serves as TARVIK_HOME, and each test gets a fresh one, so no test depends on another's changes.
struct ToolRun {
  int status;
  std::string output;  // standard output and standard error together
};

ToolRun Tool(const TempDir& home, const std::string& args) {
  std::string command = std::string("TARVIK_HOME='") + home.path() + "' '" + TARVIK_DB_PATH + "' " + args + " 2>&1";
  ToolRun run{-1, ""};
  FILE* p = popen(command.c_str(), "r");
  if (!p) return run;
  char buf[4096];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) run.output.append(buf, n);
  int status = pclose(p);
  // A shell that did not exit normally gives -1, as does a failed popen, so neither can match an
  // expected status.
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// Makes one shell word of a path. The text must not hold a single quote, which would end the word
// early.
std::string Q(const std::string& s) { return "'" + s + "'"; }

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

class TarvikDbMaintTest : public testing::Test {
 protected:
  void SetUp() override {
    db_ = dir_.File("COST");
    const std::string src = dir_.File("in");
    ASSERT_EQ(std::system(("mkdir " + Q(src)).c_str()), 0);
    std::ofstream(src + "/divisions.csv") << "code,name\n3,Concrete\n";
    std::ofstream(src + "/major_sections.csv") << "code,division,name\n3300,3,Cast-in-Place Concrete\n";
    std::ofstream(src + "/minor_sections.csv") << "code,major,name\n3310,3300,Structural Concrete\n";
    std::ofstream(src + "/items.csv") << "minor,code,description,takeoff_unit,mat_unit,mat_conv,mat_price,price_code\n"
                                         "3310,0010,Concrete slab,cuyd,cuyd,1,164,3310/10\n"
                                         "3310,0020,Concrete wall,cuyd,cuyd,1,170,3310/20\n";
    ASSERT_EQ(Tool(dir_, "create " + Q(db_)).status, 0);
    ToolRun r = Tool(dir_, "import " + Q(db_) + " " + Q(src));
    ASSERT_EQ(r.status, 0) << r.output;
    // The price file is laid out by column: the section and item code stand at the left, and
    // spaces fill the line to offset 82. There five prices follow, each eight characters wide, the
    // last being 17550.
    std::string line = "  3310   10";
    line.resize(82, ' ');
    line += "   100     200     300     400   17550  ";
    std::ofstream(dir_.File("prices.txt")) << "DATASELECT TEST\n" << line << "\n";
  }
  TempDir dir_;
  std::string db_;
};

TEST_F(TarvikDbMaintTest, UpdatePricesWithItsLog) {
  struct Case {
    std::string args;
    int status;
    const char* says;
  };
  // The refused runs come first and the one that changes the database last. Column 5 holds 17550,
  // which becomes 175.50. The file lists only item 10 of section 3310, so one of the two items is
  // updated.
  const Case cases[] = {
      {"update-prices " + Q(db_) + " " + Q(dir_.File("prices.txt")), 2, "usage"},
      {"update-prices " + Q(db_) + " " + Q(dir_.File("prices.txt")) + " --column 6", 2, "usage"},
      {"update-prices " + Q(db_) + " " + Q(dir_.File("none.txt")) + " --column 1", 1, "Cannot open the file"},
      {"update-prices " + Q(db_ + ".dbd") + " " + Q(dir_.File("prices.txt")) + " --column 5 --log", 0,
       "items 2\nupdated 1\n"},
  };
  for (const Case& c : cases) {
    ToolRun r = Tool(dir_, c.args);
    EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.output;
    EXPECT_NE(r.output.find(c.says), std::string::npos) << c.args << "\n" << r.output;
  }
  std::string log = Slurp(dir_.File("priceupd.txt"));
  // The match stops at "Date=" because the date differs from run to run.
  EXPECT_NE(log.find("DATASELECT TEST\r\nMinorSec=  3310 ItemCode=0010 Description={Concrete slab} "
                     "OldMatPrice=164.00 NewMatPrice=175.50 Date="),
            std::string::npos)
      << log;
  EXPECT_NE(Tool(dir_, "dump " + Q(db_)).output.find("\"mat_price\": 175.5"), std::string::npos);
}

TEST_F(TarvikDbMaintTest, MergeIntoACopyAndRefusals) {
  const std::string copy = dir_.File("COPY");
  // A database is a pair of files, .db and .dbd, so both are copied.
  ASSERT_EQ(std::system(
                ("cp " + Q(db_ + ".db") + " " + Q(copy + ".db") + " && cp " + Q(db_ + ".dbd") + " " + Q(copy + ".dbd"))
                    .c_str()),
            0);
  // Merging a database into its own copy must leave the contents as they were, so the dump is kept
  // for comparison.
  const std::string before = Tool(dir_, "dump " + Q(copy)).output;
  ToolRun r = Tool(dir_, "merge " + Q(db_) + " " + Q(copy));
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(r.output, "read 5\nwritten 4\n");
  EXPECT_EQ(Tool(dir_, "dump " + Q(copy)).output, before);
  EXPECT_EQ(Tool(dir_, "check " + Q(copy)).output, "no problems\n");
  // This dictionary exists but holds only 300 x characters, so the message must differ from the
  // one for a missing database.
  std::ofstream(dir_.File("X.dbd")) << std::string(300, 'x');
  r = Tool(dir_, "merge " + Q(dir_.File("X")) + " " + Q(copy));
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.output.find("is not a Tarvik database"), std::string::npos) << r.output;
  r = Tool(dir_, "merge " + Q(db_) + " " + Q(dir_.File("missing")));
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.output.find("Cannot open the destination database"), std::string::npos) << r.output;
  // A wrong command line exits with 2, a failed run with 1.
  EXPECT_EQ(Tool(dir_, "merge " + Q(db_)).status, 2);
}

}  // namespace
