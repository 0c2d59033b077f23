// The item field list, checked against the item layout.
#include "estimate/item_fields.h"

#include "estimate/item.h"
#include "platform/os/text.h"

// clang-format off
constexpr ItemField kItemFields[kItemFieldCount] = {
    // No. name                          offset width kind                argument
    {0,  "CSI Minor Section Code",       16,  4,  kFieldMinorSection, 0},
    {1,  "Item Description",             26,  70, kFieldText,         0},
    {2,  "Takeoff Quantity",             104, 8,  kFieldReal,         kFormatTotal},
    {3,  "Takeoff Unit",                 112, 6,  kFieldUnit,         0},
    {4,  "Labor Mix",                    124, 12, kFieldCrewMix,      1},
    {5,  "Labor Prod",                   136, 8,  kFieldReal,         kFormatProductivity},
    {6,  "Labor Unit Price",             144, 8,  kFieldReal,         kFormatUnitPrice},
    {7,  "Labor Hours",                  152, 8,  kFieldReal,         kFormatHours},
    {8,  "Labor Rate",                   160, 8,  kFieldReal,         kFormatPrice},
    {9,  "Labor Total",                  168, 8,  kFieldReal,         kFormatTotal},
    {10, "Materials Unit Price",         176, 8,  kFieldReal,         kFormatUnitPrice},
    {11, "Materials Waste",              184, 8,  kFieldReal,         kFormatTotal},
    {12, "Materials Units",              192, 6,  kFieldUnit,         0},
    {13, "Materials Conv",               200, 8,  kFieldReal,         kFormatUnitPrice},
    {14, "Materials Qty",                208, 8,  kFieldReal,         kFormatPrice},
    {15, "Materials Price",              216, 8,  kFieldReal,         kFormatPrice},
    {16, "Materials Total",              224, 8,  kFieldReal,         kFormatTotal},
    {17, "Materials Supplier",           350, 2,  kFieldWbs,          5},
    {18, "Subcontractor Unit Price",     232, 8,  kFieldReal,         kFormatPrice},
    {19, "Subcontractor Total",          240, 8,  kFieldReal,         kFormatTotal},
    {20, "Subcontractor Name",           352, 2,  kFieldWbs,          6},
    {21, "Equipment Mix",                248, 12, kFieldCrewMix,      2},
    {22, "Equipment Prod",               260, 8,  kFieldReal,         kFormatProductivity},
    {23, "Equipment Unit Price",         268, 8,  kFieldReal,         kFormatUnitPrice},
    {24, "Equipment Hours",              276, 8,  kFieldReal,         kFormatHours},
    {25, "Equipment Rate",               284, 8,  kFieldReal,         kFormatPrice},
    {26, "Equipment Total",              292, 8,  kFieldReal,         kFormatTotal},
    {27, "Other Unit Price",             300, 8,  kFieldReal,         kFormatPrice},
    {28, "Other Total",                  316, 8,  kFieldReal,         kFormatTotal},
    {29, "Total Unit Price",             324, 8,  kFieldReal,         kFormatPrice},
    {30, "Grand Total",                  332, 8,  kFieldReal,         kFormatTotal},
    {31, "(separator)",                  27,  69, kFieldSeparator,    0},
    {32, "Takeoff Formula",              120, 4,  kFieldFormula,      0},
    {33, "Location",                     356, 2,  kFieldWbs,          8},
    {34, "WBS 2",                        358, 2,  kFieldWbs,          9},
    {35, "WBS 3",                        360, 2,  kFieldWbs,          10},
    {36, "WBS 4",                        362, 2,  kFieldWbs,          11},
    {37, "WBS 5",                        364, 2,  kFieldWbs,          12},
    {38, "WBS 6",                        366, 2,  kFieldWbs,          13},
    {39, "WBS 7",                        368, 2,  kFieldWbs,          14},
    {40, "(underscores)",                28,  68, kFieldUnderscores,  0},
    {41, "Assembly Name",                346, 2,  kFieldWbs,          3},
    {42, "Creation Date",                96,  4,  kFieldDate,         0},
    {43, "Modification Date",            100, 4,  kFieldDate,         0},
    {44, "Database Item Code",           20,  6,  kFieldText,         0},
    {45, "Digitizer Drawing Name",       354, 2,  kFieldWbs,          7},
    {46, "Digitizer Raw Data",           372, 4,  kFieldRawData,      0},
    {47, "CSI Minor Section Name",       16,  4,  kFieldMinorSection, 1},
    {48, "CSI Major Section Name",       16,  4,  kFieldMajorSection, 1},
    {49, "CSI Division Name",            16,  4,  kFieldDivision,     1},
    {50, "CSI Division Code",            16,  4,  kFieldDivision,     0},
    {51, "CSI Major Section Code",       16,  4,  kFieldMajorSection, 0},
    {52, "Materials Class",              16,  10, kFieldMatClass,     1},
    {53, "Materials Spec 1",             16,  10, kFieldMatSpec1,     1},
    {54, "Materials Spec 2",             16,  10, kFieldMatSpec2,     1},
    {55, "Materials Spec 3",             16,  10, kFieldMatSpec3,     1},
    {56, "Price Update Code",            16,  10, kFieldPriceCode,    1},
    {57, "Job Cost Phase",               16,  10, kFieldJobCost,      1},
};
// clang-format on

namespace {

// The table must agree with the item layout: every row in number order, every
// real field on a double of the item, every work-breakdown field on the code of
// its list, and nothing beyond the 400 bytes.
constexpr bool FieldTableValid() {
  // Evaluated by the compiler through the static_assert below, so a row that breaks a rule stops
  // the build. A row left out is caught too: the array size is fixed, so the tail would be
  // zero-filled, and its number 0 would not equal n.
  for (int n = 0; n < kItemFieldCount; ++n) {
    const ItemField& f = kItemFields[n];
    // The number test is what lets ItemFieldGet and ItemFieldEdit use a field number directly as
    // an index. The sum is done in int, so two 16-bit values cannot wrap around and slip under the
    // limit.
    if (f.number != n || f.offset + f.width > kItemRecordSize) return false;
    // ItemFieldValue loads a whole double whatever width the row states, so any other width would
    // misdescribe the bytes in use.
    if (f.kind == kFieldReal && f.width != 8) return false;
    // The argument fixes both the list table and the slot in wbs, and the two must agree. Location
    // has argument 8: its list is 48 and its slot lies 16 bytes into wbs, at 340 + 16 = 356. A
    // wrong pair would store an index of one list where another list's index belongs.
    if (f.kind == kFieldWbs && (f.width != 2 || f.offset != offsetof(EstItem, wbs) + 2 * f.argument)) return false;
  }
  // Overlap is not tested, since rows may share bytes: the code fields 0 (bytes 16 to 19) and 44
  // (20 to 25) together cover the 10 bytes that rows 52 to 57 use.
  return true;
}
static_assert(FieldTableValid());
// Code elsewhere names these bytes by constant, not by row. ItemFieldEditUnit compares a field's
// offset with kOffMatUnit to decide whether to re-derive the material, so a row 12 at another
// offset would silently skip that step.
static_assert(kItemFields[2].offset == kOffQuantity && kItemFields[12].offset == kOffMatUnit);
static_assert(kItemFields[30].offset == kOffGrandTotal && kItemFields[41].offset == kOffAssemblyIndex);

}  // namespace

// The pointer refers to the constant table itself, so it stays valid for the whole run and the
// caller must not free it. Callers test for null before using it, as ItemFieldIsEditable and
// ItemFieldValue do.
const ItemField* ItemFieldGet(int number) {
  // Both ends are tested because the number is signed: 57 is the last one accepted, while 58 and
  // -1 give null. A failed ItemFieldFind can therefore be passed straight in.
  return number >= 0 && number < kItemFieldCount ? &kItemFields[number] : nullptr;
}

// A linear search in row order, so "labor mix" gives 4. Display-only rows take part as well:
// "(separator)" gives 31.
int ItemFieldFind(const char* name) {
  if (!name) return -1;
  for (const ItemField& f : kItemFields) {
    if (TextCompareNoCase(f.name, name) == 0) return f.number;
  }
  // Callers must test for a negative result, not for zero, because 0 is a real field, the CSI
  // Minor Section Code.
  return -1;
}
