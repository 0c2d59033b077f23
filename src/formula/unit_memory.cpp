#include "formula/unit_memory.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "platform/os/format.h"
#include "platform/os/mem.h"
#include "platform/os/profile.h"
#include "platform/os/program_ini.h"
#include "platform/os/text.h"

namespace {

// The key list is read into this much at first and into more while it does
// not fit, so no remembered unit is ever lost to the buffer.
constexpr size_t kKeyListFirst = 1024;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The leading decimal number of `text` after blanks, or 0.
double FactorRead(const char* text) {
  while (IsBlank(*text)) ++text;
  if (*text == '+' && text[1] != '-') ++text;
  double v = 0;
  auto [end, ec] = std::from_chars(text, text + std::strlen(text), v, std::chars_format::general);
  return ec == std::errc() && std::isfinite(v) ? v : 0;
}

bool ListAppend(UnitMemoryList* list, const UnitMemoryEntry& entry) {
  if (list->count == list->capacity) {
    int capacity = list->capacity ? list->capacity * 2 : 8;
    void* grown = MemRealloc(list->entries, static_cast<size_t>(capacity) * sizeof(UnitMemoryEntry));
    if (grown == nullptr) return false;
    list->entries = static_cast<UnitMemoryEntry*>(grown);
    list->capacity = capacity;
  }
  list->entries[list->count++] = entry;
  return true;
}

UnitMemoryEntry EntryMake(double factor, const char* english, size_t englishLength, const char* metric,
                          size_t metricLength) {
  UnitMemoryEntry e{};
  e.factor = factor;
  TextCopyN(e.english, sizeof e.english, english, englishLength);
  TextCopyN(e.metric, sizeof e.metric, metric, metricLength);
  return e;
}

// The section's key names as a list, in a block the caller frees, and the
// list's length in *length; null when memory runs out.
char* KeyListRead(const char* section, size_t* length) {
  for (size_t size = kKeyListFirst;; size *= 2) {
    char* keys = static_cast<char*>(MemAlloc(size));
    if (keys == nullptr) return nullptr;
    int n = GetPrivateProfileString(section, nullptr, "", keys, size, kProgramIni);
    // A list that was cut returns size - 2; one that fits exactly does too,
    // and reading it once more costs little.
    *length = static_cast<size_t>(n);
    if (*length + 2 < size || size > kProfileMaxBytes) return keys;
    MemFree(keys);
  }
}

}  // namespace

Code UnitMemoryListRead(UnitMemoryList* list, const char* section) {
  *list = {};
  size_t length = 0;
  char* keys = KeyListRead(section, &length);
  if (keys == nullptr) return kOutOfMemory;
  // An empty key name is a name too: walk the list by its length.
  for (size_t at = 0; at < length; at += std::strlen(keys + at) + 1) {
    const char* key = keys + at;
    char value[kUnitMemoryValueMax + 1];
    GetPrivateProfileString(section, key, "", value, sizeof value, kProgramIni);
    const char* comma = std::strchr(value, ',');
    size_t nameLength = comma ? static_cast<size_t>(comma - value) : std::strlen(value);
    while (nameLength > 0 && IsBlank(value[nameLength - 1])) --nameLength;
    double factor = comma ? FactorRead(comma + 1) : 0;
    if (!ListAppend(list, EntryMake(factor, key, std::strlen(key), value, nameLength))) {
      MemFree(keys);
      UnitMemoryListFree(list);
      return kOutOfMemory;
    }
  }
  MemFree(keys);
  return kDone;
}

Code UnitMemoryRead(UnitMemory* memory) {
  *memory = {};
  if (Code c = UnitMemoryListRead(&memory->nonConvertible, kIniSectionNonConvertible); c != kDone) return c;
  if (Code c = UnitMemoryListRead(&memory->convertible, kIniSectionConvertible); c != kDone) {
    UnitMemoryFree(memory);
    return c;
  }
  return kDone;
}

void UnitMemoryListFree(UnitMemoryList* list) {
  MemFree(list->entries);
  *list = {};
}

void UnitMemoryFree(UnitMemory* memory) {
  UnitMemoryListFree(&memory->nonConvertible);
  UnitMemoryListFree(&memory->convertible);
}

const UnitMemoryEntry* UnitMemoryFind(const UnitMemoryList& list, int side, const char* name) {
  char cut[kUnitMemoryMetricSize];
  TextCopy(cut, side == 0 ? kUnitMemoryEnglishSize : kUnitMemoryMetricSize, name ? name : "");
  for (int i = 0; i < list.count; ++i) {
    const UnitMemoryEntry& e = list.entries[i];
    if (std::strcmp(side == 0 ? e.english : e.metric, cut) == 0) return &e;
  }
  return nullptr;
}

Code UnitMemoryRecord(UnitMemoryList* list, const char* section, double factor, const char* english,
                      const char* metric) {
  UnitMemoryEntry e =
      EntryMake(factor, english ? english : "", kUnitMemoryEnglishSize, metric ? metric : "", kUnitMemoryMetricSize);
  if (!ListAppend(list, e)) return kOutOfMemory;
  char number[32];
  Format(number, sizeof number, "%.12g", factor);
  char value[64];
  Format(value, sizeof value, "%s, %s", e.metric, number);
  return WritePrivateProfileString(section, e.english, value, kProgramIni) ? kDone : kNotDone;
}
