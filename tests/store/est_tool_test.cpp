// tarvik-est dump and check, run as the program.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include "store/store_fixture.h"
#include "support/tool_run.h"

namespace {

using EstToolTest = StoreTest;

TEST_F(EstToolTest, DumpShowsTablesRecordsNamesAndTexts) {
  AppendTags(0, 3);
  ASSERT_EQ(TableNameSet(h_, 40, "Location"), kDone);
  // Both calls must return the same block, or the two pointers would not form a range.
  Bytes info(EstimateInfoRead(h_), EstimateInfoRead(h_) + kEstInfoSize);
  // The 14 bytes are 12 characters, the byte E9 and the terminating zero. The dump has to turn E9
  // into UTF-8, C3 A9, which the expected text below looks for.
  std::memcpy(info.data() + 200, "Main Street \xe9", 14);
  ASSERT_EQ(EstimateInfoWrite(h_, info.data()), kDone);
  Close(true);
  ToolRun r = RunTool("dump " + path_);
  ASSERT_EQ(r.exit, 0) << r.out;
  for (const char* want : {"\"table\": 2, \"type\": 16", "\"count\": 3", "\"infoOffset\": 4096",
                           "{\"info\": 40, \"name\": \"Location\"}", "\"text\": \"Main Street \xc3\xa9\"",
                           "\"type\": 16, \"class\": 16, \"assembly\": 0", "\"table\": 4, \"type\": 30"})
    EXPECT_NE(r.out.find(want), std::string::npos) << want << "\n" << r.out;
}

TEST_F(EstToolTest, CheckPassesASoundFileAndNamesTheFault) {
  AppendTags(0, 3);
  // Read before closing, because the offset is asked of the open handle.
  int32_t at = EstFileLastAppended(h_);
  Close(true);
  ToolRun ok = RunTool("check " + path_);
  EXPECT_EQ(ok.exit, 0) << ok.out;
  EXPECT_EQ(ok.out, "sound\n");
  Poke<int32_t>(at, 7);  // a record header size below 16
  ToolRun bad = RunTool("check " + path_);
  EXPECT_EQ(bad.exit, 1);
  // rfind with position 0 can match only at the start, so this is a prefix test: the line must
  // begin with the code.
  EXPECT_EQ(bad.out.rfind("50 The Estimate File '" + path_ + "' is corrupted!", 0), 0u) << bad.out;
  EXPECT_NE(bad.out.find("size 7"), std::string::npos) << bad.out;
  ToolRun missing = RunTool("check " + dir_.File("none.est"));
  EXPECT_EQ(missing.exit, 1);
  EXPECT_EQ(missing.out.rfind("37 ", 0), 0u) << missing.out;
  // A call without a path exits with 2, apart from the 1 for a file that fails the check.
  EXPECT_EQ(RunTool("check").exit, 2);
}

// The dump of a 15,872-record file stays small in memory.
TEST_F(EstToolTest, DumpOfALargeFileStaysUnder32MiB) {
  EstFileBulkBegin(h_);
  AppendTags(0, 15872);
  ASSERT_EQ(EstFileBulkEnd(h_), kDone);
  Close(true);

  // The child is started by hand because wait4 reports the resource use of this one process.
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // _exit skips exit handlers and does not flush stdio buffers inherited from the test process.
    if (!freopen("/dev/null", "w", stdout)) _exit(126);
    execl(TARVIK_EST_BIN, TARVIK_EST_BIN, "dump", path_.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  struct rusage ru {};
  ASSERT_EQ(wait4(pid, &status, 0, &ru), pid);
  // A child that never ran the dump would use little memory, so codes 126 and 127 must fail here
  // before the limit is compared.
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  // Sanitizers add their own shadow memory; the limit is for the plain build.
  long limitKb = 32 * 1024;
#if defined(__SANITIZE_ADDRESS__)  // GCC
  limitKb *= 8;
#elif defined(__has_feature)  // clang
#if __has_feature(address_sanitizer)
  // The nested #if keeps __has_feature(...) away from preprocessors that do not know it and could
  // not parse the call.
  limitKb *= 8;
#endif
#endif
  EXPECT_LT(ru.ru_maxrss, limitKb);
  RecordProperty("dump_peak_rss_kb", static_cast<int>(ru.ru_maxrss));
}

}  // namespace
