// tarvik-est dump FILE: the file as JSON, read-only. The header, the
// directory, every table with its flags and count and every record as far as
// the store knows it (header fields; table info records in full; the
// assembly index of item-like records and their fields by name), the table names and the texts of the
// estimate information block. Records are printed as they are read, so the
// memory used does not grow with the file. A record or table that cannot be
// read is told in place and the dump goes on; running out of memory ends the
// dump with exit code 1 and the message, as the JSON would be incomplete.
#include <cstdio>
#include <cstring>

#include "est_commands.h"
#include "platform/os/text.h"
#include "store/est_file.h"
#include "store/record.h"
#include "store/table.h"

namespace {

Code g_outOfMemory = kDone;  // kOutOfMemory once any read ran out of memory

// Notes a read's code; gives true when the read succeeded.
bool Read(Code c) {
  if (c == kOutOfMemory) g_outOfMemory = c;
  return c == kDone;
}

// The count is used as given, so a caller that takes it from a raw record has to bound it first.
void PrintSortKeys(const SortKey* keys, int count) {
  std::printf("[");
  for (int k = 0; k < count; ++k) {
    SortKey key;
    // Copying the key into a local lets its fields be read without relying on the alignment of the
    // source.
    std::memcpy(&key, &keys[k], sizeof key);
    std::printf("%s{\"offset\": %d, \"width\": %d, \"kind\": %d, \"arg\": %d, \"descending\": %d, \"blanks\": %d}",
                k ? ", " : "", key.fieldOffset, key.fieldWidth, key.fieldKind, key.kindArg, key.descending, key.blanks);
  }
  std::printf("]");
}

// Writes `text` then the decimal form of `v`: the lines of every record
// without the formatter.
void PutInt(const char* text, long long v) {
  char buf[64];
  size_t n = std::strlen(text);
  std::memcpy(buf, text, n);
  char digits[24];
  size_t d = 0;
  unsigned long long u = v < 0 ? 0ULL - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
  do {
    digits[d++] = static_cast<char>('0' + u % 10);
    u /= 10;
  } while (u);
  if (v < 0) buf[n++] = '-';
  while (d) buf[n++] = digits[--d];
  fwrite_unlocked(buf, 1, n, stdout);
}

void PrintRecord(EstFileHandle* h, int16_t table, int16_t type, int32_t index, bool first) {
  int32_t offset = 0;
  (void)Read(TableOffsetGet(h, table, type, index, &offset));  // a damaged table prints as empty records
  PutInt(first ? "\n      {\"index\": " : ",\n      {\"index\": ", index);
  PutInt(", \"offset\": ", offset);
  if (offset == 0) {
    std::printf(", \"empty\": true}");
    return;
  }
  RecordHeader rh;
  if (Code c = RecordReadPart(h, table, type, index, &rh, 0, sizeof rh); !Read(c)) {
    std::printf(", \"error\": %u}", static_cast<unsigned>(c));
    return;
  }
  PutInt(", \"size\": ", rh.size);
  PutInt(", \"type\": ", rh.recordType);
  PutInt(", \"class\": ", rh.recordClass);
  if (rh.recordType == kTypeTableInfo && rh.size == kTableInfoSize) {
    TableInfoRecord info;
    if (Read(RecordRead(h, table, type, index, &info, sizeof info))) {
      std::printf(", \"lastUse\": %d, \"options\": %d, \"keys\": ", info.lastUse, info.sortOptions);
      int16_t keyCount = info.keyCount < 0 ? 0 : info.keyCount > 4 ? 4 : info.keyCount;
      PrintSortKeys(info.keys, keyCount);
      std::printf(", \"name\": ");
      PrintJsonString(info.name, sizeof info.name - 1);
    }
  } else if (rh.size == kItemSize) {
    int16_t assembly = 0;
    if (Read(RecordReadPart(h, table, type, index, &assembly, kItemAssemblyIndexOffset, sizeof assembly)))
      PutInt(", \"assembly\": ", assembly);
    (void)Read(PrintItemFields(h, table, type, index));
  }
  fputc_unlocked('}', stdout);
}

void PrintTable(EstFileHandle* h, const TableAddress& t, bool first) {
  uint16_t flags = 0;
  (void)Read(TableFlagsGet(h, t.table, t.type, &flags));  // flags 0 when they cannot be read
  int32_t count = TableCount(h, t.table, t.type);
  std::printf("%s\n    {\"table\": %d, \"type\": %d, \"flags\": %u, \"count\": %d", first ? "" : ",", t.table, t.type,
              flags, count);
  if (EstIsSortTable(t.table)) {
    TableSort sort{};
    if (Read(TableSortGet(h, t.table, t.type, &sort))) {
      std::printf(", \"sort\": {\"options\": %d, \"keys\": ", sort.options);
      PrintSortKeys(sort.keys, sort.keyCount);
      std::printf("}");
    }
  }
  std::printf(", \"records\": [");
  // Loading the table can fail on a damaged file: say so and go on.
  int32_t probe = 0;
  Code c = count > 0 ? TableOffsetGet(h, t.table, t.type, 0, &probe) : kDone;
  if (!Read(c)) {
    std::printf("], \"error\": %u}", static_cast<unsigned>(c));
    return;
  }
  for (int32_t i = 0; i < count; ++i) PrintRecord(h, t.table, t.type, i, i == 0);
  std::printf("%s]}", count ? "\n    " : "");
}

// Texts of the information block: runs of printable characters that start
// after a NUL (or at the first byte after the header) and end with one.
void PrintInfoTexts(const uint8_t* info) {
  bool first = true;
  size_t i = kRecordHeaderSize;
  while (i < static_cast<size_t>(kEstInfoSize)) {
    size_t start = i;
    while (i < static_cast<size_t>(kEstInfoSize) && (info[i] >= 0x20 && info[i] != 0x7F)) ++i;
    // The scan stopped either at the end of the block or at an unprintable byte; only a NUL makes
    // the run a text.
    bool ended = i < static_cast<size_t>(kEstInfoSize) && info[i] == 0;
    bool fresh = start == kRecordHeaderSize || info[start - 1] == 0;
    // Runs of a single character are dropped. For the bytes 01 41 42 00 the run 41 42 ends in NUL
    // but follows 01, so it is not fresh and is skipped; after 00 it would print as AB.
    if (ended && fresh && i - start >= 2) {
      std::printf("%s{\"offset\": %zu, \"text\": ", first ? "" : ", ", start);
      PrintJsonString(reinterpret_cast<const char*>(info + start), i - start);
      std::printf("}");
      first = false;
    }
    // Steps over the byte that ended the run; without this an unprintable byte would give an empty
    // run forever.
    ++i;
  }
}

}  // namespace

void PrintJsonString(const char* text, size_t n) {
  // Each byte's UTF-8 form, made once; a string is escaped into a piece of
  // memory and written with one call.
  struct Utf8Table {
    char bytes[256][4];
    uint8_t len[256];
    Utf8Table() {
      for (int c = 0; c < 256; ++c) {
        char in = static_cast<char>(c);
        char out[8];
        size_t got = TextToUtf8(&in, 1, out, sizeof out);
        len[c] = static_cast<uint8_t>(got < sizeof bytes[c] ? got : 0);
        std::memcpy(bytes[c], out, len[c]);
      }
    }
  };
  static const Utf8Table table;
  char piece[1024];
  size_t used = 0;
  piece[used++] = '"';
  for (size_t i = 0; i < n && text[i]; ++i) {
    if (used > sizeof piece - 8) {
      fwrite_unlocked(piece, 1, used, stdout);
      used = 0;
    }
    auto c = static_cast<unsigned char>(text[i]);
    if (c == '"' || c == '\\') {
      piece[used++] = '\\';
      piece[used++] = static_cast<char>(c);
    } else if (c < 0x20) {
      static const char kHex[] = "0123456789abcdef";
      std::memcpy(piece + used, "\\u00", 4);
      piece[used + 4] = kHex[c >> 4];
      piece[used + 5] = kHex[c & 15];
      used += 6;
    } else {
      std::memcpy(piece + used, table.bytes[c], table.len[c]);
      used += table.len[c];
    }
  }
  piece[used++] = '"';
  fwrite_unlocked(piece, 1, used, stdout);
}

int CommandDump(int argc, char** argv) {
  if (argc != 1) return Usage();
  g_outOfMemory = kDone;
  EstFileHandle* h = nullptr;
  Code c = EstFileOpen(argv[0], 0, OF_READ, &h);
  static char outBuffer[1 << 16];
  std::setvbuf(stdout, outBuffer, _IOFBF, sizeof outBuffer);
  if (c != kDone && c != kEstOldFile) {
    PrintFailure(c, argv[0]);
    return 1;
  }
  const FileHeader* hd = EstFileHeader(h);
  std::printf("{\n  \"file\": ");
  PrintJsonString(argv[0], std::strlen(argv[0]));
  std::printf(",\n  \"length\": %lld,\n", static_cast<long long>(EstFileLength(h)));
  std::printf(
      "  \"header\": {\"version\": %d, \"old\": %s, \"headerSize\": %d, \"created\": %u, \"stamp2\": %u, "
      "\"infoOffset\": %d, \"infoSize\": %d, \"dirCapacity\": %d},\n",
      hd->version, (EstFileState(h) & kEstStateOld) ? "true" : "false", hd->headerSize,
      static_cast<unsigned>(hd->created), static_cast<unsigned>(hd->stamp2), hd->infoOffset, hd->infoSize,
      hd->dirCapacity);
  std::printf("  \"directory\": [");
  bool first = true;
  for (int i = 0; i < hd->dirCapacity; ++i) {
    DirEntry e;
    std::memcpy(&e, &hd->dir[i], sizeof e);
    if (e.tableId == 0 && e.chunkOffset == 0) continue;
    std::printf(
        "%s\n    {\"entry\": %d, \"table\": %d, \"type\": %d, \"flags\": %u, \"used\": %d, \"chunk\": %d, "
        "\"chunkSize\": %d}",
        first ? "" : ",", i, e.tableId, e.recordType, e.flags, e.used, e.chunkOffset, e.chunkSize);
    first = false;
  }
  std::printf("%s],\n  \"tables\": [", first ? "" : "\n  ");
  TableAddress tables[kEstDirCapacity];
  int n = TablesList(h, -1, tables, kEstDirCapacity);
  for (int i = 0; i < n; ++i) PrintTable(h, tables[i], i == 0);
  std::printf("%s],\n  \"names\": [", n ? "\n  " : "");
  first = true;
  if (TableExists(h, kTableInfo, kTypeTableInfo)) {
    for (int info = 0; info < kTableInfoSlots; ++info) {
      char name[40];
      if (!Read(TableNameGet(h, info, name, sizeof name)) || !name[0]) continue;
      std::printf("%s{\"info\": %d, \"name\": ", first ? "" : ", ", info);
      PrintJsonString(name, sizeof name);
      std::printf("}");
      first = false;
    }
  }
  std::printf("],\n  \"information\": {\"texts\": [");
  const uint8_t* info = nullptr;
  if (Read(EstimateInfoLoad(h, &info))) PrintInfoTexts(info);
  std::printf("]}\n}\n");
  (void)EstFileClose(h, false);  // read only: nothing to lose
  if (g_outOfMemory != kDone) {
    std::fflush(stdout);
    PrintFailure(g_outOfMemory, argv[0]);
    return 1;
  }
  return 0;
}
