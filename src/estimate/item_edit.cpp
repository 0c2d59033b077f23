// Editing an item by field number.
#include "estimate/item_edit.h"

#include <charconv>
#include <cstring>

#include "platform/os/text.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Writes at the field's byte offset within the item, which is how one routine serves text and crew
// mix fields alike.
void EditText(EstItem* item, const ItemField& field, const char* text) {
  char* dst = reinterpret_cast<char*>(item) + field.offset;
  // Zero the full width first, or a shorter text would leave the tail of the old one in the stored
  // bytes.
  std::memset(dst, 0, field.width);
  TextCopy(dst, field.width, text);
}

[[nodiscard]] Code EditWbs(EstItem* item, const ItemField& field, const char* text, const ItemListAccess* lists) {
  if (!lists || !lists->findOrAdd) return kNotDone;
  while (IsBlank(*text)) ++text;
  int16_t index = 0;
  if (*text) {
    if (Code c = lists->findOrAdd(lists->ctx, static_cast<int16_t>(40 + field.argument), text, &index);
        CodeIsFailure(c)) {
      return c;
    }
  }
  std::memcpy(reinterpret_cast<char*>(item) + field.offset, &index, sizeof index);
  return kDone;
}

}  // namespace

bool ItemFieldIsEditable(int number) {
  const ItemField* f = ItemFieldGet(number);
  if (!f) return false;
  switch (f->kind) {
    case kFieldText:
    case kFieldCrewMix:
    case kFieldReal:
    case kFieldUnit:
      return true;
    case kFieldWbs:
      // Assembly Name has the same kind, but its list, 40 + 3 = 43, holds whole assembly records
      // instead of plain entries.
      return number != kFieldNoAssemblyName;
    default:
      return false;
  }
}

Code ItemFieldEdit(EstItem* item, int number, const char* text, const ItemListAccess* lists) {
  if (!ItemFieldIsEditable(number)) return kNotDone;
  // Indexing needs no range check here, since ItemFieldIsEditable has already refused numbers
  // outside the table.
  const ItemField& field = kItemFields[number];
  Code c = kDone;
  switch (field.kind) {
    case kFieldText:
    case kFieldCrewMix:
      EditText(item, field, text);
      break;
    case kFieldReal:
      ItemSetField(item, field.offset, ItemNumberFromText(text));
      break;
    case kFieldUnit:
      c = ItemFieldEditUnit(item, field, text);
      break;
    case kFieldWbs:
      c = EditWbs(item, field, text, lists);
      break;
  }
  // Only a completed edit marks the item; the OR keeps its other flags.
  if (c == kDone) item->flags = static_cast<int16_t>(item->flags | kItemChanged);
  return c;
}

ItemNumberStatus ItemNumberScan(const char* text, size_t n, double* value) {
  const char* p = text;
  const char* end = text + n;
  while (p < end && IsBlank(*p)) ++p;
  // from_chars takes a minus sign but no plus sign.
  bool plus = p < end && *p == '+';
  if (plus) ++p;
  // Without this test "+-5" would read as -5, because from_chars accepts the minus left after the
  // plus.
  if (plus && p < end && *p == '-') return kNumberNone;
  double v = 0.0;
  std::from_chars_result r = std::from_chars(p, end, v, std::chars_format::general);
  if (r.ec == std::errc::invalid_argument) return kNumberNone;
  if (r.ec == std::errc::result_out_of_range) return kNumberRange;
  *value = v;
  const char* q = r.ptr;
  while (q < end && IsBlank(*q)) ++q;
  return q == end ? kNumberOk : kNumberTrailing;
}

double ItemNumberFromText(const char* text) {
  char digits[kItemNumberTextMax + 1];
  size_t n = 0;
  for (const char* p = text; *p && n < kItemNumberTextMax; ++p) {
    // Commas do not count towards the limit: "1,234.5" becomes the six characters "1234.5".
    if (*p != ',') digits[n++] = *p;
  }
  double value = 0.0;
  ItemNumberStatus s = ItemNumberScan(digits, n, &value);
  // Trailing text is tolerated, so "12 ft" gives 12.
  return s == kNumberOk || s == kNumberTrailing ? value : 0.0;
}

// A unit field from a typed unit name.
Code ItemFieldEditUnit(EstItem* item, const ItemField& field, const char* text) {
  if (field.width != sizeof(UnitField) || field.offset + sizeof(UnitField) > sizeof(EstItem)) return kNotDone;
  // A name starting with byte 1 or 2 cannot be stored: it would read as a coded unit.
  if (text != nullptr && (text[0] == '\x01' || text[0] == '\x02')) return kNotDone;
  auto* bytes = reinterpret_cast<unsigned char*>(item) + field.offset;
  UnitField unit;
  std::memcpy(&unit, bytes, sizeof unit);
  // A table unit takes its own system (a unit of both systems follows the
  // program's); any other name is kept as a custom unit.
  UnitFieldSetFromName(&unit, kUnitHowOwn, text);
  std::memcpy(bytes, &unit, sizeof unit);
  if (field.offset == kOffMatUnit) ItemSetField(item, kOffMatUnit, 0.0);
  return kDone;
}
