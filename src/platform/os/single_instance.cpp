#include "platform/os/single_instance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// How long a later start waits for the running program to take its request.
constexpr int kSendTimeoutMs = 2000;

// A directory that only this user can use: owned by us, no access for group
// or others, and not a symbolic link.
bool PrivateDir(const char* dir) {
  struct stat st;
  if (lstat(dir, &st) != 0) return false;
  return S_ISDIR(st.st_mode) && st.st_uid == getuid() && (st.st_mode & 077) == 0;
}

bool RuntimeDir(char* out, size_t size) {
  const char* xdg = getenv("XDG_RUNTIME_DIR");
  if (xdg && *xdg == '/' && PrivateDir(xdg)) {
    return static_cast<size_t>(snprintf(out, size, "%s", xdg)) < size;
  }
  const char* tmp = getenv("TMPDIR");
  if (!tmp || *tmp != '/') tmp = "/tmp";
  if (static_cast<size_t>(snprintf(out, size, "%s/tarvik-%u", tmp, static_cast<unsigned>(getuid()))) >= size)
    return false;
  if (mkdir(out, 0700) != 0 && errno != EEXIST) return false;
  return PrivateDir(out);
}

// FNV-1a over the canonical directory: the socket name must fit sun_path
// whatever the directory's length.
uint64_t NameHash(const char* text) {
  uint64_t h = 14695981039346656037ull;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
    h ^= *p;
    h *= 1099511628211ull;
  }
  return h;
}

int LockOpen(const char* socketPath) {
  char lockPath[sizeof(sockaddr_un::sun_path) + 8];
  snprintf(lockPath, sizeof lockPath, "%s.lock", socketPath);
  int fd = open(lockPath, O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return -1;
  while (flock(fd, LOCK_EX) != 0) {
    if (errno != EINTR) {
      close(fd);
      return -1;
    }
  }
  return fd;
}

void LockClose(int fd) {
  if (fd < 0) return;
  flock(fd, LOCK_UN);
  close(fd);
}

sockaddr_un Address(const char* path) {
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  memcpy(a.sun_path, path, strlen(path) + 1);
  return a;
}

// Writes the request, then waits until the running program has read it and
// closed the connection, so that it acts before this program ends.
void SendRequest(int fd, const char* request) {
  size_t len = strlen(request);
  const char* p = request;
  while (len > 0) {
    ssize_t n = send(fd, p, len, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    p += n;
    len -= static_cast<size_t>(n);
  }
  shutdown(fd, SHUT_WR);
  pollfd pfd{fd, POLLIN, 0};
  if (poll(&pfd, 1, kSendTimeoutMs) > 0) {
    char c;
    while (recv(fd, &c, 1, 0) > 0) {
    }
  }
}

}  // namespace

bool SingleInstancePath(const char* settingsDir, char* out, size_t size) {
  char canonical[PATH_MAX];
  if (!realpath(settingsDir, canonical)) return false;
  char dir[sizeof(sockaddr_un::sun_path)];
  if (!RuntimeDir(dir, sizeof dir)) return false;
  char name[sizeof(sockaddr_un::sun_path)];
  int n = snprintf(name, sizeof name, "%s/tarvik-%u-%016llx.sock", dir, static_cast<unsigned>(getuid()),
                   static_cast<unsigned long long>(NameHash(canonical)));
  if (n < 0 || static_cast<size_t>(n) >= sizeof name || static_cast<size_t>(n) >= size) return false;
  memcpy(out, name, static_cast<size_t>(n) + 1);
  return true;
}

Code SingleInstanceClaim(const char* settingsDir, const char* request, SingleInstance* out) {
  out->listenFd = -1;
  out->path[0] = '\0';
  out->inode = 0;
  char path[sizeof out->path];
  if (!SingleInstancePath(settingsDir, path, sizeof path)) return kInstanceUnguarded;
  int lock = LockOpen(path);
  if (lock < 0) return kInstanceUnguarded;

  sockaddr_un addr = Address(path);
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    LockClose(lock);
    return kInstanceUnguarded;
  }
  if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
    LockClose(lock);
    SendRequest(fd, request);
    close(fd);
    return kInstanceOther;
  }
  int err = errno;
  close(fd);
  if (err == ECONNREFUSED) {
    // A socket file nobody listens on: its program died. Only a socket is
    // removed, never another kind of file that happens to have the name.
    struct stat st;
    if (lstat(path, &st) == 0 && S_ISSOCK(st.st_mode)) unlink(path);
  } else if (err != ENOENT) {
    LockClose(lock);
    return kInstanceUnguarded;
  }

  fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) {
    LockClose(lock);
    return kInstanceUnguarded;
  }
  mode_t old = umask(077);
  int bound = bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  umask(old);
  struct stat st;
  if (bound != 0 || listen(fd, 4) != 0 || lstat(path, &st) != 0) {
    close(fd);
    LockClose(lock);
    return kInstanceUnguarded;
  }
  LockClose(lock);
  out->listenFd = fd;
  memcpy(out->path, path, sizeof path);
  out->inode = static_cast<unsigned long long>(st.st_ino);
  return kInstanceFirst;
}

bool SingleInstanceAccept(const SingleInstance* instance, char* request, size_t size) {
  if (size > 0) request[0] = '\0';
  if (instance->listenFd < 0) return false;
  int fd = accept4(instance->listenFd, nullptr, nullptr, SOCK_CLOEXEC);
  if (fd < 0) return false;
  ucred peer{};
  socklen_t len = sizeof peer;
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &len) != 0 || peer.uid != getuid()) {
    close(fd);
    return false;
  }
  // The peer writes a few bytes and shuts its side: read them with a bound
  // on the wait, so a peer that writes nothing cannot hold the program.
  size_t got = 0;
  while (got + 1 < size) {
    pollfd pfd{fd, POLLIN, 0};
    if (poll(&pfd, 1, kSendTimeoutMs) <= 0) break;
    ssize_t n = recv(fd, request + got, size - 1 - got, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  if (size > 0) request[got] = '\0';
  close(fd);
  return true;
}

void SingleInstanceRelease(SingleInstance* instance) {
  if (instance->listenFd < 0) return;
  int lock = LockOpen(instance->path);
  struct stat st;
  if (lstat(instance->path, &st) == 0 && S_ISSOCK(st.st_mode) &&
      static_cast<unsigned long long>(st.st_ino) == instance->inode)
    unlink(instance->path);
  close(instance->listenFd);
  instance->listenFd = -1;
  LockClose(lock);
}
