// Reading estimate items from CSV text.
#include "estimate/item_csv.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "estimate/item_edit.h"
#include "estimate/item_fields.h"
#include "platform/os/mem.h"
#include "platform/os/text.h"

namespace {

// No valid cell is longer: the widest text is 69 characters (at most 3 UTF-8
// bytes each) and a number is at most 20 characters besides its commas.
constexpr size_t kCellMax = 1024;

struct CsvReader {
  const char* p;
  const char* end;
  long line;  // line of p, from 1
};

enum CellEnd { kCellComma, kCellRecordEnd, kCellError };

bool AtLineEnd(const CsvReader& r) { return r.p < r.end && (*r.p == '\n' || *r.p == '\r'); }

void SkipLineEnd(CsvReader* r) {
  if (*r->p == '\r' && r->p + 1 < r->end && r->p[1] == '\n') ++r->p;
  ++r->p;
  ++r->line;
}

void Fail(ItemCsvError* error, long line, const char* format, ...) __attribute__((format(printf, 3, 4)));
void Fail(ItemCsvError* error, long line, const char* format, ...) {
  error->line = line;
  va_list args;
  va_start(args, format);
  std::vsnprintf(error->reason, sizeof error->reason, format, args);
  va_end(args);
}

// Reads one cell into `cell` (NUL-terminated, *len bytes, raw UTF-8) and the
// separator after it. `line` is the line the record started on, for messages.
CellEnd ReadCell(CsvReader* r, char* cell, size_t* len, long line, ItemCsvError* error) {
  size_t n = 0;
  auto put = [&](char c) {
    if (n < kCellMax) cell[n] = c;
    ++n;
  };
  if (r->p < r->end && *r->p == '"') {
    long opened = r->line;
    ++r->p;
    for (;;) {
      if (r->p == r->end) {
        Fail(error, line, "the quoted cell opened on line %ld is not closed", opened);
        return kCellError;
      }
      if (*r->p == '"') {
        if (r->p + 1 < r->end && r->p[1] == '"') {
          put('"');
          r->p += 2;
          continue;
        }
        ++r->p;
        break;
      }
      if (*r->p == '\n' || *r->p == '\r') {
        // Kept as typed; a line end is refused later as a control character.
        put(*r->p);
        SkipLineEnd(r);
        continue;
      }
      put(*r->p++);
    }
    if (r->p < r->end && *r->p != ',' && !AtLineEnd(*r)) {
      Fail(error, line, "text after the closing quote of a cell");
      return kCellError;
    }
  } else {
    while (r->p < r->end && *r->p != ',' && !AtLineEnd(*r)) {
      if (*r->p == '"') {
        Fail(error, line, "a quote inside a cell that does not start with one");
        return kCellError;
      }
      put(*r->p++);
    }
  }
  if (n > kCellMax) {
    Fail(error, line, "a cell longer than %zu bytes", kCellMax);
    return kCellError;
  }
  cell[n] = '\0';
  *len = n;
  if (r->p < r->end && *r->p == ',') {
    ++r->p;
    return kCellComma;
  }
  if (r->p < r->end) SkipLineEnd(r);
  return kCellRecordEnd;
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

struct Columns {
  int field[kItemFieldCount];  // field number of each column
  int count;
};

Code ReadHeader(CsvReader* r, Columns* cols, ItemCsvError* error, const ItemListAccess* lists) {
  char cell[kCellMax + 1];
  long line = r->line;
  cols->count = 0;
  bool used[kItemFieldCount] = {};
  for (;;) {
    size_t len = 0;
    CellEnd e = ReadCell(r, cell, &len, line, error);
    if (e == kCellError) return kNotDone;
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
    if (e == kCellRecordEnd) return kDone;
  }
}

// Checks one non-empty cell for its field and applies it to the item.
bool ApplyCell(EstItem* item, int field, char* cell, size_t len, long line, ItemCsvError* error,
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
      return false;
    default:
      Fail(error, line, "%s: malformed UTF-8", label);
      return false;
  }
  text[n] = '\0';
  for (size_t i = 0; i < n; ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 && c != '\t') {
      Fail(error, line, "%s: a control character or line end", label);
      return false;
    }
  }

  if (f.kind == kFieldReal || field == kFieldNoMinorSectionCode) {
    char digits[kCellMax + 1];
    size_t d = 0;
    for (size_t i = 0; i < n; ++i) {
      if (text[i] != ',') digits[d++] = text[i];
    }
    digits[d] = '\0';
    char* number = Trim(digits, &d);
    if (d == 0) return true;  // blanks only: nothing set
    if (d > kItemNumberTextMax) {
      Fail(error, line, "%s: a number longer than %zu characters", label, kItemNumberTextMax);
      return false;
    }
    double value = 0.0;
    ItemNumberStatus s = ItemNumberScan(number, d, &value);
    if (s == kNumberRange || (s == kNumberOk && !std::isfinite(value))) {
      Fail(error, line, "%s: the number is out of range", label);
      return false;
    }
    if (s != kNumberOk) {
      Fail(error, line, "%s: not a number", label);
      return false;
    }
    if (field == kFieldNoMinorSectionCode) {
      if (value != std::floor(value) || value < -2147483648.0 || value > 2147483647.0) {
        Fail(error, line, "%s: not a whole number", label);
        return false;
      }
      item->minorSection = static_cast<int32_t>(value);
      return true;
    }
    ItemSetField(item, f.offset, value);
    return true;
  }

  if ((f.kind == kFieldText || f.kind == kFieldCrewMix) && n >= f.width) {
    Fail(error, line, "%s: longer than %d characters", label, f.width - 1);
    return false;
  }
  if (ItemFieldEdit(item, field, text, lists) != kDone) {
    Fail(error, line, "%s: cannot be set to this value", label);
    return false;
  }
  return true;
}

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
  ItemStart(&probe, 0);
  return ItemFieldEdit(&probe, number, "", nullptr) == kDone;
}

Code ItemCsvRead(const char* bytes, size_t n, int32_t created, long maxItems, EstItem** items, long* count,
                 ItemCsvError* error, const ItemListAccess* lists) {
  *items = nullptr;
  *count = 0;
  error->line = 0;
  error->reason[0] = '\0';
  CsvReader r{bytes, bytes + n, 1};
  if (n >= 3 && std::memcmp(bytes, "\xEF\xBB\xBF", 3) == 0) r.p += 3;
  while (AtLineEnd(r)) SkipLineEnd(&r);
  if (r.p == r.end) {
    Fail(error, 1, "no header line naming the columns");
    return kNotDone;
  }
  Columns cols;
  if (ReadHeader(&r, &cols, error, lists) != kDone) return kNotDone;

  EstItem* list = nullptr;
  long used = 0;
  long capacity = 0;
  char cell[kCellMax + 1];
  while (r.p < r.end) {
    if (AtLineEnd(r)) {  // a line with nothing on it
      SkipLineEnd(&r);
      continue;
    }
    long line = r.line;
    if (used >= maxItems) {
      Fail(error, line, "more items than the estimate has room for (%ld)", maxItems);
      MemFree(list);
      return kNotDone;
    }
    if (used == capacity) {
      long grown = capacity < 64 ? 64 : capacity * 2;
      if (grown > maxItems) grown = maxItems;
      void* p = MemRealloc(list, static_cast<size_t>(grown) * sizeof(EstItem));
      if (!p) {
        MemFree(list);
        return kOutOfMemory;
      }
      list = static_cast<EstItem*>(p);
      capacity = grown;
    }
    EstItem* item = &list[used];
    ItemStart(item, created);
    int column = 0;
    for (;;) {
      size_t len = 0;
      CellEnd e = ReadCell(&r, cell, &len, line, error);
      if (e == kCellError) {
        MemFree(list);
        return kNotDone;
      }
      if (column >= cols.count) {
        Fail(error, line, "more cells than the header names (%d)", cols.count);
        MemFree(list);
        return kNotDone;
      }
      if (len > 0 && !ApplyCell(item, cols.field[column], cell, len, line, error, lists)) {
        MemFree(list);
        return kNotDone;
      }
      ++column;
      if (e == kCellRecordEnd) break;
    }
    if (column < cols.count) {
      Fail(error, line, "%d cells where the header names %d", column, cols.count);
      MemFree(list);
      return kNotDone;
    }
    item->flags = 0;
    ++used;
  }
  if (used == 0) {
    MemFree(list);
    list = nullptr;
  }
  *items = list;
  *count = used;
  return kDone;
}
