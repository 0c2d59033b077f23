/*
 * Works out the settings directory from the environment, creates it, and resolves names with
 * backslashes and drive letters into POSIX paths. The first SettingsDir call fills a static
 * buffer, and later calls return it unchanged until SettingsDirReset clears the flag. PathFromOld
 * uses that directory when a relative name comes without a base, so resolving a name can create
 * directories. The remaining functions split a path by offsets and touch no shared state.
 */
#include "platform/os/settings_dir.h"

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>

#include "platform/os/format.h"
#include "platform/os/text.h"

namespace {

constexpr size_t kPathMax = 4096;
char g_dir[kPathMax];
bool g_known = false;

// Creates `path` and its missing parents (mode 0700: profiles may hold user ids).
void MakeDirs(char* path) {
  // Starts past the first character so that the leading '/' of an absolute path is not cut to an
  // empty string.
  for (char* p = path + 1; *p; ++p) {
    if (*p != '/') continue;
    *p = '\0';
    // The result is ignored because a parent that already exists makes mkdir fail too.
    mkdir(path, 0700);
    *p = '/';
  }
  mkdir(path, 0700);
}

void Compute() {
  const char* home = std::getenv("TARVIK_HOME");
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  const char* user = std::getenv("HOME");
  if (home && *home) {
    TextCopy(g_dir, sizeof g_dir, home);
  } else if (xdg && *xdg == '/') {
    Format(g_dir, sizeof g_dir, "%s/tarvik", xdg);
  } else {
    Format(g_dir, sizeof g_dir, "%s/.config/tarvik", user && *user ? user : ".");
  }
  // SampleDbInstallDefault expects a '/' right after this text, so trailing slashes are cut; a
  // lone "/" stays.
  size_t n = std::strlen(g_dir);
  while (n > 1 && g_dir[n - 1] == '/') g_dir[--n] = '\0';
  MakeDirs(g_dir);
  g_known = true;
}

}  // namespace

const char* SettingsDir() {
  if (!g_known) Compute();
  return g_dir;
}

// The old text stays in the buffer until the next SettingsDir call overwrites it, also under
// pointers handed out earlier.
void SettingsDirReset() { g_known = false; }

bool SettingsDirPath(const char* name, char* out, size_t size) { return PathFromOld(name, nullptr, out, size); }

bool PathFromOld(const char* name, const char* base, char* out, size_t size) {
  if (size == 0) return false;
  // A drive prefix ("C:") has no meaning here.
  if (((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z')) && name[1] == ':') name += 2;
  char converted[kPathMax];
  size_t n = 0;
  for (const char* p = name; *p; ++p) {
    if (n + 1 >= sizeof converted) return false;
    converted[n++] = *p == '\\' ? '/' : *p;
  }
  converted[n] = '\0';
  // An absolute name ignores `base`: "C:\EST\JOB.EST" has become "/EST/JOB.EST" by now.
  if (converted[0] == '/') return TextCopy(out, size, converted) == n;
  const char* dir = base ? base : SettingsDir();
  return Format(out, size, "%s/%s", dir, converted) == std::strlen(dir) + 1 + n;
}

size_t PathNameOffset(const char* path) {
  const char* slash = std::strrchr(path, '/');
  return slash ? static_cast<size_t>(slash - path) + 1 : 0;
}

size_t PathExtensionOffset(const char* path) {
  size_t name = PathNameOffset(path);
  const char* dot = std::strrchr(path + name, '.');
  // A dot that opens the file name starts no extension: "/a/.rc" gives its full length 6, "/a/b.c"
  // gives 4.
  return dot && dot != path + name ? static_cast<size_t>(dot - path) : std::strlen(path);
}

bool PathWithExtension(const char* path, const char* ext, char* out, size_t size) {
  size_t stem = PathExtensionOffset(path);
  size_t extLen = std::strlen(ext);
  if (stem + extLen + 1 > size) return false;
  // memmove lets `out` be `path` itself, so an extension can be replaced in place.
  std::memmove(out, path, stem);
  std::memcpy(out + stem, ext, extLen + 1);
  return true;
}
