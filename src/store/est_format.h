// The estimate file format: every constant and stored layout, shared by the
// engine, the checker and the companions.
//
// A file is a fixed header at offset 0 that carries the table directory,
// followed by blocks appended at the end of the file: index chunks and
// records. Blocks never move and the file only grows. All integers are
// little-endian; stored structs are packed and checked field by field.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/os/code.h"
#include "platform/os/message_ids.h"

// ---- Sizes and limits -------------------------------------------------------

inline constexpr char kEstMagic[4] = {'T', 'v', 'k', 'F'};
inline constexpr int32_t kEstVersion = 0x00200000;  // int16 0 at offset 4, int16 32 at offset 6
inline constexpr int16_t kEstVersionWord = 32;      // a file whose word at offset 6 is below this is old
inline constexpr int32_t kEstHeaderSize = 4088;
inline constexpr int16_t kEstDirCapacity = 202;
inline constexpr int32_t kEstDirOffset = 48;  // first directory entry
inline constexpr int32_t kEstInfoSize = 1046;
inline constexpr int32_t kEstInfoOffsetNew = 4096;  // where a new file's information block lands

inline constexpr int32_t kChunkSize = 2048;
inline constexpr int32_t kChunkHeaderSize = 64;  // offsets start here
inline constexpr int32_t kChunkWrittenHeader = 28;
inline constexpr int32_t kChunkSlots = 496;  // (2048 - 64) / 4
// A table may span at most this many chunks: the views and the item cache
// number rows with 16 bits, and 66 chunks (32,736 rows) is the most that fits.
inline constexpr int32_t kTableMaxChunks = 66;
inline constexpr int32_t kTableMaxRecords = kTableMaxChunks * kChunkSlots;

inline constexpr int32_t kAlignLarge = 1024;  // index chunks and blocks whose word at 8 is 1..15 or 96..127
inline constexpr int32_t kAlignSmall = 16;

inline constexpr int32_t kRecordHeaderSize = 16;
inline constexpr int32_t kItemSize = 400;
inline constexpr int32_t kTableInfoSize = 160;
inline constexpr int32_t kTableInfoSlots = 128;  // slots of table (4,30), info numbers 0..127

inline constexpr int kItemCacheSlots = 128;
inline constexpr int kOpenSlotsBase = 4;
inline constexpr int kOpenSlotsExtraMax = 4;

// The assembly index of an item (int16), used by the insert-after-assembly key.
inline constexpr size_t kItemAssemblyIndexOffset = 346;

// ---- Tables -------------------------------------------------------------------

// Table ids (first half of a table address).
inline constexpr int16_t kTableLists = 2;       // (2, type): the estimate's lists; (2,16) the items
inline constexpr int16_t kTableDeleted = 3;     // (3,0): offsets of deleted records, never read back
inline constexpr int16_t kTableInfo = 4;        // (4,30): table info records by info number
inline constexpr int16_t kTableFree = 5;        // (5,31): free scratch records; entry 0 is a placeholder
inline constexpr int16_t kTableSortFirst = 96;  // (96..127, 16): sort tables
inline constexpr int16_t kTableSortLast = 127;

// Record types.
inline constexpr int16_t kTypeInfoBlock = 1;
inline constexpr int16_t kTypeItem = 16;
inline constexpr int16_t kTypeMarkup = 20;
inline constexpr int16_t kTypeMarkupSet = 21;
inline constexpr int16_t kTypeTableInfo = 30;
inline constexpr int16_t kTypeFreePlaceholder = 31;
inline constexpr int16_t kTypeScratch32 = 32;
inline constexpr int16_t kTypeScratch33 = 33;
inline constexpr int16_t kTypeScratch34 = 34;
inline constexpr int16_t kTypeAssembly = 43;
inline constexpr int16_t kTypeDrawing = 47;

// Record classes (record header offset 10).
inline constexpr int16_t kClassItem = 16;
inline constexpr int16_t kClassTableInfo = 30;

// Table flags (directory entry offset 4, chunk header offset 26).
inline constexpr uint16_t kTableFlagSort = 0x0001;
inline constexpr uint16_t kTableFlagInfo = 0x0002;
inline constexpr uint16_t kTableFlagOutOfDate = 0x0100;
inline constexpr uint16_t kTableFlagZeroEntries = 0x0200;
inline constexpr uint16_t kTableFlagAssemblies = 0x1000;
inline constexpr uint16_t kTableFlagScratch33 = 0x2000;
inline constexpr uint16_t kTableFlagScratch32 = 0x4000;
inline constexpr uint16_t kTableFlagType31 = 0x8000;
inline constexpr uint16_t kTableFlagsFreeList = 0xF800;

// Record flags (record header offset 4): meaningful in memory only, cleared
// in every block read and written as zero.
inline constexpr uint16_t kRecordDirty = 0x0001;
inline constexpr uint16_t kRecordGross = 0x0002;

// Sort options the store itself interprets.
inline constexpr int32_t kSortNoIncrementalMask = 0x003F;  // a table with any row option is rebuilt
inline constexpr int32_t kSortOptionHeadings = 0x0002;
inline constexpr int32_t kSortOptionTotals = 0x0004;

// File state bits (EstFileHandle).
inline constexpr uint16_t kEstStateOld = 0x20;
inline constexpr uint16_t kEstStateChanged = 0x40;

// ---- Result codes of the store ------------------------------------------------

inline constexpr Code kEstInternal = kMsgInternalError;        // 32: a block of size 0
inline constexpr Code kEstOpenFailed = kMsgEstOpenFailed;      // 37
inline constexpr Code kEstWrongVersion = kMsgEstWrongVersion;  // 48
inline constexpr Code kEstInvalid = kMsgEstInvalidFile;        // 49
inline constexpr Code kEstCorrupt = kMsgEstCorrupted;          // 50
inline constexpr Code kEstNotFound = kMsgEstItemNotFound;      // 51
inline constexpr Code kEstAppendFailed = kMsgEstAppendFailed;  // 53
inline constexpr Code kEstReadFailed = kMsgEstReadFailed;      // 54
inline constexpr Code kEstWriteFailed = kMsgEstWriteFailed;    // 55
inline constexpr Code kEstCommitFailed = kMsgEstCommitFailed;  // 56
inline constexpr Code kEstOldFile = kMsgEstConvertOld;         // 58
inline constexpr Code kEstBackupFailed = kMsgEstBackupFailed;  // 60
inline constexpr Code kEstRenameBackup = kMsgEstRenameBackup;  // 61

// ---- Stored layouts -------------------------------------------------------------

// Directory entry: describes one index chunk of one table.
struct DirEntry {
  int32_t used;         //  0  record offsets used in the chunk (0..496)
  uint16_t flags;       //  4  table flags
  int16_t recordType;   //  6
  int16_t tableId;      //  8  0 marks a free entry
  int16_t zero;         // 10
  int32_t chunkOffset;  // 12  0 until a chunk is allocated; kept by a free entry for reuse
  int32_t chunkSize;    // 16  always 2048
} __attribute__((packed));
static_assert(sizeof(DirEntry) == 20);
static_assert(offsetof(DirEntry, used) == 0 && offsetof(DirEntry, flags) == 4 && offsetof(DirEntry, recordType) == 6 &&
              offsetof(DirEntry, tableId) == 8 && offsetof(DirEntry, zero) == 10 &&
              offsetof(DirEntry, chunkOffset) == 12 && offsetof(DirEntry, chunkSize) == 16);

// File header at offset 0.
struct FileHeader {
  char magic[4];                  //  0  "TvkF"
  int32_t version;                //  4  0x00200000
  int32_t headerSize;             //  8  4088
  int32_t created;                // 12  seconds since 1970 (unsigned stamp)
  int32_t stamp2;                 // 16  the creation time, carried unchanged
  int32_t infoPointer;            // 20  zero on disk (a pointer in the original program's memory)
  int32_t zero24;                 // 24
  int32_t infoOffset;             // 28  offset of the estimate information block
  int32_t infoSize;               // 32  1046
  int16_t dirCapacity;            // 36  202
  int16_t zero38;                 // 38
  char zero40[8];                 // 40
  DirEntry dir[kEstDirCapacity];  // 48
} __attribute__((packed));
static_assert(sizeof(FileHeader) == kEstHeaderSize);
static_assert(offsetof(FileHeader, version) == 4 && offsetof(FileHeader, headerSize) == 8 &&
              offsetof(FileHeader, created) == 12 && offsetof(FileHeader, stamp2) == 16 &&
              offsetof(FileHeader, infoPointer) == 20 && offsetof(FileHeader, zero24) == 24 &&
              offsetof(FileHeader, infoOffset) == 28 && offsetof(FileHeader, infoSize) == 32 &&
              offsetof(FileHeader, dirCapacity) == 36 && offsetof(FileHeader, zero38) == 38 &&
              offsetof(FileHeader, zero40) == 40 && offsetof(FileHeader, dir) == kEstDirOffset);

// Index chunk header: the first 64 bytes of a 2048-byte, 1024-aligned chunk;
// 496 int32 record offsets follow (unused ones zero). Only the first 28 bytes
// carry values.
struct ChunkHeader {
  int32_t size;        //  0  2048
  int32_t zero4;       //  4
  int16_t tableId;     //  8  owning table (2 in a freshly appended template)
  char zero10[6];      // 10
  int32_t used;        // 16  offsets used (the directory entry's count is the one that counts)
  int32_t firstIndex;  // 20  index of the chunk's first record within the table (496 * k)
  int16_t recordType;  // 24
  uint16_t flags;      // 26  table flags
  char zero28[36];     // 28
} __attribute__((packed));
static_assert(sizeof(ChunkHeader) == kChunkHeaderSize);
static_assert(offsetof(ChunkHeader, tableId) == 8 && offsetof(ChunkHeader, used) == 16 &&
              offsetof(ChunkHeader, firstIndex) == 20 && offsetof(ChunkHeader, recordType) == 24 &&
              offsetof(ChunkHeader, flags) == 26 && offsetof(ChunkHeader, zero28) == 28);

// Record header: the first 16 bytes of every record block.
struct RecordHeader {
  int32_t size;         //  0  block size in bytes
  uint16_t flags;       //  4  in memory only: kRecordDirty, kRecordGross
  int16_t zero6;        //  6
  int16_t recordType;   //  8
  int16_t recordClass;  // 10  16 item-like, 30 table info, else 0
  int32_t zero12;       // 12
} __attribute__((packed));
static_assert(sizeof(RecordHeader) == kRecordHeaderSize);
static_assert(offsetof(RecordHeader, flags) == 4 && offsetof(RecordHeader, zero6) == 6 &&
              offsetof(RecordHeader, recordType) == 8 && offsetof(RecordHeader, recordClass) == 10 &&
              offsetof(RecordHeader, zero12) == 12);
inline constexpr size_t kRecordFlagsOffset = offsetof(RecordHeader, flags);

// One sort key (16 bytes); its fields are interpreted by the item comparison.
struct SortKey {
  int16_t fieldOffset;  //  0
  int16_t fieldWidth;   //  2
  int16_t fieldKind;    //  4
  int16_t kindArg;      //  6
  uint8_t descending;   //  8
  uint8_t blanks;       //  9
  char zero10[6];       // 10
} __attribute__((packed));
static_assert(sizeof(SortKey) == 16 && offsetof(SortKey, descending) == 8 && offsetof(SortKey, blanks) == 9);

// Table info record (record type 30, class 30), slot n of table (4,30).
struct TableInfoRecord {
  RecordHeader header;  //   0  size 160, type 30, class 30
  int32_t lastUse;      //  16  last-use time of a sort table that is not loaded; the engine writes 0
  int32_t zero20;       //  20
  int32_t sortOptions;  //  24
  int16_t zero28;       //  28
  int16_t keyCount;     //  30  0..4
  SortKey keys[4];      //  32
  char name[36];        //  96  display name, 35 characters and NUL
  char zero132[28];     // 132
} __attribute__((packed));
static_assert(sizeof(TableInfoRecord) == kTableInfoSize);
static_assert(offsetof(TableInfoRecord, lastUse) == 16 && offsetof(TableInfoRecord, sortOptions) == 24 &&
              offsetof(TableInfoRecord, keyCount) == 30 && offsetof(TableInfoRecord, keys) == 32 &&
              offsetof(TableInfoRecord, name) == 96 && offsetof(TableInfoRecord, zero132) == 132);

// ---- Rules of the format ----------------------------------------------------------

// The alignment of a block by the int16 at its offset 8 (record type of a
// record, table id of an index chunk).
constexpr int32_t EstBlockAlignment(int16_t word8) {
  return (word8 >= 1 && word8 <= 15) || (word8 >= 96 && word8 <= 127) ? kAlignLarge : kAlignSmall;
}

// The size a record of `type` must have, or 0 when any size is accepted.
constexpr int32_t EstRecordSizeFor(int16_t type) {
  switch (type) {
    case kTypeInfoBlock:
      return kEstInfoSize;
    case kTypeItem:
    case kTypeFreePlaceholder:
    case kTypeScratch32:
    case kTypeScratch33:
    case kTypeScratch34:
    case kTypeAssembly:
      return kItemSize;
    case kTypeMarkup:
      return 88;
    case kTypeMarkupSet:
      return 144;
    case kTypeTableInfo:
      return kTableInfoSize;
    default:
      return type >= 40 && type <= 55 && type != kTypeDrawing ? 64 : 0;
  }
}

constexpr bool EstIsSortTable(int16_t tableId) { return tableId >= kTableSortFirst && tableId <= kTableSortLast; }

// The record types a table may list besides its own (sort tables list the
// generated rows and assembly rows beside items; the free list lists scratch
// records).
constexpr bool EstTableMayList(int16_t tableId, int16_t tableType, int16_t recordType) {
  if (recordType == tableType || tableId == kTableDeleted) return true;
  if (EstIsSortTable(tableId))
    return recordType == kTypeAssembly || (recordType >= kTypeFreePlaceholder && recordType <= kTypeScratch34);
  if (tableId == kTableFree) return recordType >= kTypeFreePlaceholder && recordType <= kTypeScratch34;
  return false;
}
