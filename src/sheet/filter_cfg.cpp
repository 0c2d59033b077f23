// Tarvik.cfg: reading, saving and deleting the user's filters.
#include "sheet/filter_cfg.h"

#include <cstring>

#include "platform/os/file.h"
#include "platform/os/format.h"
#include "platform/os/mem.h"
#include "platform/os/message_ids.h"
#include "platform/os/resource.h"
#include "platform/os/settings_dir.h"
#include "platform/os/text.h"
#include "sheet/filter.h"

namespace {

// An open `file` is the sign that `header` is filled; CfgReady tests nothing else before it
// answers kDone.
struct CfgState {
  OsFile* file = nullptr;
  CfgHeader header{};
  bool headerRead = false;
};
CfgState g_cfg;

// The zeroed rest matters: with all bits clear and all offsets 0, Stored answers false for every
// number.
CfgHeader FreshHeader() {
  CfgHeader h{};
  std::memcpy(h.magic, kCfgMagic, sizeof h.magic);
  h.headerSize = kCfgHeaderSize;
  h.slotCount = kFilterSlots;
  return h;
}

Code OpenError(FileStatus s) {
  switch (s) {
    case kFileNotFound:
      return kMsgCfgFileNotFound;
    case kFileLocked:
    case kFileDenied:
      return kMsgCfgAccessDenied;
    case kFileNoMemory:
      return kOutOfMemory;
    default:
      return kMsgInternalError;
  }
}

Code WriteHeader() {
  // Writes the whole header, and counts it as written only when the commit has succeeded too.
  if (FileWriteAt(g_cfg.file, 0, &g_cfg.header, sizeof g_cfg.header) != kFileOk || FileCommit(g_cfg.file) != kFileOk)
    return kMsgFilterCfgWriteFailed;
  return kDone;
}

// Opens the file and reads its header on first need. A header that cannot be
// read whole or has the wrong magic is reported once (44) and replaced by an
// empty one in memory for the rest of the run.
Code CfgReady() {
  if (g_cfg.file) return kDone;
  char path[1024];
  if (!SettingsDirPath(kCfgFileName, path, sizeof path)) return kMsgCfgPathNotFound;
  FileStatus s = FileOpen(path, OF_READWRITE, &g_cfg.file);
  // OF_CREATE empties a file that exists, so it is used only after a plain open has found none; a
  // locked or denied file takes the error path below.
  if (s == kFileNotFound) {
    s = FileOpen(path, OF_CREATE | OF_READWRITE, &g_cfg.file);
    if (s != kFileOk) return OpenError(s);
    g_cfg.header = FreshHeader();
    g_cfg.headerRead = true;
    return WriteHeader();
  }
  if (s != kFileOk) {
    // Null keeps the next call from taking the early kDone, so it tries to open the file again.
    g_cfg.file = nullptr;
    return OpenError(s);
  }
  CfgHeader h;
  g_cfg.headerRead = true;
  if (FileReadAt(g_cfg.file, 0, &h, sizeof h) != kFileOk || std::memcmp(h.magic, kCfgMagic, sizeof h.magic) != 0) {
    // The file stays open, so later calls answer kDone with this empty header. The disk still has
    // the old one until a save writes the header.
    g_cfg.header = FreshHeader();
    return kMsgFilterCfgCorrupt;
  }
  g_cfg.header = h;
  return kDone;
}

// One bit for each number, 32 to a word: filter 37 is bit 5 of word 1. The caller checks the range
// of n.
bool BitSet(const CfgHeader& h, int n) { return (h.inUse[n / 32] >> (n % 32)) & 1u; }
void BitPut(CfgHeader* h, int n, bool on) {
  uint32_t w = h->inUse[n / 32];
  w = on ? (w | (1u << (n % 32))) : (w & ~(1u << (n % 32)));
  h->inUse[n / 32] = w;
}

// The range test comes first because it guards both array reads. An offset below 512 would lie
// within the file's own header.
bool Stored(int n) { return n > 0 && n < kFilterSlots && BitSet(g_cfg.header, n) && g_cfg.header.offsets[n] >= 512; }

}  // namespace

Code FilterCfgRecordRead(int number, uint8_t** record, size_t* size) {
  *record = nullptr;
  *size = 0;
  if (Code c = CfgReady(); c != kDone) return c;
  if (!Stored(number)) return kNotFound;
  const int64_t at = g_cfg.header.offsets[number];
  FilterHeader h;
  // The header is read alone first to learn the record's size; the size is held to 112..3504
  // before it decides an allocation and a read.
  if (FileReadAt(g_cfg.file, at, &h, sizeof h) != kFileOk) return kMsgFilterLoadFailed;
  int32_t n = h.size;
  if (std::memcmp(h.magic, kFilterMagic, sizeof h.magic) != 0) return kMsgFilterLoadFailed;
  if (h.version != kFilterVersion) return kMsgFilterCfgVersion;
  if (n < static_cast<int32_t>(kFilterHeaderSize) || n > static_cast<int32_t>(kFilterEditSize))
    return kMsgFilterLoadFailed;
  auto* buf = static_cast<uint8_t*>(MemAlloc(static_cast<size_t>(n)));
  if (!buf) return kOutOfMemory;
  if (FileReadAt(g_cfg.file, at, buf, static_cast<size_t>(n)) != kFileOk) {
    MemFree(buf);
    return kMsgFilterLoadFailed;
  }
  *record = buf;
  *size = static_cast<size_t>(n);
  return kDone;
}

bool FilterCfgIsStored(int number) {
  Code c = CfgReady();
  // A corrupt header still leaves an open file and an empty header, so the answer is then a plain
  // false.
  return (c == kDone || c == kMsgFilterCfgCorrupt) && g_cfg.file && Stored(number);
}

Code FilterSave(int16_t* number, Filter* f) {
  Code ready = CfgReady();
  // A corrupt header does not stop the save; WriteHeader below then puts the fresh one in its
  // place on disk.
  if (ready != kDone && ready != kMsgFilterCfgCorrupt) return ready;
  int n = *number;
  if (n == 0) {
    n = -1;
    // Goes by the bit alone, so a deleted number is free again. The n < 0 condition ends the loop
    // at the first find.
    for (int k = kFilterUserFirst; k < kFilterSlots && n < 0; ++k)
      if (!BitSet(g_cfg.header, k)) n = k;
    if (n < 0) return kMsgFilterLimit;
  }
  if (n < 1 || n >= kFilterSlots) return kMsgFilterLimit;

  // Every slot holds the fixed form, so a record is always rewritten in place.
  Filter* fixed = nullptr;
  if (Code c = FilterPrepareEdit(f, &fixed); c != kDone) return c;
  FilterHeader h;
  std::memcpy(&h, fixed->record, sizeof h);
  h.number = static_cast<int16_t>(n);
  h.origin = kFilterFromCfg;
  if (h.name[0] == '\0') Format(h.name, sizeof h.name, "Anon(%d)", n);
  std::memcpy(fixed->record, &h, sizeof h);

  // FilterDelete clears the bit but leaves the offset, so a number saved before goes back to its
  // old place. A number without one is appended: in a file of just the 512-byte header the first
  // record lands at 512, the next at 4016.
  int64_t at = g_cfg.header.offsets[n];
  if (at < 512) {
    if (FileSize(g_cfg.file, &at) != kFileOk) at = 512;
    if (at < 512) at = 512;
  }
  Code c = kDone;
  // Offsets are stored as 32-bit numbers, so a record that would end beyond that range is refused
  // before the cast below.
  if (at > INT32_MAX - static_cast<int64_t>(kFilterEditSize) ||
      FileWriteAt(g_cfg.file, at, fixed->record, kFilterEditSize) != kFileOk) {
    c = kMsgFilterCfgWriteFailed;
  }
  FilterRelease(fixed);
  if (c != kDone) return c;
  // The record is written before the header names it, so a failed record write leaves the header
  // as it was. The copy in `was` undoes the memory side when the header write fails.
  CfgHeader was = g_cfg.header;
  g_cfg.header.offsets[n] = static_cast<int32_t>(at);
  BitPut(&g_cfg.header, n, true);
  if (Code w = WriteHeader(); w != kDone) {
    g_cfg.header = was;
    return w;
  }
  // `f` itself was not written, its prepared copy was; this brings the number and a made-up
  // "Anon(n)" name back to it.
  if (f->header->origin == kFilterFromCfg) {
    f->header->number = static_cast<int16_t>(n);
    TextCopy(f->header->name, sizeof(FilterHeader::name), h.name);
  }
  *number = static_cast<int16_t>(n);
  return kDone;
}

Code FilterDelete(int number) {
  Code ready = CfgReady();
  if (ready != kDone && ready != kMsgFilterCfgCorrupt) return ready;
  if (number < 1 || number >= kFilterSlots || !BitSet(g_cfg.header, number)) return kNotFound;
  BitPut(&g_cfg.header, number, false);
  if (Code w = WriteHeader(); w != kDone) {
    // Puts the bit back, so the filter still counts as stored for the rest of the run.
    BitPut(&g_cfg.header, number, true);
    return w;
  }
  return kDone;
}

void FilterList(void (*each)(void* ctx, int number, const char* name), void* ctx) {
  Code ready = CfgReady();
  bool cfg = (ready == kDone || ready == kMsgFilterCfgCorrupt) && g_cfg.file;
  for (int n = 1; n < kFilterSlots; ++n) {
    FilterHeader h;
    // When the record's header cannot be read or has the wrong magic, the number falls through to
    // the built-in resource.
    if (cfg && Stored(n) && FileReadAt(g_cfg.file, g_cfg.header.offsets[n], &h, sizeof h) == kFileOk &&
        std::memcmp(h.magic, kFilterMagic, sizeof h.magic) == 0) {
      h.name[sizeof h.name - 1] = '\0';
      // The name is in a local buffer that the next round overwrites, so the callback must copy it
      // to keep it.
      each(ctx, n, h.name);
      continue;
    }
    if (n > kFilterBuiltinLast) continue;
    const ResourceEntry* r = ResourceFind(kFilterResourceType, MAKEINTRESOURCE(n));
    if (!r || r->size < kFilterHeaderSize) continue;
    std::memcpy(&h, r->data, sizeof h);
    h.name[sizeof h.name - 1] = '\0';
    each(ctx, n, h.name);
  }
}

void FilterCfgClose() {
  FileClose(g_cfg.file);
  // Resetting the whole state makes the next use read the header again, and a corrupt one is then
  // reported again.
  g_cfg = CfgState{};
}
