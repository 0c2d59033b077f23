// A db_peer process driven line by line through pipes.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#ifndef DB_PEER_PATH
#error "DB_PEER_PATH names the db_peer program"
#endif

// One instance owns one child and two pipe ends: lines go to the child's standard input, and its
// standard output collects in buffered_. Copies are deleted because two owners would both close
// the descriptors and kill the child.
class PeerProcess {
 public:
  PeerProcess() {
    int in[2], out[2];
    // O_CLOEXEC closes the original pipe ends in the child at exec. The duplicates that dup2 makes
    // on 0 and 1 lack the flag and stay open.
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(in[0], 0);
      dup2(out[1], 1);
      execl(DB_PEER_PATH, DB_PEER_PATH, static_cast<char*>(nullptr));
      _exit(127);
    }
    // The parent must drop the child's ends: with its own out[1] open, read would never see end of
    // file.
    close(in[0]);
    close(out[1]);
    to_ = in[1];
    from_ = out[0];
  }
  ~PeerProcess() {
    if (to_ >= 0) close(to_);
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (from_ >= 0) close(from_);
  }
  PeerProcess(const PeerProcess&) = delete;
  PeerProcess& operator=(const PeerProcess&) = delete;

  bool Running() const { return pid_ > 0; }
  void Send(const std::string& line) {
    std::string l = line + "\n";
    if (write(to_, l.data(), l.size()) != static_cast<ssize_t>(l.size())) lost_ = true;
  }
  // The next line of output without its LF; "timeout" or "eof" otherwise.
  std::string Reply(int timeoutMs = 20000) {
    for (;;) {
      // One read may bring half a line or several. What follows the LF stays for the next call, so
      // "a\nb\n" gives "a" now and "b" later.
      size_t nl = buffered_.find('\n');
      if (nl != std::string::npos) {
        std::string line = buffered_.substr(0, nl);
        buffered_.erase(0, nl + 1);
        return line;
      }
      pollfd p{from_, POLLIN, 0};
      if (poll(&p, 1, timeoutMs) <= 0) return "timeout";
      char buf[4096];
      ssize_t n = read(from_, buf, sizeof buf);
      if (n <= 0) return "eof";
      buffered_.append(buf, static_cast<size_t>(n));
    }
  }
  std::string Ask(const std::string& line) {
    Send(line);
    return Reply();
  }
  // Kills the process at once and returns everything it had written.
  std::string KillAndDrain() {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    // Keeps the destructor from signalling a pid that is already reaped.
    pid_ = -1;
    std::string all = buffered_;
    buffered_.clear();
    char buf[4096];
    ssize_t n;
    while ((n = read(from_, buf, sizeof buf)) > 0) all.append(buf, static_cast<size_t>(n));
    return all;
  }

 private:
  pid_t pid_ = -1;
  int to_ = -1;
  int from_ = -1;
  bool lost_ = false;
  std::string buffered_;
};
