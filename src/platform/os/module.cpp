// Modules over dlopen and posix_spawn.
#include "platform/os/module.h"

#include <dlfcn.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/os/settings_dir.h"
#include "platform/os/text.h"

extern char** environ;

namespace {

// Handle = 0x4000 | generation << 6 | index: indexes 1..62, generations
// 1..255, so a handle is never below 0x4000 and never a failure code.
constexpr unsigned kIndexBits = 6;
constexpr unsigned kSlots = 1u << kIndexBits;
constexpr unsigned kGenerations = 256;
constexpr uint16_t kTag = 0x4000;

// A slot is reused after its module is freed, and gen then tells the new handle from the old one.
struct ModuleSlot {
  bool live = false;
  uint16_t gen = 1;
  void* library = nullptr;  // dlopen's handle; null for a program
  std::string path;
};

// The vector never changes size, so a ModuleSlot pointer stays valid.
std::vector<ModuleSlot>& Slots() {
  static std::vector<ModuleSlot> slots(kSlots);
  return slots;
}

// Undoes the packing and gives null for a handle that is not current. 0x4041 is generation 1, slot
// 1; freeing it raises the slot to generation 2, so its next handle is 0x4081 and 0x4041 is
// refused.
ModuleSlot* SlotGet(HMODULE16 h) {
  if ((h & 0xC000) != kTag) return nullptr;
  unsigned index = h & (kSlots - 1);
  unsigned gen = (h >> kIndexBits) & (kGenerations - 1);
  ModuleSlot& s = Slots()[index];
  if (index == 0 || index == kSlots - 1 || !s.live || s.gen != gen) return nullptr;
  return &s;
}

// Takes the lowest free slot, or returns 0 when all 62 are live. Generation 255 in slot 62 gives
// 0x7FFE, so the top bit stays clear.
HMODULE16 SlotAdd(void* library, const char* path) {
  std::vector<ModuleSlot>& slots = Slots();
  for (unsigned i = 1; i + 1 < kSlots; ++i) {
    ModuleSlot& s = slots[i];
    if (s.live) continue;
    s.live = true;
    s.library = library;
    s.path = path;
    return static_cast<HMODULE16>(kTag | (s.gen << kIndexBits) | i);
  }
  return 0;
}

uint16_t CodeFromErrno(int e) {
  switch (e) {
    case ENOENT:
    case ENOTDIR:
      return kModuleFileNotFound;
    case EACCES:
    case EPERM:
      return kModuleAccessDenied;
    case ENOMEM:
      return kModuleOutOfMemory;
    default:
      return kModuleBadFormat;
  }
}

HMODULE16 LibraryLoad(const char* path) {
  struct stat st;
  // dlopen reports through dlerror and not errno, so the path is examined first; otherwise an
  // absent file would look like one of bad format.
  if (stat(path, &st) != 0) return CodeFromErrno(errno);
  if (!S_ISREG(st.st_mode)) return kModuleBadFormat;
  // RTLD_LOCAL: one module's symbols never satisfy another's.
  void* lib = dlopen(path, RTLD_NOW | RTLD_LOCAL);
  if (!lib) return kModuleBadFormat;
  HMODULE16 h = SlotAdd(lib, path);
  // Without a handle nobody could free the library later, so it is unloaded here.
  if (!h) {
    dlclose(lib);
    return kModuleTableFull;
  }
  return h;
}

HMODULE16 ProgramStart(const char* path, const char* args) {
  struct stat st;
  if (stat(path, &st) != 0) return CodeFromErrno(errno);
  if (!S_ISREG(st.st_mode)) return kModuleBadFormat;
  if (access(path, X_OK) != 0) return kModuleAccessDenied;
  // The command line is one argument when given; the program's name is argv[0].
  std::string arg = args ? args : "";
  // Empty args leave argv[1] null, so the program sees only its name.
  char* argv[3] = {const_cast<char*>(path), arg.empty() ? nullptr : arg.data(), nullptr};
  pid_t pid = 0;
  // The error comes back as the result, not in errno, and PATH is not searched.
  int e = posix_spawn(&pid, path, nullptr, nullptr, argv, environ);
  if (e != 0) return CodeFromErrno(e);
  HMODULE16 h = SlotAdd(nullptr, path);
  // Reaped whenever it ends; the program does not wait for it.
  std::thread([pid] {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return h ? h : kModuleTableFull;
}

}  // namespace

bool ModulePathIsLibrary(const char* path) {
  if (!path) return false;
  size_t n = std::strlen(path);
  return n >= 3 && TextCompareNoCase(path + n - 3, ".so") == 0;
}

bool ModuleDir(char* out, size_t size) {
  const char* env = std::getenv("TARVIK_MODULE_DIR");
  if (env && *env) return TextCopy(out, size, env) == std::strlen(env);
  char exe[4096];
  ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  // readlink adds no terminator and cuts silently, so a result that fills the buffer counts as too
  // long.
  if (n <= 0 || static_cast<size_t>(n) >= sizeof exe - 1) return false;
  exe[n] = '\0';
  size_t name = PathNameOffset(exe);
  if (name == 0) return false;
  exe[name] = '\0';  // keeps the '/'
  // An executable /opt/bin/app gives /opt/bin/../lib/tarvik/modules.
  std::string dir = std::string(exe) + "../lib/tarvik/modules";
  return TextCopy(out, size, dir.c_str()) == dir.size();
}

// An absolute key is used as it is, and any other is joined to the module directory. A path that
// does not fit in `out` is a failure.
bool ModulePathResolve(const char* key, char* out, size_t size) {
  if (!key || !*key || std::strlen(key) > kModulePathChars) return false;
  if (key[0] == '/') return TextCopy(out, size, key) == std::strlen(key);
  char dir[4096];
  if (!ModuleDir(dir, sizeof dir)) return false;
  std::string path = std::string(dir) + "/" + key;
  return TextCopy(out, size, path.c_str()) == path.size();
}

HMODULE16 LoadModule(const char* path, const char* args) {
  if (!path || !*path) return kModuleFileNotFound;
  return ModulePathIsLibrary(path) ? LibraryLoad(path) : ProgramStart(path, args);
}

// A started program has no library, so its handle yields null just as a stale one does.
void* GetProcAddress(HMODULE16 module, const char* name) {
  ModuleSlot* s = SlotGet(module);
  if (!s || !s->library || !name) return nullptr;
  return dlsym(s->library, name);
}

void FreeModule(HMODULE16 module) {
  ModuleSlot* s = SlotGet(module);
  if (!s) return;
  if (s->library) dlclose(s->library);
  s->library = nullptr;
  s->path.clear();
  s->live = false;
  // Raised so that the old handle stops matching. After 255 it returns to 1, skipping 0.
  s->gen = static_cast<uint16_t>(s->gen + 1u < kGenerations ? s->gen + 1u : 1u);
}

size_t GetModuleFileName(HMODULE16 module, char* out, size_t size) {
  ModuleSlot* s = SlotGet(module);
  if (!s || !out || size == 0) return 0;
  return TextCopy(out, size, s->path.c_str());
}

// A started program counts until it is freed, even after it has exited.
unsigned ModuleLiveCount() {
  unsigned n = 0;
  for (const ModuleSlot& s : Slots()) n += s.live ? 1 : 0;
  return n;
}
