// One program per user and settings directory: the first claim listens, a
// second one reaches it, a dead program's socket is taken over, and the
// socket lives in a directory of the user's own.
#include "platform/os/single_instance.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "support/temp_dir.h"

namespace {

class SingleInstanceTest : public testing::Test {
 protected:
  void SetUp() override {
    // A runtime directory of our own, so tests never meet a real program.
    ASSERT_EQ(chmod(runtime_.path(), 0700), 0);
    setenv("XDG_RUNTIME_DIR", runtime_.path(), 1);
  }
  void TearDown() override { unsetenv("XDG_RUNTIME_DIR"); }

  // Claims in a child process, so the claim runs as a second program would.
  int ClaimInChild(const char* dir) {
    pid_t pid = fork();
    if (pid == 0) {
      SingleInstance other{};
      Code c = SingleInstanceClaim(dir, kInstanceRequestRaise, &other);
      _exit(c == kInstanceOther ? 10 : c == kInstanceFirst ? 11 : 12);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  TempDir runtime_;
  TempDir settings_;
};

TEST_F(SingleInstanceTest, SecondStartReachesTheFirstAndHandsOverItsRequest) {
  SingleInstance first{};
  ASSERT_EQ(SingleInstanceClaim(settings_.path(), kInstanceRequestRaise, &first), kInstanceFirst);
  ASSERT_GE(first.listenFd, 0);
  char request[32];
  EXPECT_FALSE(SingleInstanceAccept(&first, request, sizeof request));  // nothing waits yet

  // The child's send waits (bounded) for us to read; read once it connected.
  pid_t pid = fork();
  if (pid == 0) {
    SingleInstance other{};
    _exit(SingleInstanceClaim(settings_.path(), kInstanceRequestRaise, &other) == kInstanceOther ? 0 : 1);
  }
  bool got = false;
  for (int i = 0; i < 200 && !got; ++i) {
    got = SingleInstanceAccept(&first, request, sizeof request);
    if (!got) usleep(10000);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(got);
  EXPECT_STREQ(request, kInstanceRequestRaise);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  // Another settings directory is another program.
  TempDir elsewhere;
  EXPECT_EQ(ClaimInChild(elsewhere.path()), 11);

  SingleInstanceRelease(&first);
  struct stat st;
  EXPECT_NE(lstat(first.path, &st), 0) << "the socket goes with the program";
  SingleInstanceRelease(&first);  // twice is harmless
}

TEST_F(SingleInstanceTest, SocketOfADeadProgramIsTakenOverOtherFilesAreNot) {
  char path[108];
  ASSERT_TRUE(SingleInstancePath(settings_.path(), path, sizeof path));
  // A socket file nobody listens on, as a crashed program leaves it.
  int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  strcpy(a.sun_path, path);
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  close(fd);
  SingleInstance first{};
  ASSERT_EQ(SingleInstanceClaim(settings_.path(), kInstanceRequestRaise, &first), kInstanceFirst);
  SingleInstanceRelease(&first);

  // A plain file of that name is never removed: the program runs unguarded.
  FILE* f = fopen(path, "w");
  ASSERT_NE(f, nullptr);
  fclose(f);
  SingleInstance second{};
  EXPECT_EQ(SingleInstanceClaim(settings_.path(), kInstanceRequestRaise, &second), kInstanceUnguarded);
  EXPECT_EQ(second.listenFd, -1);
  struct stat st;
  EXPECT_EQ(lstat(path, &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  unlink(path);
}

TEST_F(SingleInstanceTest, RuntimeDirectoryOpenToOthersIsNotUsed) {
  ASSERT_EQ(chmod(runtime_.path(), 0777), 0);
  TempDir tmp;
  setenv("TMPDIR", tmp.path(), 1);
  char path[108];
  ASSERT_TRUE(SingleInstancePath(settings_.path(), path, sizeof path));
  EXPECT_EQ(std::string(path).rfind(std::string(tmp.path()) + "/tarvik-", 0), 0u) << path;
  struct stat st;
  std::string dir(path, strrchr(path, '/') - path);
  ASSERT_EQ(lstat(dir.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  unsetenv("TMPDIR");
}

}  // namespace
