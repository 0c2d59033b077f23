#include "platform/os/sample_db_install.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/os/file.h"
#include "platform/os/format.h"
#include "platform/os/message_ids.h"
#include "platform/os/settings_dir.h"
#include "platform/os/text.h"

namespace {

constexpr size_t kPathBytes = 4096;

// `a` followed by `b`; false when it does not fit.
bool Join(char* out, size_t size, const char* a, const char* b) {
  return Format(out, size, "%s%s", a, b) == std::strlen(a) + std::strlen(b);
}

[[nodiscard]] Code CodeFromFile(FileStatus st) {
  switch (st) {
    case kFileOk:
      return kDone;
    case kFileNoMemory:
      return kOutOfMemory;
    case kFileBadArgument:
      return kMsgDbPathTooLong;
    default:
      return kMsgDatabaseWriteFailed;
  }
}

// Every path the copy touches.
struct InstallPaths {
  char sampleDb[kPathBytes];
  char sampleDict[kPathBytes];
  char db[kPathBytes];
  char dict[kPathBytes];
  char journal[kPathBytes];
  char tempDb[kPathBytes];    // the copies are made under fresh names in the
  char tempDict[kPathBytes];  // target's directory ("" until made), and renamed into place
};

bool PathsMake(InstallPaths* p, const char* sampleDir, const char* target) {
  char sample[kPathBytes];
  return Format(sample, sizeof sample, "%s/%s", sampleDir, kSampleDbName) ==
             std::strlen(sampleDir) + 1 + std::strlen(kSampleDbName) &&
         Join(p->sampleDb, kPathBytes, sample, ".db") && Join(p->sampleDict, kPathBytes, sample, ".dbd") &&
         Join(p->db, kPathBytes, target, ".db") && Join(p->dict, kPathBytes, target, ".dbd") &&
         Join(p->journal, kPathBytes, target, ".db-journal");
}

// The directories that lead to `file`, created where missing (mode 0700, as
// the settings directory is) and each entry synced. *firstMade is the length
// of the topmost directory this call created, 0 when it created none: every
// directory below that one is new as well.
[[nodiscard]] Code DirsMake(const char* file, size_t* firstMade) {
  *firstMade = 0;
  char dir[kPathBytes];
  if (TextCopyN(dir, sizeof dir, file, PathNameOffset(file)) == 0) return kDone;  // the current directory
  for (size_t i = 1; dir[i]; ++i) {
    if (dir[i] != '/') continue;
    dir[i] = '\0';
    struct stat st;
    if (stat(dir, &st) != 0) {
      if (mkdir(dir, 0700) != 0) {
        dir[i] = '/';
        if (errno == EEXIST) continue;  // made by someone else meanwhile
        return kMsgDatabaseWriteFailed;
      }
      if (*firstMade == 0) *firstMade = i;
      if (FileStatus fs = FileSyncDirectory(dir); fs != kFileOk) {
        dir[i] = '/';
        return CodeFromFile(fs);
      }
    } else if (!S_ISDIR(st.st_mode)) {
      dir[i] = '/';
      return kMsgDatabaseWriteFailed;
    }
    dir[i] = '/';
  }
  return kDone;
}

// Removes the directories DirsMake created for `file`, deepest first.
void DirsRemove(const char* file, size_t firstMade) {
  if (firstMade == 0) return;
  char dir[kPathBytes];
  TextCopyN(dir, sizeof dir, file, PathNameOffset(file));
  for (size_t n = std::strlen(dir); n > firstMade;) {
    dir[--n] = '\0';  // drops the trailing '/'
    if (rmdir(dir) != 0) return;
    n = PathNameOffset(dir);
    dir[n] = '\0';
  }
}

// The copies under temporary names, then into place. The dictionary goes in
// first and the data file last: the engine cannot open a database whose data
// file is missing, so until the last rename the target is no database at all,
// and after it it is the complete sample. A database without its dictionary
// would still open read-only and look like the real thing.
// The temporary names are made fresh (never a name someone could have put a
// link at), and the renames never replace a database made meanwhile.
[[nodiscard]] Code CopyInto(InstallPaths& p) {
  for (auto [made, beside] : {std::pair{p.tempDict, p.dict}, std::pair{p.tempDb, p.db}}) {
    OsFile* f = nullptr;
    if (FileStatus fs = FileSideCreate(beside, ".sample~", made, kPathBytes, &f); fs != kFileOk) {
      made[0] = '\0';
      return CodeFromFile(fs);
    }
    FileClose(f);
  }
  if (FileStatus fs = FileCopy(p.sampleDict, p.tempDict); fs != kFileOk) return CodeFromFile(fs);
  if (FileStatus fs = FileCopy(p.sampleDb, p.tempDb); fs != kFileOk) return CodeFromFile(fs);
  if (FileExists(p.journal)) return kNotDone;
  if (FileStatus fs = FileRenameNew(p.tempDict, p.dict); fs != kFileOk)
    return fs == kFileExists ? kNotDone : CodeFromFile(fs);
  if (FileStatus fs = FileRenameNew(p.tempDb, p.db); fs != kFileOk) {
    (void)FileDelete(p.dict);  // ours, renamed a moment ago
    return fs == kFileExists ? kNotDone : CodeFromFile(fs);
  }
  return kDone;
}

}  // namespace

bool SampleDbDir(char* out, size_t size) {
  const char* env = std::getenv("TARVIK_SAMPLE_DIR");
  if (env && *env) return TextCopy(out, size, env) == std::strlen(env);
  char exe[kPathBytes];
  ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0 || static_cast<size_t>(n) >= sizeof exe - 1) return false;
  exe[n] = '\0';
  size_t name = PathNameOffset(exe);
  if (name == 0) return false;
  exe[name] = '\0';  // keeps the '/'
  return Join(out, size, exe, "../DB");
}

Code SampleDbInstall(const char* sampleDir, const char* target) {
  if (!sampleDir || !*sampleDir || !target || !*target) return kNotFound;
  InstallPaths p{};
  if (!PathsMake(&p, sampleDir, target)) return kMsgDbPathTooLong;

  bool db = FileExists(p.db);
  bool dict = FileExists(p.dict);
  if (db && dict) return kAlreadyDone;
  if (db || dict || FileExists(p.journal)) return kNotDone;
  if (!FileExists(p.sampleDb) || !FileExists(p.sampleDict)) return kNotFound;

  size_t firstMade = 0;
  Code c = DirsMake(p.db, &firstMade);
  if (c == kDone) c = CopyInto(p);
  if (c != kDone) {
    if (p.tempDict[0]) (void)FileDelete(p.tempDict);
    if (p.tempDb[0]) (void)FileDelete(p.tempDb);
    DirsRemove(p.db, firstMade);
  }
  return c;
}

Code SampleDbInstallDefault(const char* name) {
  if (!name || !*name) return kNotFound;
  char path[kPathBytes];
  if (!PathFromOld(name, nullptr, path, sizeof path)) return kMsgDbPathTooLong;

  // Only inside the settings directory, where a missing database means a
  // first start. A name elsewhere may be a share that is not mounted now.
  const char* home = SettingsDir();
  size_t n = std::strlen(home);
  if (std::strncmp(path, home, n) != 0 || path[n] != '/') return kNotFound;
  for (const char* part = path + n; part; part = std::strchr(part + 1, '/')) {
    if (std::strncmp(part, "/../", 4) == 0 || std::strcmp(part, "/..") == 0) return kNotFound;
  }

  char sample[kPathBytes];
  if (!SampleDbDir(sample, sizeof sample)) return kNotFound;
  return SampleDbInstall(sample, path);
}
