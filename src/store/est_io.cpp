// Raw access to an open estimate file: reads served from a read-ahead
// window, writes kept equal to it, appends at their alignment, commits and
// the header write. The bottom floor of the store: it calls only the file
// layer.
#include <algorithm>
#include <cstring>

#include "platform/os/mem.h"
#include "store/est_handle.h"

namespace {

// Small reads are served from a window of this size (reading a table in
// order costs one system call per window, not one per record).
constexpr size_t kReadWindow = 64 * 1024;

}  // namespace

[[nodiscard]] Code EstReadAt(EstFileHandle* h, int64_t offset, void* buf, size_t size) {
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

[[nodiscard]] Code EstWriteAt(EstFileHandle* h, int64_t offset, const void* buf, size_t size, Code failure) {
  if (size == 0) return kEstInternal;
  if (h->readOnly || offset < 0) return failure;
  int64_t end = offset + static_cast<int64_t>(size);
  int64_t wEnd = h->windowAt + static_cast<int64_t>(h->windowLen);
  bool overlaps = h->windowLen && offset < wEnd && end > h->windowAt;
  if (FileWriteAt(h->file, offset, buf, size) != kFileOk) {
    if (overlaps) h->windowLen = 0;  // what the file holds there is unknown now
    h->unsynced = true;              // a part may have been written
    if (offset < kEstHeaderSize) h->headerOnDisk = false;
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

[[nodiscard]] Code EstAppend(EstFileHandle* h, const void* buf, size_t size, int32_t align, int32_t* offset,
                             Code failure) {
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

[[nodiscard]] Code EstSync(EstFileHandle* h, bool barrier) {
  if (h->readOnly || (barrier && !h->unsynced)) return kDone;
  if (FileCommit(h->file) != kFileOk) return kEstCommitFailed;
  h->unsynced = false;
  return kDone;
}

[[nodiscard]] Code EstHeaderWrite(EstFileHandle* h, Code failure) {
  h->header.infoPointer = 0;  // a memory-only slot: always zero on disk
  Code c = EstWriteAt(h, 0, &h->header, sizeof h->header, failure);
  h->headerOnDisk = c == kDone;
  return c;
}
