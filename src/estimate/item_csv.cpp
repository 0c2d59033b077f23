// Reading estimate items from CSV text.
#include "estimate/item_csv.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "estimate/item_edit.h"
#include "estimate/item_fields.h"
#include "platform/os/csv_reader.h"
#include "platform/os/mem.h"
#include "platform/os/text.h"

namespace {

// No valid cell is longer: the widest text is 69 characters (at most 3 UTF-8
// bytes each) and a number is at most 20 characters besides its commas.
constexpr size_t kCellMax = 1024;

void Fail(ItemCsvError* error, long line, const char* format, ...) __attribute__((format(printf, 3, 4)));
// Fills the error for the caller to return. A reason too long for the buffer is cut short and
// still terminated.
void Fail(ItemCsvError* error, long line, const char* format, ...) {
  error->line = line;
  va_list args;
  va_start(args, format);
  std::vsnprintf(error->reason, sizeof error->reason, format, args);
  va_end(args);
}

void Refused(ItemCsvError* error, const CsvError& csv) { Fail(error, csv.line, "%s", csv.reason); }

// The record's cell `i` copied into `cell` (NUL-terminated), its length in *len.
void CellCopy(const CsvReader* r, int i, char* cell, size_t* len) {
  std::string_view v = CsvRecordCell(r, i);
  *len = v.size() < kCellMax ? v.size() : kCellMax;
  std::memcpy(cell, v.data(), *len);
  cell[*len] = '\0';
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Removes blanks around the cell in place.
char* Trim(char* cell, size_t* len) {
  while (*len > 0 && IsBlank(cell[*len - 1])) cell[--*len] = '\0';
  while (IsBlank(*cell)) {
    ++cell;
    --*len;
  }
  return cell;
}

// Thousands commas must group: "1,250" and "12,345.5" read, "1,0,0" and
// "1,25" do not (read as 100 and 125 they would be silent mistakes). A comma
// belongs to the whole part only, before any point or exponent.
bool CommasGroup(const char* text, size_t n) {
  size_t i = 0;
  if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
  size_t digits = 0;  // in the current group
  bool grouped = false;
  for (; i < n && text[i] != '.' && text[i] != 'e' && text[i] != 'E'; ++i) {
    if (text[i] == ',') {
      if (digits == 0 || digits > 3 || (grouped && digits != 3)) return false;
      grouped = true;
      digits = 0;
    } else {
      ++digits;
    }
  }
  if (grouped && digits != 3) return false;
  for (; i < n; ++i)
    if (text[i] == ',') return false;
  return true;
}

// Every number of the item is finite: a product of finite inputs may not be.
bool ItemFinite(const EstItem& item) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(&item);
  for (const ItemField& f : kItemFields) {
    if (f.kind != kFieldReal || f.width != sizeof(double)) continue;
    double v;
    std::memcpy(&v, bytes + f.offset, sizeof v);
    if (!std::isfinite(v)) return false;
  }
  return true;
}

// Maps a column's position to its field number. ReadHeader fills it once and every later record is
// read against it.
struct Columns {
  int field[kItemFieldCount];  // field number of each column
  int count;
};

[[nodiscard]] Code ReadHeader(const CsvReader* r, Columns* cols, ItemCsvError* error, const ItemListAccess* lists) {
  char cell[kCellMax + 1];
  long line = CsvRecordLine(r);
  cols->count = 0;
  bool used[kItemFieldCount] = {};
  for (int i = 0; i < CsvRecordCells(r); ++i) {
    size_t len = 0;
    CellCopy(r, i, cell, &len);
    int column = cols->count;
    char* name = Trim(cell, &len);
    char text[kCellMax + 1];
    int field = -1;
    if (TextFromUtf8(name, len, text, sizeof text) == kTextOk) field = ItemFieldFind(text);
    if (field < 0) {
      bool printable = len <= 40;
      for (size_t i = 0; i < len && printable; ++i) printable = name[i] >= 0x20 && name[i] < 0x7F;
      if (len == 0) {
        Fail(error, line, "column %d has no field name", column + 1);
      } else if (printable) {
        Fail(error, line, "column %d: \"%s\" is not an item field name", column + 1, name);
      } else {
        Fail(error, line, "column %d: not an item field name", column + 1);
      }
      return kNotDone;
    }
    if (used[field]) {
      Fail(error, line, "%s is named twice", kItemFields[field].name);
      return kNotDone;
    }
    bool listColumn = lists && kItemFields[field].kind == kFieldWbs && ItemFieldIsEditable(field);
    if (!ItemCsvFieldUsable(field) && !listColumn) {
      Fail(error, line, "%s cannot be set from CSV", kItemFields[field].name);
      return kNotDone;
    }
    used[field] = true;
    cols->field[cols->count++] = field;
  }
  return kDone;
}

// Checks one non-empty cell for its field and applies it to the item: 0,
// kNotDone with *error set, or kOutOfMemory (a new list entry found no room).
[[nodiscard]] Code ApplyCell(EstItem* item, int field, char* cell, size_t len, long line, ItemCsvError* error,
                             const ItemListAccess* lists) {
  const ItemField& f = kItemFields[field];
  const char* label = f.name;
  char text[kCellMax + 1];
  size_t n = 0;
  switch (TextFromUtf8(cell, len, text, sizeof text, &n)) {
    case kTextOk:
      break;
    case kTextUnmapped:
      Fail(error, line, "%s: a character that has no Windows-1252 form", label);
      return kNotDone;
    default:
      Fail(error, line, "%s: malformed UTF-8", label);
      return kNotDone;
  }
  text[n] = '\0';
  const bool number = f.kind == kFieldReal || field == kFieldNoMinorSectionCode;
  // A TAB is a control character in a text, as the item database's import
  // has it (a report's text file separates its fields by TABs); around a
  // number it is a blank.
  for (size_t i = 0; i < n; ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 && !(c == '\t' && number)) {
      Fail(error, line, "%s: a control character or line end", label);
      return kNotDone;
    }
  }

  if (number) {
    size_t blank = 0;
    while (blank < n && IsBlank(text[blank])) ++blank;
    size_t end = n;
    while (end > blank && IsBlank(text[end - 1])) --end;
    if (!CommasGroup(text + blank, end - blank)) {
      Fail(error, line, "%s: commas that do not group thousands", label);
      return kNotDone;
    }
    char digits[kCellMax + 1];
    size_t d = 0;
    for (size_t i = 0; i < n; ++i) {
      if (text[i] != ',') digits[d++] = text[i];
    }
    digits[d] = '\0';
    char* number = Trim(digits, &d);
    if (d == 0) return kDone;  // blanks only: nothing set
    if (d > kItemNumberTextMax) {
      Fail(error, line, "%s: a number longer than %zu characters", label, kItemNumberTextMax);
      return kNotDone;
    }
    double value = 0.0;
    ItemNumberStatus s = ItemNumberScan(number, d, &value);
    if (s == kNumberRange || (s == kNumberOk && !std::isfinite(value))) {
      Fail(error, line, "%s: the number is out of range", label);
      return kNotDone;
    }
    if (s != kNumberOk) {
      Fail(error, line, "%s: not a number", label);
      return kNotDone;
    }
    if (field == kFieldNoMinorSectionCode) {
      if (value != std::floor(value) || value < -2147483648.0 || value > 2147483647.0) {
        Fail(error, line, "%s: not a whole number", label);
        return kNotDone;
      }
      item->minorSection = static_cast<int32_t>(value);
      return kDone;
    }
    ItemSetField(item, f.offset, value);
    if (!ItemFinite(*item)) {
      Fail(error, line, "%s: a cost it derives is out of range", label);
      return kNotDone;
    }
    return kDone;
  }

  if ((f.kind == kFieldText || f.kind == kFieldCrewMix) && n >= f.width) {
    Fail(error, line, "%s: longer than %d characters", label, f.width - 1);
    return kNotDone;
  }
  if (Code c = ItemFieldEdit(item, field, text, lists); c != kDone) {
    if (c == kOutOfMemory) return c;
    Fail(error, line, "%s: cannot be set to this value", label);
    return kNotDone;
  }
  return kDone;
}

// Zeroing gives every figure 0.0, the value the exact comparisons in ItemSetField treat as absent.
void ItemStart(EstItem* item, int32_t created) {
  std::memset(item, 0, sizeof *item);
  item->size = kItemRecordSize;
  item->recordType = kItemRecordType;
  item->recordClass = kItemRecordClass;
  item->created = created;
}

}  // namespace

bool ItemCsvFieldUsable(int number) {
  if (number == kFieldNoMinorSectionCode) return true;
  if (!ItemFieldIsEditable(number)) return false;
  // The rest are usable when an edit of them can succeed without list access:
  // this leaves out the work-breakdown lists.
  EstItem probe;
  // A throwaway item takes the trial edit, with the same null last argument that ApplyCell passes
  // later.
  ItemStart(&probe, 0);
  return ItemFieldEdit(&probe, number, "", nullptr) == kDone;
}

Code ItemCsvRead(const char* bytes, size_t n, int32_t created, long maxItems, EstItem** items, long* count,
                 ItemCsvError* error, const ItemListAccess* lists) {
  *items = nullptr;
  *count = 0;
  error->line = 0;
  error->reason[0] = '\0';
  CsvLimits limits;
  limits.maxCell = kCellMax;
  CsvReader* r = nullptr;
  if (CsvReaderOpenBytes(bytes, n, limits, &r) != kDone) return kOutOfMemory;
  CsvError csv;
  CsvResult got = CsvRecordRead(r, &csv);
  if (got != kCsvRecord) {
    if (got == kCsvBad)
      Refused(error, csv);
    else
      Fail(error, 1, "no header line naming the columns");
    CsvReaderClose(r);
    return kNotDone;
  }
  Columns cols;
  if (ReadHeader(r, &cols, error, lists) != kDone) {
    CsvReaderClose(r);
    return kNotDone;
  }

  EstItem* list = nullptr;
  long used = 0;
  long capacity = 0;
  char cell[kCellMax + 1];
  Code result = kDone;
  while (result == kDone) {
    got = CsvRecordRead(r, &csv);
    if (got == kCsvEnd) break;
    if (got == kCsvBad) {
      Refused(error, csv);
      result = kNotDone;
      break;
    }
    long line = CsvRecordLine(r);
    if (used >= maxItems) {
      Fail(error, line, "more items than the estimate has room for (%ld)", maxItems);
      result = kNotDone;
      break;
    }
    if (used == capacity) {
      long grown = capacity < 64 ? 64 : capacity * 2;
      if (grown > maxItems) grown = maxItems;
      void* p = MemRealloc(list, static_cast<size_t>(grown) * sizeof(EstItem));
      if (!p) {
        result = kOutOfMemory;
        break;
      }
      list = static_cast<EstItem*>(p);
      capacity = grown;
    }
    EstItem* item = &list[used];
    ItemStart(item, created);
    const int cells = CsvRecordCells(r);
    if (cells > cols.count) {
      Fail(error, line, "more cells than the header names (%d)", cols.count);
      result = kNotDone;
      break;
    }
    for (int column = 0; column < cells && result == kDone; ++column) {
      size_t len = 0;
      CellCopy(r, column, cell, &len);
      if (len > 0) result = ApplyCell(item, cols.field[column], cell, len, line, error, lists);
    }
    if (result != kDone) break;
    if (cells < cols.count) {
      Fail(error, line, "%d cells where the header names %d", cells, cols.count);
      result = kNotDone;
      break;
    }
    item->flags = 0;
    ++used;
  }
  CsvReaderClose(r);
  if (result != kDone) {
    MemFree(list);
    return result;
  }
  if (used == 0) {
    MemFree(list);
    list = nullptr;
  }
  *items = list;
  *count = used;
  return kDone;
}
