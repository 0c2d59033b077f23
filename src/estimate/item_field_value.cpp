// Plain text of an item field's stored value.
#include "estimate/item_field_value.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "estimate/item_fields.h"
#include "platform/os/text.h"
#include "platform/os/tick.h"

namespace {

// Copies the bytes out instead of casting the pointer, because not every field is aligned for its
// type: Takeoff Quantity is a double at 104 and Equipment Prod one at 260, which cannot both fall
// on 8-byte boundaries.
template <typename T>
T Load(const EstItem& item, const ItemField& f) {
  T v;
  std::memcpy(&v, reinterpret_cast<const char*>(&item) + f.offset, sizeof v);
  return v;
}

}  // namespace

bool ItemFieldValue(const EstItem& item, int number, char* out, size_t size) {
  // With no room even for the NUL, the write below would already be out of bounds.
  if (size == 0) return false;
  out[0] = '\0';
  const ItemField* f = ItemFieldGet(number);
  if (!f) return false;
  const char* field = reinterpret_cast<const char*>(&item) + f->offset;
  switch (f->kind) {
    case kFieldText:
    case kFieldCrewMix:
      // The length is taken within the field's width, as stored text may lack a NUL.
      TextCopyN(out, size, field, TextFieldLength(field, f->width));
      return true;
    case kFieldReal: {
      char buf[32];
      // to_chars writes no NUL, so one byte is held back for it; a shortest-form double needs at
      // most 24 characters.
      std::to_chars_result r = std::to_chars(buf, buf + sizeof buf - 1, Load<double>(item, *f));
      *r.ptr = '\0';
      TextCopy(out, size, buf);
      return true;
    }
    case kFieldUnit: {
      UnitField unit = Load<UnitField>(item, *f);
      char name[kUnitNameSize];
      UnitFieldCurrentName(unit, kUnitWhichOwn, name);
      TextCopy(out, size, name);
      return true;
    }
    case kFieldDate:
      std::snprintf(out, size, "%u", TimeStampFromSlot(Load<int32_t>(item, *f)));
      return true;
    case kFieldFormula:
    case kFieldRawData:
      std::snprintf(out, size, "%d", Load<int32_t>(item, *f));
      return true;
    case kFieldWbs:
      std::snprintf(out, size, "%d", Load<int16_t>(item, *f));
      return true;
    case kFieldMinorSection:
      // Fields 0 and 47 share this kind and the same bytes; only argument 0, the code, is stored
      // in the item.
      if (f->argument != 0) return false;
      std::snprintf(out, size, "%d", Load<int32_t>(item, *f));
      return true;
    default:
      return false;
  }
}
