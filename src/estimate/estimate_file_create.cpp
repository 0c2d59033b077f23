/*
 * Builds a new estimate under a side name and renames it into place, and separately lets a caller
 * measure an estimate file before a change and cut it back afterwards. EstFileMarkTake has to run
 * before the change, and EstFileMarkRestore after the handle that made it is closed. Both marks
 * work on the file's raw bytes, without opening it as an estimate.
 */
#include "estimate/estimate_file_create.h"

#include <cstring>

#include "estimate/estimate_init.h"
#include "platform/os/file.h"
#include "store/est_file.h"

Code EstimateFileCreate(const char* name) {
  if (!name || !*name || std::strlen(name) > 255) return kEstOpenFailed;
  FileInfo info;
  // Only a clear kFileNotFound lets creation go on; a name whose state cannot be read is treated
  // as taken.
  if (FileInfoGet(name, false, &info) != kFileNotFound) return kAlreadyDone;
  char side[4400];
  OsFile* place = nullptr;
  if (FileSideCreate(name, ".new~", side, sizeof side, &place) != kFileOk) return kEstOpenFailed;
  FileClose(place);
  EstFileHandle* h = nullptr;
  Code c = EstFileOpen(side, 0, OF_CREATE | OF_READWRITE, &h);
  if (c == kDone) {
    c = EstimateInitialize(h);
    if (c == kDone) {
      c = EstFileClose(h, true);
      // A failed commit leaves the handle open, so it is closed again without committing before
      // the side file is deleted.
      if (CodeIsFailure(c)) (void)EstFileClose(h, false);
    } else {
      (void)EstFileClose(h, false);
    }
  }
  if (c == kDone) {
    // The name may have appeared since the check at the top, so the rename itself must refuse an
    // existing file.
    FileStatus st = FileRenameNew(side, name);
    if (st == kFileExists)
      c = kAlreadyDone;  // made meanwhile by someone else: theirs stays
    else if (st != kFileOk)
      c = kEstOpenFailed;
  }
  if (c != kDone) (void)FileDelete(side);
  return c;
}

Code EstFileMarkTake(const char* name, EstFileMark* mark) {
  std::memset(mark, 0, sizeof *mark);
  OsFile* f = nullptr;
  if (FileOpen(name, OF_READ, &f) != kFileOk) return kEstOpenFailed;
  Code c = FileSize(f, &mark->length) == kFileOk && FileReadAt(f, 0, mark->header, sizeof mark->header) == kFileOk
               ? kDone
               : kEstReadFailed;
  FileClose(f);
  return c;
}

Code EstFileMarkRestore(const char* name, const EstFileMark* mark) {
  OsFile* f = nullptr;
  if (FileOpen(name, OF_READWRITE, &f) != kFileOk) return kEstOpenFailed;
  uint8_t now[kEstHeaderSize];
  int64_t length = 0;
  // A header or length that cannot be read also ends as kNotDone, so nothing is cut without a
  // proven match.
  Code c = kNotDone;
  if (FileReadAt(f, 0, now, sizeof now) == kFileOk && std::memcmp(now, mark->header, sizeof now) == 0 &&
      FileSize(f, &length) == kFileOk) {
    // With 8192 bytes marked and 9000 now, the file is cut to 8192; one that has not grown is left
    // alone and still gives kDone.
    c = kDone;
    // Cutting the file never needs space; what lies beyond the marked
    // length is unreachable from the marked header.
    if (length > mark->length && (FileTruncate(f, mark->length) != kFileOk || FileCommit(f) != kFileOk))
      c = kEstWriteFailed;
  }
  FileClose(f);
  return c;
}
