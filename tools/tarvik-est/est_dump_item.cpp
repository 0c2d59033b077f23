// The fields of an item-like record in tarvik-est dump, by field-list name.
#include <cstdio>
#include <cstring>

#include "est_commands.h"
#include "estimate/item.h"
#include "estimate/item_field_value.h"
#include "estimate/item_fields.h"
#include "store/record.h"

namespace {

// Field kinds whose values print as JSON numbers.
bool IsNumberKind(uint8_t kind) {
  return kind == kFieldReal || kind == kFieldDate || kind == kFieldFormula || kind == kFieldWbs ||
         kind == kFieldRawData || kind == kFieldMinorSection;
}

void Put(const char* text, size_t n) { fwrite_unlocked(text, 1, n, stdout); }
template <size_t N>
void Put(const char (&text)[N]) {
  Put(text, N - 1);
}

}  // namespace

Code PrintItemFields(EstFileHandle* h, int16_t table, int16_t type, int32_t index) {
  EstItem item;
  if (Code c = RecordRead(h, table, type, index, &item, sizeof item); c != kDone) return c;
  Put(", \"fields\": {");
  bool first = true;
  for (const ItemField& f : kItemFields) {
    char value[80];
    // Only what is set: empty texts, no unit and zeros are left out.
    if (!ItemFieldValue(item, f.number, value, sizeof value) || !value[0] || std::strcmp(value, "0") == 0) continue;
    if (!first) Put(", ");
    first = false;
    PrintJsonString(f.name, std::strlen(f.name));
    Put(": ");
    // inf and nan have no JSON number form.
    const char* digits = value[0] == '-' ? value + 1 : value;
    bool number = IsNumberKind(f.kind) && *digits >= '0' && *digits <= '9';
    if (number) {
      Put(value, std::strlen(value));
    } else {
      PrintJsonString(value, std::strlen(value));
    }
  }
  Put("}");
  return kDone;
}
