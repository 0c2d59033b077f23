// Cell text by row kind and binding type.
#include "sheet/cell_text.h"

#include <cstring>

#include "estimate/est_list.h"
#include "estimate/item.h"
#include "formula/units.h"
#include "itemdb/item_lookup.h"
#include "platform/os/format.h"
#include "platform/os/local_time.h"
#include "platform/os/text.h"
#include "sheet/number_format.h"
#include "store/est_format.h"

namespace {

constexpr int kRecord = kItemRecordSize;

// The columns a total row and a heading total show: the hours and the totals.
bool IsSumOffset(int offset) {
  switch (offset) {
    case kOffLaborHours:
    case kOffLaborTotal:
    case kOffMatTotal:
    case kOffSubTotal:
    case kOffEquipHours:
    case kOffEquipTotal:
    case kOffOtherTotal:
    case kOffGrandTotal:
      return true;
    default:
      return false;
  }
}

// The columns an assembly row shows.
bool IsAssemblyOffset(int offset) {
  return offset == offsetof(EstItem, description) || offset == kOffQuantity ||
         offset == offsetof(EstItem, takeoffUnit) || offset == kOffAssemblyIndex || IsSumOffset(offset);
}

// The record is raw bytes, so a value is copied out whatever its alignment. The bound uses the
// size of T and not the binding's field size: a double may start at kRecord - 8 at the latest.
template <typename T>
bool Load(const uint8_t* record, int offset, T* v) {
  if (offset < 0 || offset + static_cast<int>(sizeof(T)) > kRecord) return false;
  std::memcpy(v, record + offset, sizeof(T));
  return true;
}

// Leaves v->number and v->decimals alone, so a cell blanked after they were set still carries its
// value.
size_t Empty(char* out, size_t size, CellValue* v) {
  if (size > 0) out[0] = '\0';
  v->kind = kCellEmpty;
  return 0;
}

// A text of no length becomes kCellEmpty, whatever kind was asked for.
size_t Text(char* out, size_t size, const char* text, size_t n, CellValue* v, uint8_t kind = kCellText) {
  size_t len = TextCopyN(out, size, text, n);
  v->kind = len ? kind : static_cast<uint8_t>(kCellEmpty);
  return len;
}

// Copies sizeof(DbItemKey) bytes in one piece from minorSection on, so the item's fields from
// there must keep the order and widths of DbItemKey.
DbItemKey KeyOf(const uint8_t* record) {
  DbItemKey k{};
  std::memcpy(&k, record + offsetof(EstItem, minorSection), sizeof k);
  return k;
}

// With `name` set the cell shows the fact's name; otherwise it shows the code and also stores it
// as the value's number. Any lookup result but kDone gives an empty cell.
size_t Fact(int fact, const DbItemKey& key, bool name, char* out, size_t size, CellValue* v) {
  ItemFactValue f{};
  if (ItemFactLookup(fact, key, &f) != kDone) return Empty(out, size, v);
  if (name) return Text(out, size, f.name, TextFieldLength(f.name, sizeof f.name), v, kCellName);
  v->number = f.code;
  size_t len = Format(out, size, "%d", f.code);
  v->kind = kCellName;
  return len;
}

// The field formatted by its binding type.
size_t FieldText(const CellContext& ctx, const FilterBinding& b, const uint8_t* record, char* out, size_t size,
                 CellValue* v) {
  const int off = b.fieldOffset;
  const int n = b.fieldSize;
  if (off < 0 || n < 0 || off + n > kRecord) return Empty(out, size, v);
  const char* field = reinterpret_cast<const char*>(record) + off;
  switch (b.type) {
    case kBindText:
    case kBindCrewMix:
      return Text(out, size, field, TextFieldLength(field, static_cast<size_t>(n)), v);
    case kBindNumber:
    case kBindCurrency: {
      double d;
      if (!Load(record, off, &d)) return Empty(out, size, v);
      v->number = d;
      v->decimals = static_cast<uint8_t>(NumberFormatDecimals(b.format));
      size_t start = 0;
      // The dollar sign is left out for amounts within 0.00001 of zero. Otherwise the number is
      // written from out + 1 with one byte less to fill, and size > 1 keeps a byte for the
      // terminator.
      if (b.type == kBindCurrency && size > 1 && !(d > -0.00001 && d < 0.00001)) {
        out[0] = '$';
        start = 1;
      }
      size_t len = NumberCellText(d, b.format, out + start, size - start);
      // Empty also wipes a dollar sign already placed at out[0].
      if (len == 0) return Empty(out, size, v);
      v->kind = b.type == kBindCurrency ? kCellCurrency : kCellNumber;
      return start + len;
    }
    case kBindUnsigned: {
      uint32_t u;
      if (!Load(record, off, &u)) return Empty(out, size, v);
      v->number = u;
      v->kind = kCellUnsigned;
      return Format(out, size, "%u", u);
    }
    case kBindUnit: {
      UnitField unit;
      if (!Load(record, off, &unit)) return Empty(out, size, v);
      char name[kUnitNameSize];
      UnitFieldCurrentName(unit, kUnitWhichOwn, name);
      return Text(out, size, name, sizeof name, v, kCellUnit);
    }
    case kBindUnderscores:
    case kBindSeparator: {
      // Fills at most size - 1 characters: a field of 10 in a buffer of 8 gives 7. CellText has
      // already returned for size 0, so size - 1 cannot wrap.
      size_t len = static_cast<size_t>(n) < size ? static_cast<size_t>(n) : size - 1;
      std::memset(out, b.type == kBindUnderscores ? '_' : ' ', len);
      out[len] = '\0';
      v->kind = len ? kCellText : kCellEmpty;
      return len;
    }
    case kBindDate: {
      int32_t slot;
      if (!Load(record, off, &slot)) return Empty(out, size, v);
      // Read as unsigned, so a slot with its top bit set gives a large positive number and not a
      // negative one.
      v->number = static_cast<uint32_t>(slot);
      size_t len = CellDateText(static_cast<uint32_t>(slot), out, size);
      v->kind = len ? kCellDate : kCellEmpty;
      return len;
    }
    case kBindPriceCode: {
      ItemFactValue f{};
      if (ItemFactLookup(kFactPriceCode, KeyOf(record), &f) != kDone || (f.price[0] == 0 && f.price[1] == 0))
        return Empty(out, size, v);
      v->kind = kCellName;
      return Format(out, size, "%d-%d", f.price[0], f.price[1]);
    }
    case kBindFormula: {
      // An assembly member's formula field holds its member number, not a
      // formula code: it names no formula.
      int16_t kind, assembly;
      int32_t code;
      if (!Load(record, offsetof(EstItem, recordType), &kind) || kind != kTypeItem || !Load(record, off, &code) ||
          code == 0 || !Load(record, kOffAssemblyIndex, &assembly) || assembly != 0) {
        return Empty(out, size, v);
      }
      DbItemKey key{};
      key.minSec = code;
      return Fact(kFactFormulaName, key, true, out, size, v);
    }
    case kBindListEntry: {
      int16_t index;
      // Index 0 means no entry, and the names are read through the estimate handle, so without one
      // the cell is empty.
      if (!Load(record, off, &index) || index == 0 || !ctx.h) return Empty(out, size, v);
      // The format holds the list's number from 0 to 15: format 3 reads list 43.
      const int list = b.format + 40;
      if (list < 40 || list > 55) return Empty(out, size, v);
      char name[72];
      if (EstimateListEntryText(ctx.h, static_cast<int16_t>(list), index, name, sizeof name) != kDone)
        return Empty(out, size, v);
      return Text(out, size, name, sizeof name, v, kCellName);
    }
    case kBindMinorSection:
    case kBindMajorSection:
    case kBindDivision: {
      int32_t code;
      if (!Load(record, offsetof(EstItem, minorSection), &code)) return Empty(out, size, v);
      // Format 0 prints the item's own code with no lookup, so it shows even when the lookup would
      // find no such section. The other combinations go through Fact, where a non-zero format
      // picks the name.
      if (b.type == kBindMinorSection && b.format == 0) {
        v->number = code;
        v->kind = kCellName;
        return Format(out, size, "%d", code);
      }
      int fact = b.type == kBindMinorSection ? kFactMinor : b.type == kBindMajorSection ? kFactMajor : kFactDivision;
      return Fact(fact, KeyOf(record), b.format != 0, out, size, v);
    }
    case kBindMatSpec1:
    case kBindMatSpec2:
    case kBindMatSpec3:
      // Needs the three binding types and the three spec facts to be numbered in step: the third
      // type reads kFactSpec1 + 2.
      return Fact(kFactSpec1 + (b.type - kBindMatSpec1), KeyOf(record), b.format != 0, out, size, v);
    case kBindMatClass:
      return Fact(kFactClass, KeyOf(record), true, out, size, v);
    case kBindJobCost:
      return Fact(kFactJobCost, KeyOf(record), true, out, size, v);
    default:
      return Empty(out, size, v);
  }
}

}  // namespace

size_t CellDateText(uint32_t seconds, char* out, size_t size) {
  if (size > 0) out[0] = '\0';
  if (seconds == 0) return 0;
  LocalTime t{};
  if (!LocalTimeBreak(seconds, &t)) return 0;
  // Hour 0 shows as 12 with an a, 12 as 12 with a p, and 15 as 3 with a p.
  int hour = t.hour % 12;
  if (hour == 0) hour = 12;
  return Format(out, size, "%2d-%s-%4d %2d:%02d:%02d%c", t.day, LocalTimeMonthName(t.month), t.year, hour, t.minute,
                t.second, t.hour < 12 ? 'a' : 'p');
}

// The row kind decides which columns may show anything, and FieldText then formats the field by
// its binding. Columns are matched by field offset, so a total row shows a sum column whatever
// format the filter gave it. The result is the text's length; a null record or a size of 0 gives
// 0.
size_t CellText(const CellContext& ctx, const FilterBinding& b, const uint8_t* record, char* out, size_t size,
                CellValue* value) {
  // Lets the helpers fill the value without testing for null. Resetting it drops an alignment left
  // from an earlier cell.
  CellValue scratch{};
  CellValue* v = value ? value : &scratch;
  *v = CellValue{};
  if (size == 0) return 0;
  out[0] = '\0';
  if (!record) return 0;
  int16_t kind;
  std::memcpy(&kind, record + offsetof(EstItem, recordType), sizeof kind);
  const int off = b.fieldOffset;
  switch (kind) {
    case kTypeFreePlaceholder:
      return Empty(out, size, v);
    case kTypeScratch32:
    case kTypeScratch34: {
      const SortKey* k = ctx.firstKey;
      // The column of the first sort key keeps the filter's own binding, so the group's value
      // shows there in the column's format.
      if (k && off == k->fieldOffset) return FieldText(ctx, b, record, out, size, v);
      if (k && off == static_cast<int>(offsetof(EstItem, description))) {
        // The description column of a heading shows the sort key's field instead, through a
        // binding made from the key, with kindArg as the format. Sections and divisions get format
        // 1 so that their names show and not their codes.
        FilterBinding key{k->fieldOffset, k->fieldWidth, k->fieldKind, k->kindArg};
        if (key.type == kBindMinorSection || key.type == kBindMajorSection || key.type == kBindDivision) key.format = 1;
        return FieldText(ctx, key, record, out, size, v);
      }
      if (kind == kTypeScratch34 && IsSumOffset(off)) return FieldText(ctx, b, record, out, size, v);
      return Empty(out, size, v);
    }
    case kTypeScratch33:
      if (off == static_cast<int>(offsetof(EstItem, description))) {
        size_t len = Text(out, size, "Total  ", 7, v);
        v->aligned = 1;
        v->align = 0;
        return len;
      }
      if (IsSumOffset(off)) return FieldText(ctx, b, record, out, size, v);
      return Empty(out, size, v);
    case kTypeAssembly: {
      if (!IsAssemblyOffset(off)) return Empty(out, size, v);
      // An assembly row with an empty item code shows its description and nothing else.
      const bool noCode = record[offsetof(EstItem, itemCode)] == '\0';
      if (noCode && off != static_cast<int>(offsetof(EstItem, description))) return Empty(out, size, v);
      return FieldText(ctx, b, record, out, size, v);
    }
    default:
      return FieldText(ctx, b, record, out, size, v);
  }
}
