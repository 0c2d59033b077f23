/*
 * Turns the fixed-column price text into a sorted array in memory and answers lookups in it.
 * PriceIndexLoad gathers the whole file into one string and passes it to PriceIndexParse, which
 * checks the title, cuts out the lines and sorts the entries. PriceIndexFind then searches by
 * halves, which works only because it compares with the same EntryLess that sorted them. Nothing
 * is kept between calls; the index belongs to the caller.
 */
#include "itemdb/price_file.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/os/file.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Decimal with leading blanks, read up to the first other character, within
// `width` characters; a sign is taken as the run-time library takes it.
int32_t NumberRead(const char* p, size_t width) {
  size_t i = 0;
  while (i < width && (p[i] == ' ' || p[i] == '\t')) ++i;
  bool negative = false;
  if (i < width && (p[i] == '-' || p[i] == '+')) negative = p[i++] == '-';
  int32_t value = 0;  // at most 6 digits: no overflow
  for (; i < width && p[i] >= '0' && p[i] <= '9'; ++i) value = value * 10 + (p[i] - '0');
  return negative ? -value : value;
}

// The price takes no part in the order, so a search key can carry any value in cents.
bool EntryLess(const PriceEntry& a, const PriceEntry& b) {
  return a.code1 != b.code1 ? a.code1 < b.code1 : a.code2 < b.code2;
}

}  // namespace

Code PriceIndexParse(const char* text, size_t size, int column, PriceIndex* index) {
  index->title.clear();
  index->entries.clear();
  if (column < 0 || column >= kPriceColumnCount) column = 0;
  // The title: a line end within the first bytes, and something after it.
  size_t head = std::min(size, kPriceTitleBytes);
  const char* nl = static_cast<const char*>(std::memchr(text, '\n', head));
  size_t markLen = sizeof kPriceTitleMark - 1;
  // The length test stands before memcmp so that a text shorter than the mark is never compared
  // past its end.
  if (nl == nullptr || static_cast<size_t>(nl - text) + 1 >= size || size < markLen ||
      std::memcmp(text, kPriceTitleMark, markLen) != 0)
    return kMsgPriceFileInvalid;
  size_t titleLen = static_cast<size_t>(nl - text);
  if (titleLen > 0 && text[titleLen - 1] == '\r') --titleLen;
  try {
    index->title.assign(text, titleLen);
    // An entry needs at least kPriceLineMin characters, so this is an upper bound and push_back
    // does not reallocate.
    index->entries.reserve((size - titleLen) / kPriceLineMin + 1);
    for (size_t at = static_cast<size_t>(nl - text) + 1; at < size;) {
      const char* line = text + at;
      const char* end = static_cast<const char*>(std::memchr(line, '\n', size - at));
      // The last line may lack its '\n'; `at` then lands one past `size` and the loop ends.
      size_t len = end ? static_cast<size_t>(end - line) : size - at;
      at += len + 1;
      if (len > 0 && line[len - 1] == '\r') --len;
      if (len < kPriceLineMin) {
        // An empty line passes too, since all_of is true of an empty range.
        if (std::all_of(line, line + len, IsBlank)) continue;
        return kMsgPriceFileCorrupt;
      }
      // The furthest field ends at 114 + 6 = 120, inside the 122 characters checked above. A field
      // of "  1250" gives 1250 cents.
      index->entries.push_back(
          {NumberRead(line, 6), NumberRead(line + 6, 5), NumberRead(line + kPriceColumnStart[column], kPriceDigits)});
    }
    std::stable_sort(index->entries.begin(), index->entries.end(), EntryLess);
  } catch (const std::bad_alloc&) {
    index->entries.clear();
    return kOutOfMemory;
  }
  return kDone;
}

Code PriceIndexLoad(const char* path, int column, PriceIndex* index) {
  OsFile* f = nullptr;
  if (FileOpen(path, OF_READ, &f) != kFileOk) return kMsgPriceFileOpen;
  std::string text;
  Code c = kDone;
  try {
    char piece[65536];
    for (;;) {
      size_t got = 0;
      FileStatus st = FileRead(f, piece, sizeof piece, &got);
      // Appended before the status is looked at, so the bytes of a short last read are kept.
      text.append(piece, got);
      if (st == kFileShortRead || (st == kFileOk && got == 0)) break;
      if (st != kFileOk) {
        c = kMsgPriceFileCorrupt;
        break;
      }
    }
  } catch (const std::bad_alloc&) {
    c = kOutOfMemory;
  }
  FileClose(f);
  if (c != kDone) return c;
  return PriceIndexParse(text.data(), text.size(), column, index);
}

const PriceEntry* PriceIndexFind(const PriceIndex& index, int32_t code1, int32_t code2) {
  PriceEntry key{code1, code2, 0};
  // This is the first entry not below the key, perhaps one of another code, hence the comparison
  // that follows.
  auto it = std::lower_bound(index.entries.begin(), index.entries.end(), key, EntryLess);
  if (it == index.entries.end() || it->code1 != code1 || it->code2 != code2) return nullptr;
  return &*it;
}
