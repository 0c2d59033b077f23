// Out of memory in tarvik-est dump, run in this process: every allocation
// failing in turn, `new` included, ends the dump with exit code 1 and "65280"
// first on the error output, or the dump finishes; nothing leaks.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "est_commands.h"
#include "estimate_files_fixture.h"
#include "platform/os/file.h"
#include "platform/os/mem.h"
#include "support/alloc_hook.h"
#include "support/temp_dir.h"

// The companion's usage text is not part of the dump.
int Usage() { return 2; }

namespace {

// Runs the dump with standard output and error going to files, and gives
// its exit code.
int DumpTo(const std::string& file, const std::string& out, const std::string& err) {
  std::fflush(stdout);
  std::fflush(stderr);
  int savedOut = dup(1), savedErr = dup(2);
  int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  dup2(o, 1);
  dup2(e, 2);
  close(o);
  close(e);
  char* argv[] = {const_cast<char*>(file.c_str()), nullptr};
  FileLastFailureClear();
  int rc = CommandDump(1, argv);
  std::fflush(stdout);
  std::fflush(stderr);
  dup2(savedOut, 1);
  dup2(savedErr, 2);
  close(savedOut);
  close(savedErr);
  return rc;
}

std::string Text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(EstDumpFailures, EveryAllocationFailingInTurn) {
  TempDir dir;
  std::string file = dir.File("job.est"), out = dir.File("out.json"), err = dir.File("err.txt");
  {
    EstFileHandle* h = EstimateCreate(file);
    ASSERT_TRUE(h);
    EstimateFillRandom(h, 11);
    ASSERT_EQ(EstFileClose(h, true), kDone);
  }
  ASSERT_EQ(DumpTo(file, out, err), 0) << Text(err);
  const std::string whole = Text(out);
  bool done = false;
  long failures = 0;
  for (long n = 0; n < 5000 && !done; ++n) {
    SCOPED_TRACE(n);
    long blocks = AllLiveBlocks();
    MemFailAfter(n);
    int rc = DumpTo(file, out, err);
    MemFailOff();
    EXPECT_EQ(AllLiveBlocks(), blocks);
    done = rc == 0;
    if (done) {
      EXPECT_EQ(Text(out), whole);
    } else {
      EXPECT_EQ(rc, 1);
      EXPECT_EQ(Text(err).rfind("65280 ", 0), 0u) << Text(err);
      ++failures;
    }
  }
  EXPECT_TRUE(done);
  EXPECT_GT(failures, 0);
}

}  // namespace
