// The tarvik-db program itself: its commands, exit status and messages.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "support/json_strict.h"
#include "support/pg_test.h"
#include "support/temp_dir.h"

namespace {

// Drives the tarvik-db program as a user would, through the shell, and judges it by exit status,
// printed text and the files on disk. Each test makes its own temporary directory, writes small
// CSV files there and runs commands in sequence, so later commands work on what earlier ones left.
// The create, import, check, export and dump cycle runs on both a file and a server, and tests
// that need a server are skipped when none can be had. Exit status 2 stands for a wrong command
// line and 1 for a command that failed.
struct ToolRun {
  int status;
  std::string output;  // standard output and standard error together
};

// Runs `args` through the program, after the shell's `before` when given.
ToolRun Tool(const std::string& args, const std::string& before = "") {
  // The prefix runs in the same shell, so it can be a variable assignment ending in a space or a
  // command such as "umask 002; ". Standard error joins standard output, so one search covers
  // both.
  std::string command = before + "'" + TARVIK_DB_PATH + "' " + args + " 2>&1";
  ToolRun run{-1, ""};
  FILE* p = popen(command.c_str(), "r");
  if (!p) return run;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) run.output.append(buf, n);
  int status = pclose(p);
  // An abnormal end of the shell stays -1, which no test expects.
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// Writes the text byte for byte, which the tests of CR line ends rely on. A failed ASSERT_NE
// returns only from this helper, so the calling test records the failure and goes on.
void Write(const std::string& path, const char* text) {
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fputs(text, f);
  std::fclose(f);
}

// The text must not hold a single quote, since that would end the shell word.
std::string Q(const std::string& s) { return "'" + s + "'"; }

// The same on a database file and on a server.
class TarvikDbBothTest : public testing::TestWithParam<bool> {};
INSTANTIATE_TEST_SUITE_P(Backends, TarvikDbBothTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& i) { return i.param ? "Server" : "File"; });

TEST_P(TarvikDbBothTest, CreateImportCheckExportAndDump) {
  TempDir dir;
  std::string why;
  // An empty name means that no server database could be made, and the test is then skipped with
  // the reason.
  const std::string db = GetParam() ? PgTestDatabase(&why) : dir.File("COST");
  if (db.empty()) GTEST_SKIP() << why;
  const std::string src = dir.File("in"), out = dir.File("out");
  ASSERT_EQ(std::system(("mkdir " + Q(src)).c_str()), 0);
  Write(src + "/divisions.csv", "code,name\n3,Concrete\n");
  Write(src + "/major_sections.csv", "code,division,name\n3300,3,Cast-in-Place Concrete\n");
  Write(src + "/minor_sections.csv", "code,major,name\n3310,3300,Structural Concrete\n");
  Write(src + "/items.csv",
        "minor,code,description,takeoff_unit,mat_unit,mat_price\n3310,0010,Concrete,cuyd,cuyd,164\n");

  // A settings directory of its own keeps the master password notice independent of the settings
  // of whoever runs the tests.
  ToolRun created = Tool("create " + Q(db), "TARVIK_HOME=" + Q(dir.File("home")) + " ");
  EXPECT_EQ(created.status, 0);
  EXPECT_NE(created.output.find("MasterPassword in section Tarvik2 of Tarvik.ini"), std::string::npos)
      << created.output;
  // For a file the second create gives the name with .db, which must be taken for the same
  // database and refused.
  ToolRun again = Tool("create " + Q(GetParam() ? db : db + ".db"));
  EXPECT_EQ(again.status, 1);
  EXPECT_NE(again.output.find("cannot create"), std::string::npos) << again.output;

  ToolRun trial = Tool("import --dry-run " + Q(db) + " " + Q(src));
  EXPECT_EQ(trial.status, 0) << trial.output;
  EXPECT_NE(trial.output.find("trial run"), std::string::npos);
  ToolRun import = Tool("import " + Q(db) + " " + Q(src));
  EXPECT_EQ(import.status, 0) << import.output;
  EXPECT_NE(import.output.find("items.csv            1"), std::string::npos) << import.output;

  ToolRun check = Tool("check " + Q(db));
  EXPECT_EQ(check.status, 0);
  EXPECT_EQ(check.output, "no problems\n");
  EXPECT_EQ(Tool("export " + Q(db) + " " + Q(out)).status, 0);
  FILE* f = std::fopen((out + "/items.csv").c_str(), "rb");
  ASSERT_NE(f, nullptr);
  char line[512] = {};
  // The first read passes over the header line, the second gets the only item row.
  std::fgets(line, sizeof line, f);
  std::fgets(line, sizeof line, f);
  std::fclose(f);
  // The import gave six columns, while the export writes the full set, so columns without a value
  // show as empty fields between commas.
  EXPECT_STREQ(line, "3310,0010,Concrete,cuyd,,,,,cuyd,,164,,,,,,,,,,,,,\n");
  ToolRun dump = Tool("dump " + Q(db));
  EXPECT_EQ(dump.status, 0);
  EXPECT_NE(dump.output.find("\"description\": \"Concrete\""), std::string::npos) << dump.output;
  EXPECT_TRUE(JsonIsValid(dump.output)) << dump.output;
}

// A connection string is never printed: not with a password in it, not when
// the server cannot be reached, not when the database is not there.
TEST(TarvikDbToolTest, ServerMessagesNeverRepeatTheConnectionString) {
  std::string why;
  std::string url = PgTestUrl(&why);
  if (url.empty()) GTEST_SKIP() << why;
  // Keeps only host and port for building other URLs: after the prefix is cut, host:5432/test
  // becomes host:5432. This relies on the test URL starting with exactly this prefix.
  std::string hostPort = url.substr(std::strlen("postgresql://postgres@"));
  hostPort = hostPort.substr(0, hostPort.find('/'));
  TempDir out;
  // The URLs fail at different stages: one carries a password, one goes to a port that does not
  // answer, one reaches a database without item tables, and one uses a login the server refuses.
  struct Case {
    std::string args;
    const char* says;
  } cases[] = {
      {"check " + Q("postgresql://estimator:s3cret@" + hostPort + "/costs"), "holds a password"},
      {"dump " + Q("postgresql://estimator@127.0.0.1:1/costs?sslkey=/k/estimator.key"), "cannot be reached"},
      {"check " + Q(url + "?application_name=s3cret"), "no item database there"},
      {"export " + Q("postgresql://estimator@" + hostPort + "/costs") + " " + Q(out.File("x")), "refused the login"},
  };
  for (const Case& c : cases) {
    ToolRun run = Tool(c.args);
    EXPECT_EQ(run.status, 1) << c.args;
    EXPECT_NE(run.output.find(c.says), std::string::npos) << run.output;
    // The first search finds a whole URL; the next two find a user name or secret printed on its
    // own, including one from a query parameter.
    EXPECT_EQ(run.output.find("://"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("estimator"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("s3cret"), std::string::npos) << run.output;
  }
}

// The directory to import must be one, its files files; the system's reason
// is printed. CR line ends alone read as they do for the estimate's items.
TEST(TarvikDbToolTest, ImportDirectoriesAndLineEnds) {
  TempDir dir;
  const std::string db = dir.File("COST"), src = dir.File("in"), plain = dir.File("plain.txt");
  ASSERT_EQ(Tool("create " + Q(db)).status, 0);
  Write(plain, "not a directory\n");
  // The expected text leaves out the first letter of "No such file", so either case matches.
  struct Case {
    const char* name;
    std::string dir;
    const char* message;
  } cases[] = {
      {"missing", dir.File("none"), "o such file or directory"},
      {"a file", plain, "not a directory"},
  };
  for (const Case& c : cases) {
    ToolRun run = Tool("import " + Q(db) + " " + Q(c.dir));
    EXPECT_EQ(run.status, 1) << c.name;
    EXPECT_NE(run.output.find(c.message), std::string::npos) << c.name << ": " << run.output;
  }
  ASSERT_EQ(mkdir(src.c_str(), 0700), 0);
  // A directory takes the place of items.csv, to show that the message names the file and says
  // what it is. It is removed again below so that the later imports get past it.
  ASSERT_EQ(mkdir((src + "/items.csv").c_str(), 0700), 0);
  ToolRun run = Tool("import " + Q(db) + " " + Q(src));
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.output.find("items.csv: a directory"), std::string::npos) << run.output;
  ASSERT_EQ(rmdir((src + "/items.csv").c_str()), 0);

  // Lines end in CR alone and one is empty. The empty line is no row, so the final import counts 2
  // divisions, 3 and 6.
  Write(src + "/divisions.csv", "code,name\r3,Concrete\r\r6,Wood\r");
  Write(src + "/job_costs.csv", "name\r\"two\rlines\"\r");
  run = Tool("import " + Q(db) + " " + Q(src));
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.output.find("job_costs.csv:2: name: the text holds a control character"), std::string::npos)
      << run.output;
  unlink((src + "/job_costs.csv").c_str());
  run = Tool("import " + Q(db) + " " + Q(src));
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("divisions.csv        2"), std::string::npos) << run.output;
}

TEST(TarvikDbToolTest, ABadRowNamesFileAndLineAndImportsNothing) {
  TempDir dir;
  const std::string db = dir.File("COST"), src = dir.File("in");
  ASSERT_EQ(std::system(("mkdir " + Q(src)).c_str()), 0);
  Write(src + "/divisions.csv", "code,name\n3,Concrete\n");
  Write(src + "/items.csv", "minor,code,description\n\"3310\",0010,\"two, words\"\n999,0020,Nowhere\n");
  ASSERT_EQ(Tool("create " + Q(db)).status, 0);
  ToolRun import = Tool("import " + Q(db) + " " + Q(src));
  EXPECT_EQ(import.status, 1);
  EXPECT_NE(import.output.find("items.csv:2: there is no minor section 3310\n"), std::string::npos) << import.output;
  EXPECT_NE(import.output.find("nothing was imported"), std::string::npos);
  ToolRun dump = Tool("dump " + Q(db));
  // The division row was good, yet the list is empty: one bad row keeps out the whole import.
  EXPECT_NE(dump.output.find("\"divisions\": []"), std::string::npos) << dump.output;
}

// A file that cannot be opened gives an empty string, so comparing with the victim's text also
// fails if the victim has gone.
std::string Contents(const std::string& path) {
  std::string out;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    std::fclose(f);
  }
  return out;
}

// Gives the permission bits alone, or 0 when the file cannot be read by stat, which matches none
// of the expected modes.
mode_t ModeOf(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? st.st_mode & 0777 : 0;
}

// Links planted beside a database are never followed: the journal, the
// dictionary's side file and the data file create makes. New files take the
// umask. A planted journal is an access failure, not another user.
TEST(TarvikDbToolTest, PlantedLinksAreNeverFollowed) {
  TempDir dir;
  const std::string db = dir.File("COST"), src = dir.File("in"), victim = dir.File("victim");
  Write(victim, "victim data\n");
  ASSERT_EQ(mkdir(src.c_str(), 0700), 0);
  Write(src + "/divisions.csv", "code,name\n3,Concrete\n");

  // The link's target does not exist, so following it would create nowhere.db. That file's absence
  // afterwards shows that create stopped at the link.
  ASSERT_EQ(symlink(dir.File("nowhere.db").c_str(), (db + ".db").c_str()), 0);
  EXPECT_EQ(Tool("create " + Q(db)).status, 1);
  EXPECT_EQ(access(dir.File("nowhere.db").c_str(), F_OK), -1) << "made at the link's target";
  ASSERT_EQ(unlink((db + ".db").c_str()), 0);

  // Links cover COST.dbd.tmp and the numbered names from COST.dbd.0.tmp to COST.dbd.199.tmp.
  // Create must still succeed and leave the victim's text as it was.
  for (int i = 0; i < 200; ++i) symlink(victim.c_str(), (db + ".dbd." + std::to_string(i) + ".tmp").c_str());
  ASSERT_EQ(symlink(victim.c_str(), (db + ".dbd.tmp").c_str()), 0);
  // The umask is set in the child shell only, so the test process keeps its own. New files get
  // 0666 without the bits of 002, which is 0664.
  ToolRun create = Tool("create " + Q(db), "umask 002; ");
  EXPECT_EQ(create.status, 0) << create.output;
  EXPECT_EQ(Contents(victim), "victim data\n");
  EXPECT_EQ(ModeOf(db + ".db"), 0664u);
  EXPECT_EQ(ModeOf(db + ".dbd"), 0664u);

  ASSERT_EQ(symlink(victim.c_str(), (db + ".db-journal").c_str()), 0);
  // Commands that only read are held to the same rule as import: a linked journal stops them too.
  for (const std::string& command : {"import " + Q(db) + " " + Q(src), "check " + Q(db), "dump " + Q(db)}) {
    ToolRun run = Tool(command);
    EXPECT_EQ(run.status, 1) << command;
    EXPECT_EQ(run.output.find("another user"), std::string::npos) << command << ": " << run.output;
    EXPECT_NE(run.output.find("is a link"), std::string::npos) << command << ": " << run.output;
  }
  EXPECT_EQ(Contents(victim), "victim data\n");
}

// Names are the file system's bytes: printed as they are, and a name the
// file system cannot take is refused as such.
TEST(TarvikDbToolTest, NamesPrintAsTheyAreAndLongOnesAreRefused) {
  TempDir dir;
  const std::string db = dir.File("kost\xC3\xAB"), src = dir.File("\xC3\xAFn");
  ASSERT_EQ(Tool("create " + Q(db)).status, 0);
  ASSERT_EQ(mkdir(src.c_str(), 0700), 0);
  Write(src + "/divisions.csv", "code,name\n3,Concr\xC3\xAB te\nx,Bad\n");
  ToolRun bad = Tool("import " + Q(db) + " " + Q(src));
  EXPECT_EQ(bad.status, 1);
  EXPECT_NE(bad.output.find("divisions.csv:3:"), std::string::npos) << bad.output;
  ToolRun none = Tool("check " + Q(dir.File("n\xC3\xB6ne")));
  EXPECT_NE(none.output.find("n\xC3\xB6ne.dbd: no such file"), std::string::npos) << none.output;
  ToolRun noDir = Tool("import " + Q(db) + " " + Q(dir.File("d\xC3\xAFr")));
  EXPECT_NE(noDir.output.find("d\xC3\xAFr: cannot read the directory"), std::string::npos) << noDir.output;

  // The 250 letters fit by themselves, but with ".db-journal" the name has 261 bytes, over the
  // limit of 255. The directory name of 256 letters below is over by itself.
  const std::string longName = dir.File(std::string(250, 'a'));
  for (const std::string& command :
       {"create " + Q(longName), "check " + Q(longName), "dump " + Q(longName),
        "import " + Q(db) + " " + Q(dir.File(std::string(256, 'd'))), "export " + Q(longName) + " " + Q(src)}) {
    ToolRun run = Tool(command);
    EXPECT_EQ(run.status, 1) << command;
    EXPECT_NE(run.output.find("a file name longer than 255 bytes"), std::string::npos) << command << run.output;
  }
  // The refusal must come before any file is made, so no data file may be left behind.
  EXPECT_EQ(access((longName + ".db").c_str(), F_OK), -1);
}

TEST(TarvikDbToolTest, BadCommandLinesAndMissingDatabases) {
  TempDir dir;
  EXPECT_EQ(Tool("").status, 2);
  EXPECT_EQ(Tool("frobnicate x").status, 2);
  // Export needs a database and a directory, so one argument is a usage error.
  EXPECT_EQ(Tool("export onlyone").status, 2);
  ToolRun missing = Tool("check " + Q(dir.File("none")));
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.output.find("cannot read the dictionary"), std::string::npos) << missing.output;
  EXPECT_NE(missing.output.find("o such file or directory"), std::string::npos) << missing.output;
  // The dictionary is there, the data file is not: the system says so.
  const std::string half = dir.File("HALF");
  ASSERT_EQ(Tool("create " + Q(half)).status, 0);
  // Removing only the data file leaves a readable dictionary, so the failure comes from opening
  // the .db file.
  ASSERT_EQ(unlink((half + ".db").c_str()), 0);
  ToolRun gone = Tool("dump " + Q(half));
  EXPECT_EQ(gone.status, 1);
  EXPECT_NE(gone.output.find("o such file or directory"), std::string::npos) << gone.output;
  // A missing data file must not be reported as a database in use by someone else.
  EXPECT_EQ(gone.output.find("another user"), std::string::npos) << gone.output;
}

}  // namespace
