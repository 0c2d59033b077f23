// The fields of the Database Item Record dialog: which control shows which
// item field, in which form, and how a typed text is read back.
#pragma once

#include <cstddef>
#include <cstdint>

#include "itemdb/records.h"

// Controls of the dialog's fields.
inline constexpr int kItemCtlCode = 3010;
inline constexpr int kItemCtlMatUnit = 3012;
inline constexpr int kItemCtlMatConv = 3013;
inline constexpr int kItemCtlEquipProd = 3014;
inline constexpr int kItemCtlEquipRate = 3015;
inline constexpr int kItemCtlDescrip = 3017;
inline constexpr int kItemCtlLaborProd = 3018;
inline constexpr int kItemCtlLaborRate = 3019;
inline constexpr int kItemCtlWaste = 3020;
inline constexpr int kItemCtlTakeoffUnit = 3021;
inline constexpr int kItemCtlMatPrice = 3022;
inline constexpr int kItemCtlOtherPrice = 3024;
inline constexpr int kItemCtlSubsPrice = 3025;
inline constexpr int kItemCtlPriceCode = 3026;
inline constexpr int kItemCtlUpdateDate = 3027;

// How a field is shown.
enum : uint8_t {
  kItemShowText = 0,       // text of `width` characters at most
  kItemShowCode = 1,       // item code, at most 5 characters
  kItemShowPriceCode = 2,  // "n-m", "-m" left out when m is 0
  kItemShowUnit = 3,       // unit name, at most 5 characters
  kItemShowNumber = 4,     // `width` decimals
};

struct ItemEditorField {
  int control;
  uint8_t show;     // kItemShow...
  uint16_t offset;  // in DbItem
  uint8_t width;    // characters of a text, decimals of a number
};
inline constexpr int kItemEditorFieldCount = 14;
extern const ItemEditorField kItemEditorFields[kItemEditorFieldCount];

// The text control `control` shows for `item` (empty for a control not in
// the table). Returns its length.
size_t ItemEditorFieldText(const DbItem& item, int control, char* out, size_t size);

// Reads `text` typed in control `control` into `item`. A text equal to the
// one the field shows changes nothing, whatever the stored value. A number is read
// with its commas and blanks dropped and counts as changed when it differs
// from the stored value by more than 0.00005; a unit keeps its coded form
// when the typed name is that unit. True when the field changed.
bool ItemEditorFieldRead(DbItem* item, int control, const char* text);
