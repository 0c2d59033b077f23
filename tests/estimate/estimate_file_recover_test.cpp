/*
 * Looks for new, unsaved estimates that a run of the program left in the temporary directory when
 * it ended without closing them. TMPDIR points at the test's own directory, a forked child plays
 * the run that ended early, and hooks stand in for the user's answers. The tests then check which
 * files are offered and what becomes of a file on each answer.
 */
#include "estimate/estimate_file_recover.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "estimate/estimate_file.h"
#include "estimate/estimate_file_hooks.h"
#include "estimate_files_fixture.h"
#include "platform/os/message_ids.h"
#include "support/temp_dir.h"

namespace {

struct Offers {
  std::vector<std::string> names;
  std::vector<int64_t> times;
  int answer = kRecoverLater;
};

int Offer(void* ctx, uintptr_t, const char* name, int64_t modified) {
  auto* o = static_cast<Offers*>(ctx);
  o->names.push_back(name);
  o->times.push_back(modified);
  return o->answer;
}

int AnswerNo(void*, uintptr_t, Code, const char*, unsigned) { return kAnswerNo; }

class LeftBehind : public testing::Test {
 protected:
  void SetUp() override {
    const char* tmp = std::getenv("TMPDIR");
    // An unset TMPDIR and an empty one are kept alike, and TearDown unsets the variable for both.
    saved_ = tmp ? tmp : "";
    setenv("TMPDIR", dir_.path(), 1);
    g_hookEstimateRecoverOffer.Set(Offer, &offers_);
    g_hookEstimateAsk.Set(AnswerNo, nullptr);
  }
  void TearDown() override {
    // The estimates are closed while the hook still answers No, so the close gets its answer from
    // the test.
    if (doc_.handle) (void)EstimateClose(&doc_);
    if (held_.handle) (void)EstimateClose(&held_);
    g_hookEstimateRecoverOffer.Reset();
    g_hookEstimateAsk.Reset();
    if (saved_.empty())
      unsetenv("TMPDIR");
    else
      setenv("TMPDIR", saved_.c_str(), 1);
  }

  // A run that makes a new estimate with one item and ends without closing
  // it; gives the temporary file's name.
  std::string CrashedRun() {
    int pipe_[2];
    EXPECT_EQ(pipe(pipe_), 0);
    pid_t pid = fork();
    if (pid == 0) {
      EstimateDoc doc{};
      // Ending here writes nothing to the pipe, so the parent returns an empty name.
      if (EstimateNew(&doc) != kDone) _exit(1);
      ItemAppend(doc.handle, ItemMake("left", 7, 1));
      const char* name = EstFileName(doc.handle);
      (void)!write(pipe_[1], name, std::strlen(name));
      // _exit ends the child without closing the estimate, which is what leaves the temporary file
      // behind.
      _exit(0);
    }
    // The parent must close its own writing end, or the read would wait forever when the child
    // ends without writing.
    close(pipe_[1]);
    char buf[256] = "";
    ssize_t n = read(pipe_[0], buf, sizeof buf - 1);
    close(pipe_[0]);
    int status = 0;
    EXPECT_EQ(waitpid(pid, &status, 0), pid);
    return std::string(buf, n > 0 ? static_cast<size_t>(n) : 0);
  }

  TempDir dir_;
  std::string saved_;
  Offers offers_;
  EstimateDoc doc_{}, held_{};
};

TEST_F(LeftBehind, OnlyTemporaryEstimatesNobodyHoldsAreOffered) {
  std::string left = CrashedRun();
  ASSERT_FALSE(left.empty());
  ASSERT_EQ(EstimateNew(&held_), kDone);  // a running program's own
  ASSERT_EQ(FileWriteWhole(dir_.File("Est0001.tmp").c_str(), "not an estimate", 15), kFileOk);
  ASSERT_EQ(FileWriteWhole(dir_.File("Est0002.tmp").c_str(), "", 0), kFileOk);
  EstFileHandle* other = EstimateCreate(dir_.File("Other.tmp"));
  ASSERT_EQ(EstFileClose(other, true), kDone);

  // There is room for four, so a wrongly accepted file would raise the count above 1 instead of
  // being cut off.
  EstimateLeftBehind found[4];
  ASSERT_EQ(EstimateLeftBehindFind(found, 4), 1);
  EXPECT_EQ(found[0].name, left);
  struct stat st;
  ASSERT_EQ(stat(left.c_str(), &st), 0);
  EXPECT_EQ(found[0].modified, st.st_mtime);
}

TEST_F(LeftBehind, OpenedAgainUntitledDeletedOrLeftForLater) {
  // The default answer in Offers is kRecoverLater, so the first offer needs no setting.
  std::string left = CrashedRun();
  // Later: nothing opened, nothing deleted.
  EXPECT_EQ(EstimateLeftBehindOffer(&doc_), kNotFound);
  EXPECT_EQ(offers_.names, std::vector<std::string>{left});
  EXPECT_TRUE(FileThere(left));
  // Open: the estimate is back, untitled, with its item.
  offers_.answer = kRecoverOpen;
  ASSERT_EQ(EstimateLeftBehindOffer(&doc_), kDone);
  EXPECT_STREQ(EstimateDisplayName(&doc_), kUntitledName);
  ASSERT_EQ(ItemsRead(doc_.handle).size(), 1u);
  EXPECT_STREQ(ItemsRead(doc_.handle)[0].description, "left");
  ASSERT_EQ(EstimateClose(&doc_), kDone);  // No to saving it: the file goes
  EXPECT_FALSE(FileThere(left));
  // Delete: the user does not want it.
  left = CrashedRun();
  offers_.answer = kRecoverDelete;
  EXPECT_EQ(EstimateLeftBehindOffer(&doc_), kNotFound);
  EXPECT_FALSE(FileThere(left));
}

}  // namespace
