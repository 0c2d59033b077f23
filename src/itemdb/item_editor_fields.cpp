// The Database Item Record dialog's field texts.
#include "itemdb/item_editor_fields.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "estimate/item_edit.h"
#include "formula/units.h"
#include "platform/os/text.h"

// Turns the fields of a DbItem into control texts and back, driven by one table that gives each
// control a form, an offset into the item and a width. ItemEditorFieldText and ItemEditorFieldRead
// both find the row with FieldOf, switch on its form and reach the field as raw bytes at the
// offset. Reading back first formats the stored value again to see whether the text was touched,
// so the two functions must stay in step. Neither keeps state between calls.
#define ITEM_FIELD(control, show, member, width) \
  { control, show, static_cast<uint16_t>(offsetof(DbItem, member)), width }

// Rows may stand in any order, but a row's form must match the member's type: the bytes at the
// offset are copied as a double, a UnitField, two int32_t or characters accordingly.
const ItemEditorField kItemEditorFields[kItemEditorFieldCount] = {
    ITEM_FIELD(kItemCtlCode, kItemShowCode, itemCode, 5),
    ITEM_FIELD(kItemCtlPriceCode, kItemShowPriceCode, priceCode1, 0),
    ITEM_FIELD(kItemCtlDescrip, kItemShowText, descrip, 70),
    ITEM_FIELD(kItemCtlTakeoffUnit, kItemShowUnit, takeoffUnit, 5),
    ITEM_FIELD(kItemCtlLaborProd, kItemShowNumber, laborProd, 5),
    ITEM_FIELD(kItemCtlLaborRate, kItemShowNumber, laborRate, 2),
    ITEM_FIELD(kItemCtlMatUnit, kItemShowUnit, matUnit, 5),
    ITEM_FIELD(kItemCtlMatConv, kItemShowNumber, matConv, 5),
    ITEM_FIELD(kItemCtlMatPrice, kItemShowNumber, matPrice, 2),
    ITEM_FIELD(kItemCtlWaste, kItemShowNumber, matWaste, 2),
    ITEM_FIELD(kItemCtlSubsPrice, kItemShowNumber, subconPrice, 3),
    ITEM_FIELD(kItemCtlEquipProd, kItemShowNumber, equipProd, 5),
    ITEM_FIELD(kItemCtlEquipRate, kItemShowNumber, equipRate, 2),
    ITEM_FIELD(kItemCtlOtherPrice, kItemShowNumber, otherPrice, 3),
};
#undef ITEM_FIELD

namespace {

// A changed number differs by more than this from the stored one.
constexpr double kNumberTolerance = 0.00005;

const ItemEditorField* FieldOf(int control) {
  for (const ItemEditorField& f : kItemEditorFields)
    if (f.control == control) return &f;
  // kItemCtlUpdateDate has no row and ends here: it shows an empty text and reads nothing.
  return nullptr;
}

// The digits of `text` from *p on, as a long (at most 9 digits kept, so the
// value fits); *p is left after them.
int32_t DigitsRead(const char** p) {
  int32_t v = 0;
  int n = 0;
  // Digits past the ninth are passed over, not left behind: "1234567890" gives 123456789, and the
  // 0 is not taken for the second half of a price code.
  for (; std::isdigit(static_cast<unsigned char>(**p)); ++*p)
    if (n++ < 9) v = v * 10 + (**p - '0');
  return v;
}

// Numbers as the takeoff pane reads them: commas and blanks dropped.
double NumberRead(const char* text) {
  char kept[64];
  size_t n = 0;
  for (const char* p = text; *p && n + 1 < sizeof kept; ++p)
    if (*p != ',' && *p != ' ' && *p != '\t') kept[n++] = *p;
  kept[n] = '\0';
  return ItemNumberFromText(kept);
}

}  // namespace

size_t ItemEditorFieldText(const DbItem& item, int control, char* out, size_t size) {
  if (size == 0) return 0;
  out[0] = '\0';
  const ItemEditorField* f = FieldOf(control);
  if (!f) return 0;
  const auto* base = reinterpret_cast<const uint8_t*>(&item) + f->offset;
  switch (f->show) {
    case kItemShowText:
    case kItemShowCode:
      return TextCopyN(out, size, reinterpret_cast<const char*>(base), f->show == kItemShowCode ? 5 : f->width);
    case kItemShowPriceCode: {
      int32_t code[2];
      std::memcpy(code, base, sizeof code);
      int n =
          code[1] != 0 ? std::snprintf(out, size, "%d-%d", code[0], code[1]) : std::snprintf(out, size, "%d", code[0]);
      return n < 0 ? 0 : std::strlen(out);
    }
    case kItemShowUnit: {
      UnitField u;
      std::memcpy(&u, base, sizeof u);
      char name[kUnitNameSize];
      UnitFieldCurrentName(u, kUnitWhichOwn, name);
      return TextCopyN(out, size, name, 5);
    }
    case kItemShowNumber: {
      double v;
      std::memcpy(&v, base, sizeof v);
      // Limits the text to 15 digits before the point. A value beyond that or not finite is shown
      // as 0, but the stored one is not touched here.
      if (!std::isfinite(v) || std::fabs(v) >= 1e15) v = 0.0;
      int n = std::snprintf(out, size, "%.*f", f->width, v);
      return n < 0 ? 0 : std::strlen(out);
    }
    default:
      return 0;
  }
}

bool ItemEditorFieldRead(DbItem* item, int control, const char* text) {
  const ItemEditorField* f = FieldOf(control);
  if (!f || !text) return false;
  // A field left as it was shown keeps its stored value, also one its text
  // cannot give back (a damaged negative price code, a number beyond the
  // shown decimals).
  char shown[96];
  // A rate of 12.347 shows as "12.35"; without this comparison, leaving the field alone would
  // store 12.35.
  ItemEditorFieldText(*item, control, shown, sizeof shown);
  if (std::strcmp(shown, text) == 0) return false;
  auto* base = reinterpret_cast<uint8_t*>(item) + f->offset;
  switch (f->show) {
    case kItemShowText:
    case kItemShowCode: {
      // The field holds up to `width` characters, NUL-terminated when shorter.
      const size_t width = f->show == kItemShowCode ? sizeof item->itemCode : sizeof item->descrip;
      // Zero filled to the full size, so a shorter text also clears the rest of a longer old one.
      char now[sizeof item->descrip] = {};
      std::memcpy(now, text, std::min(std::strlen(text), static_cast<size_t>(f->width)));
      if (std::memcmp(now, base, width) == 0) return false;
      std::memcpy(base, now, width);
      return true;
    }
    case kItemShowPriceCode: {
      const char* p = text;
      while (*p == ' ' || *p == '\t') ++p;
      int32_t code[2];
      // "12-34" gives 12 and 34, "12" gives 12 and 0, "-5" gives 0 and 5. A minus sign is only a
      // separator, so neither half can become negative.
      code[0] = DigitsRead(&p);
      while (*p && !std::isdigit(static_cast<unsigned char>(*p))) ++p;
      code[1] = DigitsRead(&p);
      if (std::memcmp(code, base, sizeof code) == 0) return false;
      std::memcpy(base, code, sizeof code);
      return true;
    }
    case kItemShowUnit: {
      UnitField u;
      std::memcpy(&u, base, sizeof u);
      char name[kUnitNameSize];
      UnitFieldCurrentName(u, kUnitWhichOwn, name);
      char typed[8];
      TextCopyN(typed, sizeof typed, text, 5);
      if (std::strcmp(name, typed) == 0) return false;
      // Works on a copy: the item changes only when the typed name led to different unit bytes.
      UnitField now = u;
      (void)UnitFieldSetFromShortName(&now, typed);
      if (std::memcmp(&now, &u, sizeof u) == 0) return false;
      std::memcpy(base, &now, sizeof now);
      return true;
    }
    case kItemShowNumber: {
      double old;
      std::memcpy(&old, base, sizeof old);
      double v = NumberRead(text);
      // A stored 12.34504 and a typed 12.345 differ by 0.00004 and count as equal. A stored value
      // that is not finite is replaced whatever was typed.
      if (std::isfinite(old) && std::fabs(v - old) <= kNumberTolerance) return false;
      std::memcpy(base, &v, sizeof v);
      return true;
    }
    default:
      return false;
  }
}
