#include "store/est_file.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/os/file_backup.h"
#include "platform/os/mem.h"
#include "platform/os/profile.h"
#include "platform/os/settings_dir.h"
#include "platform/os/text.h"
#include "platform/os/tick.h"
#include "store/est_derived.h"
#include "store/est_handle.h"
#include "store/item_cache.h"
#include "store/record_internal.h"
#include "store/table_slot.h"

namespace {

int g_openSlotsExtra = -1;  // -1: read "Preferences" at each open

// Takes a long so that a large number from strtol is limited before it is narrowed to int.
int ClampExtra(long n) { return n < 0 ? 0 : n > kOpenSlotsExtraMax ? kOpenSlotsExtraMax : static_cast<int>(n); }

// The third number of "Preferences" ("quiet,sortIds,slots").
int ExtraSlotsFromProfile() {
  char text[80];
  GetPrivateProfileString("Tarvik2", "Preferences", "0,0,0", text, sizeof text, "Tarvik.ini");
  const char* p = text;
  // Steps past two commas: "1,0,3" gives 3, "1,0" has no second comma and gives 0, and "0,0,9" is
  // cut to 4. A third field without digits reads as 0.
  for (int field = 0; field < 2; ++field) {
    p = std::strchr(p, ',');
    if (!p) return 0;
    ++p;
  }
  return ClampExtra(std::strtol(p, nullptr, 10));
}

[[nodiscard]] Code BackupStatusCode(FileStatus st) {
  switch (st) {
    case kFileOk:
      return kDone;
    case kFileNoMemory:
      return kOutOfMemory;
    case kFileShortRead:
      return kEstReadFailed;
    case kFileNotFound:
    case kFileDenied:
    case kFileBadArgument:
      return kEstOpenFailed;
    default:
      return kEstBackupFailed;  // also when another handle holds the backup
  }
}

void HandleFree(EstFileHandle* h) {
  FileBackupRelease(&h->backupLock, false);
  for (int i = 0; i < kOpenSlotsMax; ++i) SlotRelease(&h->slots[i]);
  MemFree(h->cache);
  MemFree(h->info);
  MemFree(h->window);
  MemFree(h);
}

// Old files: keep the entries of the lists and the item table only, with
// their counts read from their chunks, and compact.
[[nodiscard]] Code DirUpgradeOld(EstFileHandle* h) {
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

[[nodiscard]] Code OpenExisting(EstFileHandle* h) {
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
  // An information block out of bounds fails its own reads and writes only
  // (InfoLoad): the tables stay reachable.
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

[[nodiscard]] Code OpenCreate(EstFileHandle* h) {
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

[[nodiscard]] Code InfoLoad(EstFileHandle* h) {
  if (h->info) return kDone;
  int32_t at = h->header.infoOffset;
  if (at < kEstHeaderSize || at > h->fileEnd - kEstInfoSize) return kEstCorrupt;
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

// ---- Files --------------------------------------------------------------------------

void StoreOpenSlotsSet(int extra) { g_openSlotsExtra = extra < 0 ? -1 : ClampExtra(extra); }
int StoreOpenSlotsExtra() { return g_openSlotsExtra >= 0 ? g_openSlotsExtra : ExtraSlotsFromProfile(); }

[[nodiscard]] Code EstFileOpen(const char* name, int openFlags, unsigned openStyle, EstFileHandle** out) {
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
  // The lock comes with the open, and the file is checked, before the backup
  // is touched: a second opener, or a file that is no estimate, fails here and
  // leaves the backup as it was.
  FileStatus st = FileOpen(name, openStyle & ~OF_REOPEN, &h->file);
  if (st != kFileOk) {
    MemFree(h);
    return st == kFileNoMemory ? kOutOfMemory : kEstOpenFailed;
  }
  Code c = create ? OpenCreate(h) : OpenExisting(h);
  if (c == kDone && backup) c = BackupStatusCode(FileBackupTake(h->file, backupName, &h->backupLock));
  if (c == kDone) c = CacheCreate(h);
  if (c != kDone) {
    FileClose(h->file);
    HandleFree(h);
    return c;
  }
  h->state &= static_cast<uint16_t>(~kEstStateChanged);
  *out = h;
  return (h->state & kEstStateOld) ? kEstOldFile : kDone;
}

[[nodiscard]] Code EstFileCommit(EstFileHandle* h) {
  if (h->readOnly) return kDone;
  if (Code c = ItemCacheFlush(h); c != kDone) return c;
  if (h->info) {
    if (Code c = EstWriteAt(h, h->header.infoOffset, h->info, kEstInfoSize, kEstWriteFailed); c != kDone) return c;
  }
  if (Code c = SlotsFlushAll(h); c != kDone) return c;
  // Nothing written since a flush wrote this header and committed: the file
  // is complete as it is (closing after a flush costs no further commit).
  if (h->headerOnDisk && !h->unsynced) return kDone;
  if (Code c = EstHeaderWrite(h, kEstCommitFailed); c != kDone) return c;
  return EstSync(h, false);
}

[[nodiscard]] Code EstFileClose(EstFileHandle* h, bool commit) {
  if (commit) {
    if (Code c = EstFileCommit(h); c != kDone) return c;
  }
  FileClose(h->file);
  Code c = kDone;
  if (!commit && (h->openFlags & kEstOpenKeepBackup)) {
    if (TextCompareNoCase(h->name, h->backup) == 0) {
      c = kAlreadyDone;
    } else if (FileBackupRestore(&h->backupLock, h->name) != kFileOk) {
      // One rename puts the backup in place: the file is never missing.
      c = kEstRenameBackup;
    }
  }
  if (h->openFlags & kEstOpenTemporary) (void)FileDelete(h->name);
  HandleFree(h);
  return c;
}

[[nodiscard]] Code EstFileSave(EstFileHandle* h) {
  if (Code c = EstFileCommit(h); c != kDone) return c;
  h->state &= static_cast<uint16_t>(~kEstStateChanged);
  if (!(h->openFlags & kEstOpenKeepBackup)) return kDone;
  FileStatus st = FileBackupRefresh(h->file, &h->backupLock);
  if (st != kFileOk) {
    // The old backup no longer matches what was saved: restoring it would
    // throw the saved edits away. The estimate goes on without one, and stays
    // changed, so closing asks and keeps the file as it is.
    FileBackupRelease(&h->backupLock, true);
    h->openFlags &= ~kEstOpenKeepBackup;
    h->state |= kEstStateChanged;
  }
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
Code EstimateInfoLoad(EstFileHandle* h, const uint8_t** out) {
  Code c = InfoLoad(h);
  *out = c == kDone ? h->info : nullptr;
  return c;
}

[[nodiscard]] Code EstimateInfoWrite(EstFileHandle* h, const void* block) {
  if (Code c = InfoLoad(h); c != kDone) return c;
  std::memcpy(h->info, block, kEstInfoSize);
  ClearRecordFlags(h->info, kEstInfoSize);
  h->state |= kEstStateChanged;
  return EstWriteAt(h, h->header.infoOffset, h->info, kEstInfoSize, kEstWriteFailed);
}

void EstFileBulkBegin(EstFileHandle* h) { ++h->bulk; }

[[nodiscard]] Code EstFileBulkEnd(EstFileHandle* h) {
  if (h->bulk > 0) --h->bulk;
  return h->bulk == 0 ? SlotsFlushAll(h) : kDone;
}

void EstFileInsertKeySet(EstFileHandle* h, int16_t assemblyIndex) { h->insertKey = assemblyIndex; }
int16_t EstFileInsertKey(const EstFileHandle* h) { return h->insertKey; }
int32_t EstFileLastAppended(const EstFileHandle* h) { return h->lastAppended; }

// ---- Derived writes -----------------------------------------------------------------

uint16_t EstDerivedBegin(const EstFileHandle* h) { return static_cast<uint16_t>(h->state & kEstStateChanged); }

void EstDerivedEnd(EstFileHandle* h, uint16_t was) {
  h->state = static_cast<uint16_t>((h->state & ~kEstStateChanged) | (was & kEstStateChanged));
}
