/*
 * Wraps the POSIX file operations in a table that counts calls, fails the ones a plan picks and
 * remembers what uncommitted writes overwrote. Writes and shrinking truncations first save the old
 * bytes in a log kept by path, and a successful commit on a writable handle empties that log. A
 * power loss replays the logs onto the files and raises the generation, which kills the handles
 * opened before it. All of this state is global and has no lock.
 */
#include "platform/os/file_fault.h"

#include <fcntl.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include "platform/os/file_impl.h"

namespace {

// What a write since the last commit overwrote, so it can be undone.
struct Undo {
  int64_t offset;
  std::string before;  // the bytes that were there (within the old size)
};

// Kept by path and not by handle, so two handles on one file share a history that outlives both.
struct PathLog {
  int64_t committedSize = 0;
  bool neverCommitted = false;  // created under the layer and not yet committed
  std::vector<Undo> undo;
};

struct Layer {
  FileFaultPlan plan;
  FileFaultCounts counts{};
  std::map<std::string, PathLog> logs;  // by path
  long generation = 0;                  // raised by each power loss
};

Layer g_layer;
bool g_installed = false;

// Decides whether the operation numbered `n` (counted from 0) fails.
bool Fails(long n, long at) { return at >= 0 && (n == at || (g_layer.plan.sticky && n > at)); }

// Handles opened under the layer remember the generation they were opened in.
bool Dead(const OsFile* f) { return reinterpret_cast<intptr_t>(f->layer) != g_layer.generation + 1; }

// The size counts only when the path has no log yet, so callers pass the one from before their
// change. A file of 100 bytes that grows to 150 keeps committedSize 100 until a commit.
PathLog& LogOf(const char* path, int64_t currentSize) {
  auto [it, fresh] = g_layer.logs.try_emplace(path);
  if (fresh) it->second.committedSize = currentSize;
  return it->second;
}

// The whole current contents of `path`, read without taking its lock.
std::string RawContents(const char* path) {
  std::string data;
  int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return data;
  char buf[65536];
  for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) data.append(buf, static_cast<size_t>(n));
  ::close(fd);
  return data;
}

FileStatus FaultOpen(const char* path, unsigned style, OsFile** out) {
  if (Fails(g_layer.counts.opens++, g_layer.plan.failOpenAt)) return g_layer.plan.status;
  bool existed = FileExists(path);
  // Truncation by OF_CREATE is an uncommitted write like any other: keep what it destroys.
  std::string before = (style & OF_CREATE) && existed ? RawContents(path) : std::string();
  FileStatus st = FileOpsPosix()->open(path, style, out);
  if (st != kFileOk || !*out) return st;
  OsFile* f = *out;
  f->ops = FileOpsCurrent();
  // The stored value is the generation plus one, so it is never null and a handle without layer
  // state counts as dead.
  f->layer = reinterpret_cast<void*>(static_cast<intptr_t>(g_layer.generation + 1));
  if (f->writable) {
    int64_t size = 0;
    FileOpsPosix()->size(f, &size);
    // The open has already truncated the file, so the earlier size comes from the saved copy.
    // Creating over 300 bytes with no log yet gives committedSize 300 and one undo of 300 bytes at
    // offset 0.
    PathLog& log = LogOf(path, (style & OF_CREATE) ? static_cast<int64_t>(before.size()) : size);
    if (!existed) log.neverCommitted = true;
    if (!before.empty()) log.undo.push_back(Undo{0, std::move(before)});
  }
  return kFileOk;
}

FileStatus FaultReadAt(OsFile* f, int64_t offset, void* buf, size_t size, size_t* got) {
  if (Dead(f)) return kFileIoError;
  if (Fails(g_layer.counts.reads++, g_layer.plan.failReadAt)) {
    if (got) *got = 0;
    return g_layer.plan.status;
  }
  return FileOpsPosix()->readAt(f, offset, buf, size, got);
}

FileStatus FaultWriteAt(OsFile* f, int64_t offset, const void* buf, size_t size) {
  if (Dead(f)) return kFileIoError;
  if (Fails(g_layer.counts.writes++, g_layer.plan.failWriteAt)) return g_layer.plan.status;
  int64_t current = 0;
  FileOpsPosix()->size(f, &current);
  PathLog& log = LogOf(f->path, current);
  Undo u{offset, {}};
  if (offset < current) {
    // Only bytes inside the present size have an old value. With 100 bytes, a write of 20 at
    // offset 90 keeps 10; the 10 added ones go when RestorePath cuts the file to committedSize.
    int64_t keep = current - offset < static_cast<int64_t>(size) ? current - offset : static_cast<int64_t>(size);
    u.before.resize(static_cast<size_t>(keep));
    FileOpsPosix()->readAt(f, offset, u.before.data(), u.before.size(), nullptr);
  }
  // Logged before the write runs, so a write that fails halfway can still be undone.
  log.undo.push_back(std::move(u));
  return FileOpsPosix()->writeAt(f, offset, buf, size);
}

FileStatus FaultSize(OsFile* f, int64_t* size) {
  if (Dead(f)) return kFileIoError;
  return FileOpsPosix()->size(f, size);
}

FileStatus FaultTruncate(OsFile* f, int64_t size) {
  if (Dead(f)) return kFileIoError;
  // Truncations share the write counter, so failWriteAt numbers both kinds in one sequence.
  if (Fails(g_layer.counts.writes++, g_layer.plan.failWriteAt)) return g_layer.plan.status;
  int64_t current = 0;
  FileOpsPosix()->size(f, &current);
  PathLog& log = LogOf(f->path, current);
  if (size < current) {
    Undo u{size, std::string(static_cast<size_t>(current - size), '\0')};
    FileOpsPosix()->readAt(f, size, u.before.data(), u.before.size(), nullptr);
    log.undo.push_back(std::move(u));
  }
  return FileOpsPosix()->truncate(f, size);
}

FileStatus FaultCommit(OsFile* f) {
  if (Dead(f)) return kFileIoError;
  if (Fails(g_layer.counts.commits++, g_layer.plan.failCommitAt)) return g_layer.plan.status;
  FileStatus st = FileOpsPosix()->commit(f);
  if (st == kFileOk && f->writable) {
    int64_t size = 0;
    FileOpsPosix()->size(f, &size);
    PathLog& log = g_layer.logs[f->path];
    log.undo.clear();
    log.committedSize = size;
    log.neverCommitted = false;
  }
  return st;
}

void FaultClose(OsFile* f) { FileOpsPosix()->close(f); }

FileStatus FaultRename(const char* from, const char* to) {
  if (Fails(g_layer.counts.renames++, g_layer.plan.failRenameAt)) return g_layer.plan.status;
  FileStatus st = FileOpsPosix()->rename(from, to);
  if (st == kFileOk) {
    // The target now carries the source's history; a rename is durable once
    // its directory is synced, which the POSIX layer does.
    auto it = g_layer.logs.find(from);
    if (it != g_layer.logs.end()) {
      g_layer.logs[to] = it->second;
      g_layer.logs.erase(it);
    } else {
      // The source had no log, so the target's old one must go, or a power loss would put the
      // replaced file's bytes into the new one.
      g_layer.logs.erase(to);
    }
  }
  return st;
}

FileStatus FaultRenameNew(const char* from, const char* to) {
  if (Fails(g_layer.counts.renames++, g_layer.plan.failRenameAt)) return g_layer.plan.status;
  FileStatus st = FileOpsPosix()->renameNew(from, to);
  if (st == kFileOk) {
    auto it = g_layer.logs.find(from);
    if (it != g_layer.logs.end()) {
      g_layer.logs[to] = it->second;
      g_layer.logs.erase(it);
    }
  }
  return st;
}

FileStatus FaultRemove(const char* path) {
  FileStatus st = FileOpsPosix()->remove(path);
  if (st == kFileOk) g_layer.logs.erase(path);
  return st;
}

constexpr FileOps kFaultOps = {FaultOpen,   FaultReadAt, FaultWriteAt, FaultSize,      FaultTruncate,
                               FaultCommit, FaultClose,  FaultRename,  FaultRenameNew, FaultRemove};

// Puts a file back to its state at its last commit, bypassing locks (the
// "machine" is down, so nobody holds them).
void RestorePath(const std::string& path, PathLog& log) {
  if (log.neverCommitted) {
    unlink(path.c_str());
    return;
  }
  int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return;
  // Newest first, because a later undo may hold bytes of an earlier write. From AAAA, BB at 0
  // saves AA and CC at 1 saves BA, leaving BCCA; undoing gives BBAA, then AAAA. Oldest first would
  // end in ABAA.
  for (auto it = log.undo.rbegin(); it != log.undo.rend(); ++it)
    if (!it->before.empty()) (void)pwrite(fd, it->before.data(), it->before.size(), it->offset);
  (void)ftruncate(fd, log.committedSize);
  fsync(fd);
  ::close(fd);
}

}  // namespace

// A second install without a removal restarts the counts under the new plan but keeps the logs, so
// a power loss still undoes writes made under the first one.
void FileFaultInstall(const FileFaultPlan& plan) {
  g_layer.plan = plan;
  g_layer.counts = {};
  if (!g_installed) g_layer.logs.clear();
  g_installed = true;
  FileOpsSet(&kFaultOps);
}

void FileFaultRemove() {
  g_layer.logs.clear();
  g_layer.plan = {};
  g_installed = false;
  FileOpsSet(nullptr);
}

void FileFaultPowerLoss() {
  for (auto& [path, log] : g_layer.logs) RestorePath(path, log);
  g_layer.logs.clear();
  ++g_layer.generation;
}

FileFaultCounts FileFaultCountsGet() { return g_layer.counts; }
