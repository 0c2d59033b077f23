/*
 * Walks an estimate file from its header through the directory and the table chunks down to the
 * records, and stops at the first rule broken. A Checker carries the state: CheckHeader must run
 * first, because the later steps use the header it reads and its decision whether the file is old.
 * Along the way the byte ranges found are collected as blocks. CheckOverlaps then sorts them and
 * compares neighbours, so it has to come last.
 */
#include "store/est_check.h"

#include <algorithm>
#include <cstring>

#include "platform/os/file.h"
#include "platform/os/format.h"
#include "platform/os/mem.h"
#include "store/est_format.h"

namespace {

// The byte range from offset up to, not including, offset + size. The kind matters for overlaps:
// two records may share a range, other blocks may not.
struct Block {
  int64_t offset;
  int64_t size;
  int kind;  // 0 record, 1 chunk, 2 header or information block
};

struct Checker {
  OsFile* file = nullptr;
  int64_t size = 0;
  char* detail = nullptr;
  size_t detailSize = 0;
  FileHeader header{};
  bool old = false;
  Block* blocks = nullptr;
  size_t blockCount = 0;
  size_t blockCapacity = 0;

  // Hands the code back so that a check can describe and return in one statement. Without a detail
  // buffer the code alone is returned.
  template <typename... T>
  [[nodiscard]] Code Fail(Code c, const char* fmt, const T&... args) {
    if (detail && detailSize) Format(detail, detailSize, fmt, args...);
    return c;
  }

  // The length is compared with what is left after offset, so no sum can overflow. With size 1000
  // and offset 990, 20 bytes fail because 20 > 10.
  [[nodiscard]] Code Read(int64_t offset, void* buf, size_t n) {
    if (offset < 0 || offset > size || static_cast<int64_t>(n) > size - offset) return kEstReadFailed;
    return FileReadAt(file, offset, buf, n) == kFileOk ? kDone : kEstReadFailed;
  }

  // Capacity goes 1024, 2048, 4096 and so on. The pointer is replaced only once the larger array
  // exists, and EstFileCheck frees it at the end.
  [[nodiscard]] Code AddBlock(int64_t offset, int64_t n, int kind) {
    if (blockCount == blockCapacity) {
      size_t cap = blockCapacity ? blockCapacity * 2 : 1024;
      auto* p = static_cast<Block*>(MemRealloc(blocks, cap * sizeof(Block)));
      if (!p) return kOutOfMemory;
      blocks = p;
      blockCapacity = cap;
    }
    blocks[blockCount++] = Block{offset, n, kind};
    return kDone;
  }

  [[nodiscard]] Code CheckHeader();
  [[nodiscard]] Code CheckDirectory();
  [[nodiscard]] Code CheckTable(int16_t table, int16_t type, const int* pos, int m);
  [[nodiscard]] Code CheckRecord(int16_t table, int16_t type, int32_t offset, int32_t index);
  [[nodiscard]] Code CheckOverlaps();
};

Code Checker::CheckHeader() {
  size_t got = 0;
  FileStatus st = FileReadAt(file, 0, &header, sizeof header, &got);
  // Tested before the read status, so a file too short for a header but with the wrong first bytes
  // is reported as no estimate rather than as cut short.
  if (got >= 4 && std::memcmp(header.magic, kEstMagic, 4) != 0) return Fail(kEstInvalid, "magic is not TvkF");
  if (st != kFileOk) return Fail(kEstReadFailed, "the header is cut short (%ld bytes)", static_cast<long>(size));
  if (header.version > kEstVersion) return Fail(kEstWrongVersion, "version 0x%x", header.version);
  if (header.headerSize > kEstHeaderSize) return Fail(kEstWrongVersion, "header size %d", header.headerSize);
  int16_t cap = header.dirCapacity;
  if (cap < 0 || cap > kEstDirCapacity) return Fail(kEstCorrupt, "directory capacity %d", cap);
  // A directory entry takes 20 bytes, so a capacity of 10 needs a header of at least kEstDirOffset
  // + 200.
  if (header.headerSize < kEstDirOffset + 20 * cap)
    return Fail(kEstCorrupt, "header size %d below the directory's %d", header.headerSize, kEstDirOffset + 20 * cap);
  // The high word is compared unsigned, so a negative version needs its own test: -1 gives 0xFFFF,
  // which would pass for a new one.
  old = static_cast<uint16_t>(header.version >> 16) < kEstVersionWord || header.version < 0;
  if (header.infoPointer != 0) return Fail(kEstCorrupt, "header bytes 20..23 are not zero");
  int32_t info = header.infoOffset;
  if (info < kEstHeaderSize || info > size - kEstInfoSize || info % kAlignSmall != 0)
    return Fail(kEstCorrupt, "information block offset %d", info);
  RecordHeader rh;
  if (Read(info, &rh, sizeof rh) != kDone) return Fail(kEstReadFailed, "information block unreadable");
  if (!old && (rh.size != kEstInfoSize || rh.recordType != kTypeInfoBlock || header.infoSize != kEstInfoSize))
    return Fail(kEstCorrupt, "information block: size %d, type %d", rh.size, rh.recordType);
  // The header counts as a block too, so anything reaching into it shows up as an overlap.
  if (Code c = AddBlock(0, kEstHeaderSize, 2); c != kDone) return c;
  return AddBlock(info, kEstInfoSize, 2);
}

// The record's own header is read first, because its type decides the alignment, the tables that
// may list it and the size. A record that passes lies wholly inside the file.
Code Checker::CheckRecord(int16_t table, int16_t type, int32_t offset, int32_t index) {
  RecordHeader rh;
  if (offset < kEstHeaderSize || Read(offset, &rh, sizeof rh) != kDone)
    return Fail(kEstCorrupt, "table (%d,%d) record %d: offset %d outside the file", table, type, index, offset);
  if (rh.size < kRecordHeaderSize || rh.size > size - offset)
    return Fail(kEstCorrupt, "table (%d,%d) record %d at %d: size %d", table, type, index, offset, rh.size);
  if (offset % EstBlockAlignment(rh.recordType) != 0)
    return Fail(kEstCorrupt, "table (%d,%d) record %d: offset %d misaligned for type %d", table, type, index, offset,
                rh.recordType);
  if (!EstTableMayList(table, type, rh.recordType))
    return Fail(kEstCorrupt, "table (%d,%d) record %d at %d has type %d", table, type, index, offset, rh.recordType);
  int32_t want = EstRecordSizeFor(rh.recordType);
  // Exact size is not demanded in old files, in the table of deleted records, or for types where
  // EstRecordSizeFor gives 0.
  if (!old && table != kTableDeleted && want != 0 && rh.size != want)
    return Fail(kEstCorrupt, "table (%d,%d) record %d at %d: size %d, type %d needs %d", table, type, index, offset,
                rh.size, rh.recordType, want);
  return AddBlock(offset, rh.size, 0);
}

// Checks one table whose m chunks stand at the directory positions in pos, in order.
// CheckDirectory passes at least one position and has already limited the counts to
// 0..kChunkSlots, which keeps the slot reads inside the chunk buffer.
Code Checker::CheckTable(int16_t table, int16_t type, const int* pos, int m) {
  if (table < 0) return Fail(kEstCorrupt, "table id %d", table);
  if (m > kTableMaxChunks) return Fail(kEstCorrupt, "table (%d,%d) has %d chunks", table, type, m);
  // The first entry's flag speaks for the whole table.
  bool zeroAllowed = (header.dir[pos[0]].flags & kTableFlagZeroEntries) != 0;
  int32_t total = 0;
  alignas(4) uint8_t chunk[kChunkSize];
  for (int k = 0; k < m; ++k) {
    DirEntry e;
    std::memcpy(&e, &header.dir[pos[k]], sizeof e);
    // Chunks fill in order, so a record's index follows from its place: slot 5 of the third chunk
    // is 2 * kChunkSlots + 5.
    if (k < m - 1 && e.used != kChunkSlots)
      return Fail(kEstCorrupt, "table (%d,%d) chunk %d holds %d offsets but is not the last", table, type, k, e.used);
    if (Read(e.chunkOffset, chunk, sizeof chunk) != kDone)
      return Fail(kEstReadFailed, "table (%d,%d) chunk %d unreadable", table, type, k);
    ChunkHeader ch;
    std::memcpy(&ch, chunk, sizeof ch);
    if (!old) {
      if (ch.size != kChunkSize || ch.tableId != table || ch.recordType != type || ch.firstIndex != kChunkSlots * k)
        return Fail(kEstCorrupt, "table (%d,%d) chunk %d at %d: header says size %d, table (%d,%d), first %d", table,
                    type, k, e.chunkOffset, ch.size, ch.tableId, ch.recordType, ch.firstIndex);
      // A chunk may run ahead of its entry (written first when the table grows), never behind.
      if (ch.used < e.used || ch.used > kChunkSlots)
        return Fail(kEstCorrupt, "table (%d,%d) chunk %d: header count %d, directory count %d", table, type, k, ch.used,
                    e.used);
      // Starts at the chunk's own count. With 5 in the directory and 7 in the chunk, slots 0 to 4
      // are followed, 5 and 6 are passed over, and those from 7 on must be zero.
      for (int32_t i = ch.used; i < kChunkSlots; ++i) {
        int32_t off;
        std::memcpy(&off, chunk + kChunkHeaderSize + 4 * i, 4);
        if (off != 0) return Fail(kEstCorrupt, "table (%d,%d) chunk %d: unused slot %d is not zero", table, type, k, i);
      }
    }
    for (int32_t i = 0; i < e.used; ++i) {
      int32_t off;
      std::memcpy(&off, chunk + kChunkHeaderSize + 4 * i, 4);
      if (off == 0) {
        // A skipped slot still keeps its index, since total grows by the full count.
        if (zeroAllowed) continue;
        return Fail(kEstCorrupt, "table (%d,%d) record %d: offset 0", table, type, total + i);
      }
      if (Code c = CheckRecord(table, type, off, total + i); c != kDone) return c;
    }
    total += e.used;
  }
  if (table == kTableInfo && total > kTableInfoSlots) return Fail(kEstCorrupt, "table (4,30) has %d slots", total);
  return kDone;
}

Code Checker::CheckDirectory() {
  int cap = header.dirCapacity;
  // Ends at the first entry without a table or a chunk; entries behind it may not name a table.
  int used = 0;
  while (used < cap && header.dir[used].tableId != 0 && header.dir[used].chunkOffset != 0) ++used;
  for (int i = 0; i < cap; ++i) {
    DirEntry e;
    std::memcpy(&e, &header.dir[i], sizeof e);
    if (i >= used && e.tableId != 0)
      return Fail(kEstCorrupt, "directory entry %d of table (%d,%d) lies behind the end of the directory", i, e.tableId,
                  e.recordType);
    // An entry behind the end may still hold a chunk with table id 0. Its place is checked and its
    // range recorded, but its count is not looked at.
    if (e.chunkOffset == 0) continue;
    if (e.chunkOffset < kEstHeaderSize || e.chunkOffset % kAlignLarge != 0 || e.chunkOffset > size - kChunkSize)
      return Fail(kEstCorrupt, "directory entry %d: chunk offset %d", i, e.chunkOffset);
    if (i < used && (e.chunkSize != kChunkSize || e.used < 0 || e.used > kChunkSlots))
      return Fail(kEstCorrupt, "directory entry %d: chunk size %d, count %d", i, e.chunkSize, e.used);
    for (int j = 0; j < i; ++j)
      if (header.dir[j].chunkOffset == e.chunkOffset)
        return Fail(kEstCorrupt, "directory entries %d and %d share chunk %d", j, i, e.chunkOffset);
    if (Code c = AddBlock(e.chunkOffset, kChunkSize, 1); c != kDone) return c;
  }
  // Each table: its entries in directory order.
  bool done[kEstDirCapacity] = {};
  // A table's entries need not be adjacent. For tables A, B, A the first pass takes positions 0
  // and 2, the second takes 1, and done skips the third.
  for (int i = 0; i < used; ++i) {
    if (done[i]) continue;
    int pos[kEstDirCapacity];
    int m = 0;
    for (int j = i; j < used; ++j) {
      if (header.dir[j].tableId == header.dir[i].tableId && header.dir[j].recordType == header.dir[i].recordType) {
        pos[m++] = j;
        done[j] = true;
      }
    }
    if (Code c = CheckTable(header.dir[i].tableId, header.dir[i].recordType, pos, m); c != kDone) return c;
  }
  return kDone;
}

Code Checker::CheckOverlaps() {
  // Size breaks ties, so equal ranges end up side by side for the shared-record test.
  std::sort(blocks, blocks + blockCount, [](const Block& a, const Block& b) {
    return a.offset != b.offset ? a.offset < b.offset : a.size < b.size;
  });
  for (size_t i = 1; i < blockCount; ++i) {
    const Block& a = blocks[i - 1];
    const Block& b = blocks[i];
    // The same record listed by several tables is one block.
    if (a.offset == b.offset && a.size == b.size && a.kind == 0 && b.kind == 0) continue;
    // Blocks may touch: 20 bytes at 100 allow the next at 120, but not at 116. Once all neighbours
    // pass, blocks further apart cannot overlap either.
    if (a.offset + a.size > b.offset)
      return Fail(kEstCorrupt, "blocks at %ld (%ld bytes) and %ld overlap", static_cast<long>(a.offset),
                  static_cast<long>(a.size), static_cast<long>(b.offset));
  }
  return kDone;
}

}  // namespace

// Once the file is open, every outcome runs through the same release of the block list and the
// file. The detail text is emptied first, so a sound file leaves it empty.
[[nodiscard]] Code EstFileCheck(const char* path, char* detail, size_t size) {
  Checker ck;
  ck.detail = detail;
  ck.detailSize = size;
  if (detail && size) detail[0] = '\0';
  FileStatus st = FileOpen(path, OF_READ, &ck.file);
  if (st != kFileOk) return ck.Fail(st == kFileNoMemory ? kOutOfMemory : kEstOpenFailed, "cannot open the file");
  Code c = FileSize(ck.file, &ck.size) == kFileOk ? kDone : kEstReadFailed;
  if (c == kDone) c = ck.CheckHeader();
  if (c == kDone) c = ck.CheckDirectory();
  if (c == kDone) c = ck.CheckOverlaps();
  MemFree(ck.blocks);
  FileClose(ck.file);
  return c;
}
