#include "store/est_file.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/os/mem.h"
#include "platform/os/profile.h"
#include "platform/os/settings_dir.h"
#include "platform/os/text.h"
#include "platform/os/tick.h"
#include "store/est_handle.h"
#include "store/item_cache.h"

namespace {

int g_openSlotsExtra = -1;  // -1: read "Preferences" at each open

// Small reads are served from a window of this size (reading a table in
// order costs one system call per window, not one per record).
constexpr size_t kReadWindow = 64 * 1024;

int ClampExtra(long n) { return n < 0 ? 0 : n > kOpenSlotsExtraMax ? kOpenSlotsExtraMax : static_cast<int>(n); }

// The third number of "Preferences" ("quiet,sortIds,slots").
int ExtraSlotsFromProfile() {
  char text[80];
  GetPrivateProfileString("Tarvik2", "Preferences", "0,0,0", text, sizeof text, "Tarvik.ini");
  const char* p = text;
  for (int field = 0; field < 2; ++field) {
    p = std::strchr(p, ',');
    if (!p) return 0;
    ++p;
  }
  return ClampExtra(std::strtol(p, nullptr, 10));
}

Code BackupStatusCode(FileStatus st) {
  switch (st) {
    case kFileOk:
      return kDone;
    case kFileNoMemory:
      return kOutOfMemory;
    case kFileShortRead:
      return kEstReadFailed;
    case kFileNotFound:
    case kFileDenied:
    case kFileLocked:
    case kFileBadArgument:
      return kEstOpenFailed;
    default:
      return kEstBackupFailed;
  }
}

void HandleFree(EstFileHandle* h) {
  for (int i = 0; i < kOpenSlotsMax; ++i) SlotRelease(&h->slots[i]);
  MemFree(h->cache);
  MemFree(h->info);
  MemFree(h->window);
  MemFree(h);
}

// Old files: keep the entries of the lists and the item table only, with
// their counts read from their chunks, and compact.
Code DirUpgradeOld(EstFileHandle* h) {
  int kept = 0;
  for (int i = 0; i < h->dirCapacity; ++i) {
    DirEntry e;
    std::memcpy(&e, &h->header.dir[i], sizeof e);
    bool keep =
        e.chunkOffset != 0 && e.tableId > 0 && e.tableId <= kTableLists && !(e.recordType >= 30 && e.recordType <= 39);
    if (keep) {
      int32_t used = 0;
      if (Code c = EstReadAt(h, static_cast<int64_t>(e.chunkOffset) + 16, &used, sizeof used); c != kDone) return c;
      if (used < 0 || used > kChunkSlots) return kEstCorrupt;
      e.used = used;
      e.flags = 0;
      std::memcpy(&h->header.dir[kept++], &e, sizeof e);
    }
  }
  for (int i = kept; i < h->dirCapacity; ++i) std::memset(&h->header.dir[i], 0, sizeof(DirEntry));
  return kDone;
}

Code OpenExisting(EstFileHandle* h) {
  int64_t size = 0;
  if (FileSize(h->file, &size) != kFileOk) return kEstReadFailed;
  h->fileEnd = size;
  size_t got = 0;
  FileStatus st = FileReadAt(h->file, 0, &h->header, sizeof h->header, &got);
  if (got >= 4 && std::memcmp(h->header.magic, kEstMagic, 4) != 0) return kEstInvalid;
  if (st != kFileOk) return kEstReadFailed;
  if (h->header.version > kEstVersion || h->header.headerSize > kEstHeaderSize) return kEstWrongVersion;
  int16_t cap = h->header.dirCapacity;
  if (cap < 0 || cap > kEstDirCapacity || h->header.headerSize < kEstDirOffset + 20 * cap) return kEstCorrupt;
  int32_t info = h->header.infoOffset;
  if (info < kEstHeaderSize || info > size - kEstInfoSize) return kEstCorrupt;
  h->header.infoPointer = 0;
  h->dirCapacity = cap;
  // Entries beyond the capacity are not part of the directory.
  for (int i = cap; i < kEstDirCapacity; ++i) std::memset(&h->header.dir[i], 0, sizeof(DirEntry));
  if (static_cast<uint16_t>(h->header.version >> 16) < kEstVersionWord || h->header.version < 0) {
    // An old file is only read (to be copied into a new one): its upgraded
    // directory stays in memory and nothing is ever written to it.
    h->state |= kEstStateOld;
    h->readOnly = true;
    if (Code c = DirUpgradeOld(h); c != kDone) return c;
    h->header.version = 0;
  }
  DirScan(h);
  return kDone;
}

Code OpenCreate(EstFileHandle* h) {
  FileHeader& hd = h->header;
  std::memcpy(hd.magic, kEstMagic, 4);
  hd.version = kEstVersion;
  hd.headerSize = kEstHeaderSize;
  hd.created = TimeStampToSlot(TimeNow());
  hd.stamp2 = hd.created;
  hd.dirCapacity = kEstDirCapacity;
  h->dirCapacity = kEstDirCapacity;
  h->fileEnd = kEstHeaderSize;
  // The information block goes first, so the header never names a block that
  // is not there.
  uint8_t block[kEstInfoSize] = {};
  RecordHeader rh{};
  rh.size = kEstInfoSize;
  rh.recordType = kTypeInfoBlock;
  std::memcpy(block, &rh, sizeof rh);
  int32_t at = 0;
  if (Code c = EstAppend(h, block, sizeof block, kAlignSmall, &at, kEstWriteFailed); c != kDone) return c;
  hd.infoOffset = at;
  hd.infoSize = kEstInfoSize;
  if (Code c = EstHeaderWrite(h, kEstWriteFailed); c != kDone) return c;
  if (FileCommit(h->file) != kFileOk) return kEstWriteFailed;
  h->unsynced = false;
  DirScan(h);
  return kDone;
}

Code InfoLoad(EstFileHandle* h) {
  if (h->info) return kDone;
  auto* block = static_cast<uint8_t*>(MemAlloc(kEstInfoSize));
  if (!block) return kOutOfMemory;
  if (Code c = EstReadAt(h, h->header.infoOffset, block, kEstInfoSize); c != kDone) {
    MemFree(block);
    return c;
  }
  ClearRecordFlags(block, kEstInfoSize);
  h->info = block;
  return kDone;
}

}  // namespace

// ---- Raw access -------------------------------------------------------------------

Code EstReadAt(EstFileHandle* h, int64_t offset, void* buf, size_t size) {
  if (size == 0) return kEstInternal;
  if (offset < 0 || offset > h->fileEnd || static_cast<int64_t>(size) > h->fileEnd - offset) return kEstReadFailed;
  int64_t end = offset + static_cast<int64_t>(size);
  if (h->windowLen && offset >= h->windowAt && end <= h->windowAt + static_cast<int64_t>(h->windowLen)) {
    std::memcpy(buf, h->window + (offset - h->windowAt), size);
    return kDone;
  }
  if (size <= kReadWindow / 4) {
    if (!h->window) h->window = static_cast<uint8_t*>(MemAlloc(kReadWindow));
    if (h->window) {
      // Reading on from the window fills it whole; a jump elsewhere reads the
      // pages it needs only.
      int64_t wEnd = h->windowAt + static_cast<int64_t>(h->windowLen);
      bool onward = h->windowLen && offset >= h->windowAt && offset < wEnd + static_cast<int64_t>(kReadWindow);
      int64_t at = offset & ~int64_t{4095};
      int64_t want = onward ? static_cast<int64_t>(kReadWindow) : ((end - at + 4095) & ~int64_t{4095});
      size_t len = static_cast<size_t>(std::min<int64_t>(want, h->fileEnd - at));
      h->windowLen = 0;
      if (FileReadAt(h->file, at, h->window, len) != kFileOk) return kEstReadFailed;
      h->windowAt = at;
      h->windowLen = len;
      std::memcpy(buf, h->window + (offset - at), size);
      return kDone;
    }
  }
  return FileReadAt(h->file, offset, buf, size) == kFileOk ? kDone : kEstReadFailed;
}

Code EstWriteAt(EstFileHandle* h, int64_t offset, const void* buf, size_t size, Code failure) {
  if (size == 0) return kEstInternal;
  if (h->readOnly || offset < 0) return failure;
  int64_t end = offset + static_cast<int64_t>(size);
  int64_t wEnd = h->windowAt + static_cast<int64_t>(h->windowLen);
  bool overlaps = h->windowLen && offset < wEnd && end > h->windowAt;
  if (FileWriteAt(h->file, offset, buf, size) != kFileOk) {
    if (overlaps) h->windowLen = 0;  // what the file holds there is unknown now
    return failure;
  }
  if (overlaps) {
    int64_t from = std::max(offset, h->windowAt);
    int64_t to = std::min(end, wEnd);
    std::memcpy(h->window + (from - h->windowAt), static_cast<const uint8_t*>(buf) + (from - offset),
                static_cast<size_t>(to - from));
  }
  if (end > h->fileEnd) h->fileEnd = end;
  h->unsynced = true;
  return kDone;
}

Code EstAppend(EstFileHandle* h, const void* buf, size_t size, int32_t align, int32_t* offset, Code failure) {
  if (size == 0) return kEstInternal;
  if (align == 0) {
    int16_t word8 = 0;
    if (size >= 10) std::memcpy(&word8, static_cast<const uint8_t*>(buf) + 8, 2);
    align = EstBlockAlignment(word8);
  }
  int64_t at = (h->fileEnd + align - 1) / align * align;
  if (at + static_cast<int64_t>(size) > INT32_MAX) return failure;
  if (Code c = EstWriteAt(h, at, buf, size, failure); c != kDone) return c;
  *offset = static_cast<int32_t>(at);
  return kDone;
}

Code EstSync(EstFileHandle* h, bool barrier) {
  if (h->readOnly || (barrier && !h->unsynced)) return kDone;
  if (FileCommit(h->file) != kFileOk) return kEstCommitFailed;
  h->unsynced = false;
  return kDone;
}

Code EstHeaderWrite(EstFileHandle* h, Code failure) {
  h->header.infoPointer = 0;  // a memory-only slot: always zero on disk
  return EstWriteAt(h, 0, &h->header, sizeof h->header, failure);
}

// ---- Files --------------------------------------------------------------------------

void StoreOpenSlotsSet(int extra) { g_openSlotsExtra = extra < 0 ? -1 : ClampExtra(extra); }
int StoreOpenSlotsExtra() { return g_openSlotsExtra >= 0 ? g_openSlotsExtra : ExtraSlotsFromProfile(); }

Code EstFileOpen(const char* name, int openFlags, unsigned openStyle, EstFileHandle** out) {
  *out = nullptr;
  if (!name || !*name || std::strlen(name) > 255) return kEstOpenFailed;
  bool create = (openStyle & OF_CREATE) != 0;
  bool readOnly = !create && (openStyle & (OF_WRITE | OF_READWRITE)) == 0;
  bool backup = (openFlags & kEstOpenKeepBackup) && !create && !readOnly;
  char backupName[260] = "";
  if (backup) {
    if (!PathWithExtension(name, ".ebk", backupName, sizeof backupName)) return kEstOpenFailed;
    if (TextCompareNoCase(backupName, name) == 0) return kEstBackupFailed;
  }
  auto* h = static_cast<EstFileHandle*>(MemAllocZero(sizeof(EstFileHandle)));
  if (!h) return kOutOfMemory;
  TextCopy(h->name, sizeof h->name, name);
  TextCopy(h->backup, sizeof h->backup, backupName);
  h->openFlags = backup ? openFlags : openFlags & ~kEstOpenKeepBackup;
  h->style = openStyle;
  h->readOnly = readOnly;
  h->slotCount = kOpenSlotsBase + StoreOpenSlotsExtra();
  h->insertKey = 0;
  // The lock comes with the open, before the backup is copied: a second
  // opener fails here and touches nothing.
  FileStatus st = FileOpen(name, openStyle & ~OF_REOPEN, &h->file);
  if (st != kFileOk) {
    MemFree(h);
    return st == kFileNoMemory ? kOutOfMemory : kEstOpenFailed;
  }
  Code c = kDone;
  if (backup) c = BackupStatusCode(FileCopyFrom(h->file, backupName));
  if (c == kDone) c = create ? OpenCreate(h) : OpenExisting(h);
  if (c == kDone) c = ItemCacheCreate(h);
  if (c != kDone) {
    FileClose(h->file);
    HandleFree(h);
    return c;
  }
  h->state &= static_cast<uint16_t>(~kEstStateChanged);
  *out = h;
  return (h->state & kEstStateOld) ? kEstOldFile : kDone;
}

Code EstFileCommit(EstFileHandle* h) {
  if (h->readOnly) return kDone;
  if (Code c = ItemCacheFlush(h); c != kDone) return c;
  if (h->info) {
    if (Code c = EstWriteAt(h, h->header.infoOffset, h->info, kEstInfoSize, kEstWriteFailed); c != kDone) return c;
  }
  if (Code c = SlotsFlushAll(h); c != kDone) return c;
  if (Code c = EstHeaderWrite(h, kEstCommitFailed); c != kDone) return c;
  return EstSync(h, false);
}

Code EstFileClose(EstFileHandle* h, bool commit) {
  if (commit) {
    if (Code c = EstFileCommit(h); c != kDone) return c;
  }
  FileClose(h->file);
  Code c = kDone;
  if (!commit && (h->openFlags & kEstOpenKeepBackup)) {
    if (TextCompareNoCase(h->name, h->backup) == 0) {
      c = kAlreadyDone;
    } else if (FileRename(h->backup, h->name) != kFileOk) {
      // One rename puts the backup in place: the file is never missing.
      c = kEstRenameBackup;
    }
  }
  if (h->openFlags & kEstOpenTemporary) (void)FileDelete(h->name);
  HandleFree(h);
  return c;
}

Code EstFileSave(EstFileHandle* h) {
  if (Code c = EstFileCommit(h); c != kDone) return c;
  h->state &= static_cast<uint16_t>(~kEstStateChanged);
  if (!(h->openFlags & kEstOpenKeepBackup)) return kDone;
  FileStatus st = FileCopyFrom(h->file, h->backup);
  switch (st) {
    case kFileOk:
      return kDone;
    case kFileNoMemory:
      return kOutOfMemory;
    case kFileNotFound:
    case kFileDenied:
    case kFileLocked:
    case kFileBadArgument:
      return kEstOpenFailed;
    case kFileShortRead:
      return kEstReadFailed;
    default:
      return kEstWriteFailed;
  }
}

bool EstFileIsChanged(const EstFileHandle* h) { return (h->state & kEstStateChanged) || ItemCacheIsDirty(h); }
const char* EstFileName(const EstFileHandle* h) { return h->name; }
uint16_t EstFileState(const EstFileHandle* h) { return h->state; }
int EstFileFlags(const EstFileHandle* h) { return h->openFlags; }
bool EstFileIsReadOnly(const EstFileHandle* h) { return h->readOnly; }
int EstFileOpenSlots(const EstFileHandle* h) { return h->slotCount; }
const FileHeader* EstFileHeader(const EstFileHandle* h) { return &h->header; }
int64_t EstFileLength(const EstFileHandle* h) { return h->fileEnd; }

const uint8_t* EstimateInfoRead(EstFileHandle* h) { return InfoLoad(h) == kDone ? h->info : nullptr; }

Code EstimateInfoWrite(EstFileHandle* h, const void* block) {
  if (Code c = InfoLoad(h); c != kDone) return c == kOutOfMemory ? c : kEstReadFailed;
  std::memcpy(h->info, block, kEstInfoSize);
  ClearRecordFlags(h->info, kEstInfoSize);
  h->state |= kEstStateChanged;
  return EstWriteAt(h, h->header.infoOffset, h->info, kEstInfoSize, kEstWriteFailed);
}

void EstFileBulkBegin(EstFileHandle* h) { ++h->bulk; }

Code EstFileBulkEnd(EstFileHandle* h) {
  if (h->bulk > 0) --h->bulk;
  return h->bulk == 0 ? SlotsFlushAll(h) : kDone;
}

void EstFileInsertKeySet(EstFileHandle* h, int16_t assemblyIndex) { h->insertKey = assemblyIndex; }
int16_t EstFileInsertKey(const EstFileHandle* h) { return h->insertKey; }
int32_t EstFileLastAppended(const EstFileHandle* h) { return h->lastAppended; }
