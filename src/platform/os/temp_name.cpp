/*
 * Reserves a temporary file by creating it empty, moving to the next number while a name is taken.
 * TempFileDir reads the environment on each call and returns a static buffer, which the next call
 * rewrites.
 */
#include "platform/os/temp_name.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/os/format.h"
#include "platform/os/text.h"
#include "platform/os/tick.h"

const char* TempFileDir() {
  static char dir[1024];
  const char* env = std::getenv("TMPDIR");
  TextCopy(dir, sizeof dir, env && *env == '/' ? env : "/tmp");
  size_t n = std::strlen(dir);
  while (n > 1 && dir[n - 1] == '/') dir[--n] = '\0';
  return dir;
}

bool TempFileName(const char* prefix, char* out, size_t size) {
  char pre[4];
  TextCopy(pre, sizeof pre, prefix ? prefix : "");
  // Start from a value that differs between processes and calls, then probe.
  static unsigned counter = 0;
  unsigned start = (static_cast<unsigned>(getpid()) * 7919u + TickGet() + counter++) & 0xFFFFu;
  const char* dir = TempFileDir();
  // The mask wraps the probe: from 0xFFFE it goes to 0xFFFF, skips 0 and continues at 1, trying no
  // number twice.
  for (unsigned k = 0; k < 0x10000u; ++k) {
    unsigned unique = (start + k) & 0xFFFFu;
    if (unique == 0) continue;  // zero is not a unique number
    size_t need = std::strlen(dir) + 1 + std::strlen(pre) + 4 + 4;
    if (Format(out, size, "%s/%s%04X.tmp", dir, pre, unique) != need) return false;
    // O_EXCL makes the test for an existing file and the reservation one step, so two processes
    // cannot get the same name.
    int fd = open(out, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
      close(fd);
      return true;
    }
    // Only a taken name is worth another try; a missing directory would fail for the other numbers
    // too.
    if (errno != EEXIST) return false;
  }
  return false;
}
