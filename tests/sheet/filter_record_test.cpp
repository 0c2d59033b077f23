// The built-in filters byte for byte: the tables typed in as data here, laid
// out as a built-in record is, against the compiled resources; then loading,
// checking and preparing records.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/os/mem.h"
#include "platform/os/message_ids.h"
#include "platform/os/resource.h"
#include "sheet/filter.h"
#include "sheet/filter_cfg.h"

namespace {

// One field of an estimate item as the catalogue describes it. The row's index is the field number
// used by the filter tables below, so a row inserted in the middle would shift their fields. The
// plain ints are narrowed to 16 bits when the record is laid out.
struct CatalogueRow {
  const char* label;
  int width, flags, offset, size, type, format;
};
// One column of a filter. Width and flags are its own and may differ from the catalogue's, while
// offset and size come from the field. Type and format do too unless set here: "Mat Price" of
// filter 17 names field 15 but replaces type 2 with 9.
struct ColumnRow {
  const char* label;
  int field;  // catalogue entry, -1 none
  int width, flags;
  int type, format;  // -1: the field's own
};
// One built-in filter. The pointer to its columns carries no length, so columnCount must agree
// with the table's rows. Unused keys are zero, and zero is also a valid field, so keyCount alone
// says how many count: filter 7 has one key, on field 0.
struct FilterRow {
  int number;
  const char* name;
  int fixed, kind, view;
  const ColumnRow* columns;
  int columnCount;
  int keys[4];  // catalogue entries; -2 an all-zero key
  int keyCount;
};

// The field catalogue: label, width, flags, offset, size, type, format.
const CatalogueRow kCatalogueRows[] = {
    {"CSI Minor Section Code", 41, 0x0000, 16, 4, 38, 0},
    {"Item Description", 160, 0x5001, 26, 70, 1, 0},
    {"Takeoff Quantity", 60, 0x4000, 104, 8, 2, 5},
    {"Takeoff Unit", 32, 0x5003, 112, 6, 4, 0},
    {"Labor Mix", 60, 0x5001, 124, 12, 33, 1},
    {"Labor Prod", 60, 0x4000, 136, 8, 2, 0},
    {"Labor Unit Price", 60, 0x4000, 144, 8, 2, 1},
    {"Labor Hours", 60, 0x4000, 152, 8, 2, 3},
    {"Labor Rate", 60, 0x4000, 160, 8, 2, 2},
    {"Labor Total", 60, 0x4000, 168, 8, 2, 5},
    {"Materials Unit Price", 60, 0x4000, 176, 8, 2, 1},
    {"Materials Waste", 40, 0x4000, 184, 8, 2, 5},
    {"Materials Units", 32, 0x5003, 192, 6, 4, 0},
    {"Materials Conv", 60, 0x4000, 200, 8, 2, 1},
    {"Materials Qty", 60, 0x4000, 208, 8, 2, 2},
    {"Materials Price", 60, 0x4000, 216, 8, 2, 2},
    {"Materials Total", 60, 0x4000, 224, 8, 2, 5},
    {"Materials Supplier", 100, 0x5001, 350, 2, 36, 5},
    {"Subcontractor Unit Price", 60, 0x4000, 232, 8, 2, 2},
    {"Subcontractor Total", 60, 0x4000, 240, 8, 2, 5},
    {"Subcontractor Name", 100, 0x5001, 352, 2, 36, 6},
    {"Equipment Mix", 60, 0x5001, 248, 12, 33, 2},
    {"Equipment Prod", 60, 0x4000, 260, 8, 2, 0},
    {"Equipment Unit Price", 60, 0x4000, 268, 8, 2, 1},
    {"Equipment Hours", 60, 0x4000, 276, 8, 2, 3},
    {"Equipment Rate", 60, 0x4000, 284, 8, 2, 2},
    {"Equipment Total", 60, 0x4000, 292, 8, 2, 5},
    {"Other Unit Price", 66, 0x4000, 300, 8, 2, 2},
    {"Other Total", 66, 0x4000, 316, 8, 2, 5},
    {"Total Unit Price", 66, 0x4000, 324, 8, 2, 2},
    {"Grand Total", 72, 0x4000, 332, 8, 2, 5},
    {"(separator)", 20, 0x1001, 27, 69, 7, 0},
    {"Takeoff Formula", 100, 0x1001, 120, 4, 32, 0},
    {"Location", 100, 0x1001, 356, 2, 36, 8},
    {"WBS 2", 100, 0x1001, 358, 2, 36, 9},
    {"WBS 3", 100, 0x1001, 360, 2, 36, 10},
    {"WBS 4", 100, 0x1001, 362, 2, 36, 11},
    {"WBS 5", 100, 0x1001, 364, 2, 36, 12},
    {"WBS 6", 100, 0x1001, 366, 2, 36, 13},
    {"WBS 7", 100, 0x1001, 368, 2, 36, 14},
    {"(underscores)", 20, 0x1001, 28, 68, 6, 0},
    {"Assembly Name", 100, 0x1001, 346, 2, 36, 3},
    {"Creation Date", 60, 0x1001, 96, 4, 11, 0},
    {"Modification Date", 60, 0x1001, 100, 4, 11, 0},
    {"Database Item Code", 40, 0x0000, 20, 6, 1, 0},
    {"Digitizer Drawing Name", 100, 0x1001, 354, 2, 36, 7},
    {"Digitizer Raw Data", 40, 0x0000, 372, 4, 37, 0},
    {"CSI Minor Section Name", 100, 0x1001, 16, 4, 38, 1},
    {"CSI Major Section Name", 100, 0x1001, 16, 4, 39, 1},
    {"CSI Division Name", 100, 0x1001, 16, 4, 40, 1},
    {"CSI Division Code", 41, 0x0000, 16, 4, 40, 0},
    {"CSI Major Section Code", 41, 0x0000, 16, 4, 39, 0},
    {"Materials Class", 100, 0x1001, 16, 10, 44, 1},
    {"Materials Spec 1", 100, 0x1001, 16, 10, 41, 1},
    {"Materials Spec 2", 100, 0x1001, 16, 10, 42, 1},
    {"Materials Spec 3", 100, 0x1001, 16, 10, 43, 1},
    {"Price Update Code", 60, 0x1001, 16, 10, 13, 1},
    {"Job Cost Phase", 60, 0x1001, 16, 10, 45, 1},
};
// Columns: label, catalogue field (-1 none), width, flags, type and format (-1 the field's own).
const ColumnRow kColumns1[] = {
    {"Minor\nSect.", 0, 41, 0x0000, -1, -1},
    {"Item\nDescription", 1, 160, 0x5001, -1, -1},
    {"Takeoff\nQuan", 2, 60, 0x4000, -1, 3},
    {"\nUnit", 3, 32, 0x5003, -1, -1},
    {"Labor\nMix", 4, 60, 0x5001, -1, -1},
    {"Labor\nProd", 5, 60, 0x4000, -1, -1},
    {"Labor\nPrice", 6, 60, 0x4000, -1, -1},
    {"Labor\nHours", 7, 60, 0x4000, -1, -1},
    {"Labor\nRate", 8, 60, 0x4000, -1, -1},
    {"Labor\nTotal", 9, 60, 0x4000, -1, -1},
    {"Mat\nUnit Price", 10, 60, 0x4000, -1, -1},
    {"Mat\nWaste", 11, 40, 0x4000, -1, -1},
    {"Mat\nUnit", 12, 32, 0x5003, -1, -1},
    {"Mat\nConv", 13, 60, 0x4000, -1, -1},
    {"Mat\nQuan", 14, 60, 0x4000, -1, -1},
    {"Mat\nPrice", 15, 60, 0x4000, -1, -1},
    {"Mat\nTotal", 16, 60, 0x4000, -1, -1},
    {"Mat\nSupplier", 17, 100, 0x5001, -1, -1},
    {"Subs\nUnit Price", 18, 60, 0x4000, -1, -1},
    {"Subs\nTotal", 19, 60, 0x4000, -1, -1},
    {"Subs\nName", 20, 100, 0x5001, -1, -1},
    {"Equip\nMix", 21, 60, 0x5001, -1, -1},
    {"Equip\nProd", 22, 60, 0x4000, -1, -1},
    {"Equip\nUnit Price", 23, 60, 0x4000, -1, -1},
    {"Equip\nHours", 24, 60, 0x4000, -1, -1},
    {"Equip\nRate", 25, 60, 0x4000, -1, -1},
    {"Equip\nTotal", 26, 60, 0x4000, -1, -1},
    {"Other\nUnit Price", 27, 66, 0x4000, -1, -1},
    {"Other\nTotal", 28, 66, 0x4000, -1, -1},
    {"Total\nUnit Price", 29, 66, 0x4000, -1, -1},
    {"Item Total", 30, 72, 0x4000, -1, -1},
    {" ", 31, 20, 0x1001, -1, -1},
    {"Formula", 32, 100, 0x1001, -1, -1},
    {"Location", 33, 100, 0x1001, -1, -1},
    {"", 34, 100, 0x1001, -1, -1},
    {"", 35, 100, 0x1001, -1, -1},
    {"", 36, 100, 0x1001, -1, -1},
    {"", 37, 100, 0x1001, -1, -1},
    {"", 38, 100, 0x1001, -1, -1},
    {"", 39, 100, 0x1001, -1, -1},
};
// The labor set: the four leading fields 0 to 3 that filters 1 to 7 share, then fields 4 to 9.
const ColumnRow kColumns2[] = {
    {"CSI", 0, 41, 0x0000, -1, -1},        {"Item Description", 1, 160, 0x5001, -1, -1},
    {"Quantity", 2, 60, 0x4000, -1, -1},   {"Unit", 3, 32, 0x5003, -1, -1},
    {"Mix", 4, 60, 0x5001, -1, -1},        {"Prod", 5, 60, 0x4000, -1, -1},
    {"Unit Price", 6, 60, 0x4000, -1, -1}, {"Hours", 7, 60, 0x4000, -1, -1},
    {"Rate", 8, 60, 0x4000, -1, -1},       {"Total", 9, 60, 0x4000, -1, -1},
};
// The same four leading columns, then the material fields 10 to 17.
const ColumnRow kColumns3[] = {
    {"CSI", 0, 41, 0x0000, -1, -1},         {"Item Description", 1, 160, 0x5001, -1, -1},
    {"Quantity", 2, 60, 0x4000, -1, -1},    {"Unit", 3, 32, 0x5003, -1, -1},
    {"Unit Price", 10, 60, 0x4000, -1, -1}, {"Waste", 11, 40, 0x4000, -1, -1},
    {"Units", 12, 32, 0x5003, -1, -1},      {"Conv", 13, 60, 0x4000, -1, -1},
    {"Order Qty", 14, 60, 0x4000, -1, -1},  {"Price", 15, 60, 0x4000, -1, -1},
    {"Total", 16, 60, 0x4000, -1, -1},      {"Supplier", 17, 100, 0x5001, -1, -1},
};
// The four leading columns, then the subcontractor fields 18 to 20.
const ColumnRow kColumns4[] = {
    {"CSI", 0, 41, 0x0000, -1, -1},
    {"Item Description", 1, 160, 0x5001, -1, -1},
    {"Quantity", 2, 60, 0x4000, -1, -1},
    {"Unit", 3, 32, 0x5003, -1, -1},
    {"Unit Price", 18, 60, 0x4000, -1, -1},
    {"Total", 19, 60, 0x4000, -1, -1},
    {"Subcontractor", 20, 100, 0x5001, -1, -1},
};
// The four leading columns, then the equipment fields 21 to 26, under the same headings as the
// labor set.
const ColumnRow kColumns5[] = {
    {"CSI", 0, 41, 0x0000, -1, -1},         {"Item Description", 1, 160, 0x5001, -1, -1},
    {"Quantity", 2, 60, 0x4000, -1, -1},    {"Unit", 3, 32, 0x5003, -1, -1},
    {"Mix", 21, 60, 0x5001, -1, -1},        {"Prod", 22, 60, 0x4000, -1, -1},
    {"Unit Price", 23, 60, 0x4000, -1, -1}, {"Hours", 24, 60, 0x4000, -1, -1},
    {"Rate", 25, 60, 0x4000, -1, -1},       {"Total", 26, 60, 0x4000, -1, -1},
};
// Fields 0 to 39 in catalogue order, as in kColumns1 but under shorter headings of one line. The
// quantity again replaces the catalogue's format 5 with 3.
const ColumnRow kColumns6[] = {
    {"CSI", 0, 41, 0x0000, -1, -1},          {"Item Description", 1, 160, 0x5001, -1, -1},
    {"Quan", 2, 60, 0x4000, -1, 3},          {"Unit", 3, 32, 0x5003, -1, -1},
    {"Lab Mix", 4, 60, 0x5001, -1, -1},      {"Lab Prod", 5, 60, 0x4000, -1, -1},
    {"Lab Unit$", 6, 60, 0x4000, -1, -1},    {"Lab Hours", 7, 60, 0x4000, -1, -1},
    {"Lab Rate", 8, 60, 0x4000, -1, -1},     {"Lab Total", 9, 60, 0x4000, -1, -1},
    {"Mat Unit$", 10, 60, 0x4000, -1, -1},   {"Waste", 11, 40, 0x4000, -1, -1},
    {"Units", 12, 32, 0x5003, -1, -1},       {"Mat Conv", 13, 60, 0x4000, -1, -1},
    {"Mat Qty", 14, 60, 0x4000, -1, -1},     {"Mat Price", 15, 60, 0x4000, -1, -1},
    {"Mat Total", 16, 60, 0x4000, -1, -1},   {"Mat Supplier", 17, 100, 0x5001, -1, -1},
    {"Subs Unit$", 18, 60, 0x4000, -1, -1},  {"Subs Total", 19, 60, 0x4000, -1, -1},
    {"Subs Name", 20, 100, 0x5001, -1, -1},  {"Eq Mix", 21, 60, 0x5001, -1, -1},
    {"Eq Prod", 22, 60, 0x4000, -1, -1},     {"Eq Unit$", 23, 60, 0x4000, -1, -1},
    {"Eq Hours", 24, 60, 0x4000, -1, -1},    {"Eq Rate", 25, 60, 0x4000, -1, -1},
    {"Eq Total", 26, 60, 0x4000, -1, -1},    {"Other Unit$", 27, 66, 0x4000, -1, -1},
    {"Other Total", 28, 66, 0x4000, -1, -1}, {"Tot Unit$", 29, 66, 0x4000, -1, -1},
    {"Grand Tot", 30, 72, 0x4000, -1, -1},   {" ", 31, 20, 0x1001, -1, -1},
    {"Formula", 32, 100, 0x1001, -1, -1},    {"Location", 33, 100, 0x1001, -1, -1},
    {"", 34, 100, 0x1001, -1, -1},           {"", 35, 100, 0x1001, -1, -1},
    {"", 36, 100, 0x1001, -1, -1},           {"", 37, 100, 0x1001, -1, -1},
    {"", 38, 100, 0x1001, -1, -1},           {"", 39, 100, 0x1001, -1, -1},
};
// Quantity and unit, then the unit price of each cost kind and the grand total. The quantity keeps
// the catalogue's format here, unlike in kColumns1 and kColumns6.
const ColumnRow kColumns7[] = {
    {"CSI", 0, 41, 0x0000, -1, -1},          {"Item Description", 1, 160, 0x5001, -1, -1},
    {"Quan", 2, 60, 0x4000, -1, -1},         {"Unit", 3, 32, 0x5003, -1, -1},
    {"Lab Unit$", 6, 60, 0x4000, -1, -1},    {"Mat Unit$", 10, 60, 0x4000, -1, -1},
    {"Subs Unit$", 18, 60, 0x4000, -1, -1},  {"Eq Unit$", 23, 60, 0x4000, -1, -1},
    {"Other Unit$", 27, 66, 0x4000, -1, -1}, {"Tot Unit$", 29, 66, 0x4000, -1, -1},
    {"Grand Tot", 30, 72, 0x4000, -1, -1},
};
// One row a major section: its code and name are fields 51 and 48, followed by the totals. The
// number columns have flags 0 in place of the catalogue's 0x4000, and the name is 183 wide, not
// 100, which is why width and flags are typed for each column.
const ColumnRow kColumns8[] = {
    {"CSI", 51, 41, 0x0000, -1, -1},   {"Major Section", 48, 183, 0x1001, -1, -1},
    {"Labor", 9, 60, 0x0000, -1, -1},  {"Materials", 16, 60, 0x0000, -1, -1},
    {"Subs", 19, 60, 0x0000, -1, -1},  {"Equipment", 26, 60, 0x0000, -1, -1},
    {"Other", 28, 60, 0x0000, -1, -1}, {"Total", 30, 66, 0x0000, -1, -1},
};
// Built like kColumns8, with the division's code and name, fields 50 and 49, in front.
const ColumnRow kColumns9[] = {
    {"CSI", 50, 41, 0x0000, -1, -1},       {"Division", 49, 183, 0x1001, -1, -1}, {"Labor", 9, 60, 0x0000, -1, -1},
    {"Materials", 16, 60, 0x0000, -1, -1}, {"Subs", 19, 60, 0x0000, -1, -1},      {"Equipment", 26, 60, 0x0000, -1, -1},
    {"Other", 28, 60, 0x0000, -1, -1},     {"Total", 30, 66, 0x0000, -1, -1},
};
// Mat Price and Total are bound to entry 40, (underscores), and not to the price fields 15 and 16.
// That is the difference from kColumns18, which has the same headings, widths and flags.
const ColumnRow kColumns16[] = {
    {"Description", 1, 208, 0x1001, -1, -1}, {"Order Qty", 14, 64, 0x0000, -1, -1},
    {"Order Unit", 12, 64, 0x1001, -1, -1},  {"Mat Price", 40, 64, 0x0000, -1, -1},
    {"Total", 40, 64, 0x0000, -1, -1},
};
// The last two columns replace type 2 with 9, the currency kind, and repeat the formats 2 and 5
// that their fields have anyway. Matching such a binding against the catalogue must still find
// fields 15 and 16.
const ColumnRow kColumns17[] = {
    {"Description", 1, 208, 0x1001, -1, -1}, {"Takeoff Qty", 2, 64, 0x0000, -1, -1},
    {"Takeoff Unit", 3, 64, 0x1001, -1, -1}, {"Conversion", 13, 64, 0x0000, -1, -1},
    {"Waste", 11, 64, 0x0000, -1, -1},       {"Order Qty", 14, 64, 0x0000, -1, -1},
    {"Order Unit", 12, 64, 0x1001, -1, -1},  {"Mat Price", 15, 64, 0x0000, 9, 2},
    {"Total", 16, 64, 0x0000, 9, 5},
};
const ColumnRow kColumns18[] = {
    {"Description", 1, 208, 0x1001, -1, -1}, {"Order Qty", 14, 64, 0x0000, -1, -1},
    {"Order Unit", 12, 64, 0x1001, -1, -1},  {"Mat Price", 15, 64, 0x0000, 9, 2},
    {"Total", 16, 64, 0x0000, 9, 5},
};
// The cost columns take type 9 as in kColumns17; the quantity stays a plain number. The estimate
// tool's test sees this in its output, where the quantity is " 1,000" and the total "$ 10,000".
const ColumnRow kColumns19[] = {
    {"CSI", 0, 48, 0x0000, -1, -1},         {"Description", 1, 160, 0x1001, -1, -1},
    {"Takeoff Qty", 2, 64, 0x0000, -1, -1}, {"Unit", 3, 48, 0x1001, -1, -1},
    {"Labor Total", 9, 64, 0x0000, 9, 5},   {"Mat Total", 16, 64, 0x0000, 9, 5},
    {"Subs Total", 19, 64, 0x0000, 9, 5},   {"Equip Total", 26, 64, 0x1001, 9, 5},
    {"Other Total", 28, 64, 0x0000, 9, 5},  {"Total Unit", 29, 64, 0x0000, 9, 2},
    {"Grand Total", 30, 80, 0x0000, 9, 5},
};
// The same rows as kColumns6, typed out again because filter 10097 is a resource of its own and is
// compared on its own. A change to one table does not carry over to the other.
const ColumnRow kColumns10097[] = {
    {"CSI", 0, 41, 0x0000, -1, -1},          {"Item Description", 1, 160, 0x5001, -1, -1},
    {"Quan", 2, 60, 0x4000, -1, 3},          {"Unit", 3, 32, 0x5003, -1, -1},
    {"Lab Mix", 4, 60, 0x5001, -1, -1},      {"Lab Prod", 5, 60, 0x4000, -1, -1},
    {"Lab Unit$", 6, 60, 0x4000, -1, -1},    {"Lab Hours", 7, 60, 0x4000, -1, -1},
    {"Lab Rate", 8, 60, 0x4000, -1, -1},     {"Lab Total", 9, 60, 0x4000, -1, -1},
    {"Mat Unit$", 10, 60, 0x4000, -1, -1},   {"Waste", 11, 40, 0x4000, -1, -1},
    {"Units", 12, 32, 0x5003, -1, -1},       {"Mat Conv", 13, 60, 0x4000, -1, -1},
    {"Mat Qty", 14, 60, 0x4000, -1, -1},     {"Mat Price", 15, 60, 0x4000, -1, -1},
    {"Mat Total", 16, 60, 0x4000, -1, -1},   {"Mat Supplier", 17, 100, 0x5001, -1, -1},
    {"Subs Unit$", 18, 60, 0x4000, -1, -1},  {"Subs Total", 19, 60, 0x4000, -1, -1},
    {"Subs Name", 20, 100, 0x5001, -1, -1},  {"Eq Mix", 21, 60, 0x5001, -1, -1},
    {"Eq Prod", 22, 60, 0x4000, -1, -1},     {"Eq Unit$", 23, 60, 0x4000, -1, -1},
    {"Eq Hours", 24, 60, 0x4000, -1, -1},    {"Eq Rate", 25, 60, 0x4000, -1, -1},
    {"Eq Total", 26, 60, 0x4000, -1, -1},    {"Other Unit$", 27, 66, 0x4000, -1, -1},
    {"Other Total", 28, 66, 0x4000, -1, -1}, {"Tot Unit$", 29, 66, 0x4000, -1, -1},
    {"Grand Tot", 30, 72, 0x4000, -1, -1},   {" ", 31, 20, 0x1001, -1, -1},
    {"Formula", 32, 100, 0x1001, -1, -1},    {"Location", 33, 100, 0x1001, -1, -1},
    {"", 34, 100, 0x1001, -1, -1},           {"", 35, 100, 0x1001, -1, -1},
    {"", 36, 100, 0x1001, -1, -1},           {"", 37, 100, 0x1001, -1, -1},
    {"", 38, 100, 0x1001, -1, -1},           {"", 39, 100, 0x1001, -1, -1},
};
// These columns name no catalogue field, so their bindings are laid out as eight zero bytes and
// the -1 for type and format is never looked at.
const ColumnRow kColumns10098[] = {
    {"Percent", -1, 80, 0x4000, -1, -1},
    {"Dollar Amount", -1, 120, 0x4000, -1, -1},
    {"Category", -1, 200, 0x1001, -1, -1},
    {"Hours", -1, 80, 0x0000, -1, -1},
};
// Filters: number, name, non-scrolling, kind, view flags, columns, sort keys (catalogue fields, -2 an all-zero key).
const FilterRow kFilters[] = {
    {1, "All Item Details", 4, 16, 0x0000, kColumns1, 40, {0, 44}, 2},
    {2, "Labor Items Only", 4, 16, 0x0100, kColumns2, 10, {0, 44}, 2},
    {3, "Material Items Only", 4, 16, 0x0200, kColumns3, 12, {0, 44}, 2},
    {4, "Subcontractor Items Only", 4, 16, 0x0800, kColumns4, 7, {0, 44}, 2},
    {5, "Equipment Items Only", 4, 16, 0x0400, kColumns5, 10, {0, 44}, 2},
    {6, "Item Takeoff View", 4, 16, 0x0010, kColumns6, 40, {}, 0},
    {7, "Unit Prices", 4, 16, 0x0000, kColumns7, 11, {0}, 1},
    {8, "Totals by Major Section", 0, 0, 0x0021, kColumns8, 8, {51}, 1},
    {9, "Totals by Division", 0, 0, 0x0021, kColumns9, 8, {50, -2}, 2},
    {16, "Bill of Materials by Location", 0, 16, 0x000A, kColumns16, 5, {33, 52, 1}, 3},
    {17, "Materials Details by Location", 0, 16, 0x000A, kColumns17, 9, {33, 52, 1}, 3},
    {18, "Materials Quote Sheets by Location", 0, 16, 0x000A, kColumns18, 5, {33, 52, 1}, 3},
    {19, "Totals by Location", 0, 16, 0x000E, kColumns19, 11, {33, 1}, 2},
    {10097, "Item Takeoff View", 4, 16, 0x0010, kColumns10097, 40, {}, 0},
    {10098, "Totals", 0, 0, 0x0000, kColumns10098, 4, {}, 0},
};

// Names the catalogue labels that are stored filled up with blanks: Location and the "WBS " ones
// with a single character after the blank, such as "WBS 2". Filter headings are not padded, so
// only the catalogue test asks.
bool Padded(const std::string& label) {
  return label == "Location" || (label.size() == 5 && label.compare(0, 4, "WBS ") == 0);
}

template <typename T>
void Put(std::vector<uint8_t>* v, const T& x) {
  // Copies the value's bytes in the machine's own order, so the comparison with the resources
  // relies on a machine with the same byte order as theirs. T must be a plain value without
  // padding.
  const auto* b = reinterpret_cast<const uint8_t*>(&x);
  v->insert(v->end(), b, b + sizeof x);
}
// The cast fixes the width at two bytes; passing the int straight to Put would write four and
// shift what follows. The largest values used, such as flags 0x5003 or number 10099, fit a signed
// 16 bit value.
void Put16(std::vector<uint8_t>* v, int x) { Put(v, static_cast<int16_t>(x)); }
void Put32(std::vector<uint8_t>* v, int x) { Put(v, static_cast<int32_t>(x)); }

// The areas of a record that follow its header, collected apart. Their sizes have to be known
// before the header can be written, as it holds the offset and the size of each.
struct Built {
  std::vector<uint8_t> columns, labels, bindings, keys;
};

// Appends the eight bytes that tie a column to a field: offset, size, type and format. Field 15
// with type 9 and format 2 gives 216, 8, 9, 2; with -1 for both it would give 216, 8, 2, 2.
void Binding(std::vector<uint8_t>* v, int field, int type, int format) {
  // A negative field, -1 here, writes the eight zeros and returns before it could be used as an
  // index.
  if (field < 0) {
    for (int i = 0; i < 4; ++i) Put16(v, 0);
    return;
  }
  const CatalogueRow& c = kCatalogueRows[field];
  Put16(v, c.offset);
  Put16(v, c.size);
  Put16(v, type >= 0 ? type : c.type);
  Put16(v, format >= 0 ? format : c.format);
}

// header | columns (n + 1) | labels (name first) | bindings (n + 1) | keys (k + 1)
std::vector<uint8_t> Expected(int number, const char* name, int fixed, int kind, int view, const Built& b, int n,
                              int k) {
  std::vector<uint8_t> r;
  r.insert(r.end(), {'f', 'l', 't', 'r'});
  // The areas follow one another without gaps, so each offset is the one before plus that area's
  // size. For filter 2 the eleven column entries take 88 bytes and the labels 89, which puts the
  // labels at 200, the bindings at 289, the keys at 377 and the end at 425.
  const int columnsAt = 112, labelsAt = columnsAt + static_cast<int>(b.columns.size());
  const int bindingsAt = labelsAt + static_cast<int>(b.labels.size());
  const int keysAt = bindingsAt + static_cast<int>(b.bindings.size());
  const int size = keysAt + static_cast<int>(b.keys.size());
  Put32(&r, size);
  // Zeroed first and filled with at most 35 characters, so the name always ends in a NUL and the
  // bytes after it compare as zeros.
  char nm[36] = {};
  std::strncpy(nm, name, 35);
  r.insert(r.end(), nm, nm + 36);
  // The version, at byte 44 after the magic, the size and the 36 byte name. The order of these
  // calls is the layout: one left out or of the wrong width moves the fields after it.
  Put16(&r, 256);
  Put16(&r, kind);
  // The number is stored twice, at bytes 48 and 50.
  Put16(&r, number);
  Put16(&r, number);
  r.push_back(0);
  r.push_back(1);  // a built-in resource
  Put16(&r, 0);
  // Bytes 56 and 58 hold the non-scrolling count and the column count, the places the damaged
  // records below are patched at.
  Put16(&r, fixed);
  Put16(&r, n);
  Put32(&r, columnsAt);
  // The size covers the spare entry at the end of the array, but the count n does not: ten columns
  // have size 88 and count 10.
  Put16(&r, static_cast<int>(b.columns.size()));
  Put16(&r, static_cast<int>(b.labels.size()));
  Put32(&r, labelsAt);
  // The binding count repeats the column count; FilterRecordCheck refuses a record where the two
  // differ.
  Put16(&r, n);
  Put16(&r, static_cast<int>(b.bindings.size()));
  Put32(&r, bindingsAt);
  Put16(&r, k);
  Put16(&r, static_cast<int>(b.keys.size()));
  Put32(&r, keysAt);
  Put32(&r, view);
  // Five zero words fill bytes 92 to 111.
  for (int i = 0; i < 5; ++i) Put32(&r, 0);
  // The offsets above were worked out from a header of 112 bytes, so this catches a field added or
  // dropped in the calls before.
  EXPECT_EQ(r.size(), 112u);
  r.insert(r.end(), b.columns.begin(), b.columns.end());
  r.insert(r.end(), b.labels.begin(), b.labels.end());
  r.insert(r.end(), b.bindings.begin(), b.bindings.end());
  r.insert(r.end(), b.keys.begin(), b.keys.end());
  return r;
}

// Appends one eight byte column entry and its label. The caller has put the filter's name into
// labels already, so offsets start after it: in filter 2 the name takes 17 bytes, "CSI" is at 17
// and "Item Description" at 21.
void Column(Built* b, const std::string& label, int width, int flags) {
  Put16(&b->columns, width);
  Put16(&b->columns, 0);
  Put16(&b->columns, flags);
  // Taken before the label is added, while the size is still the place where the label will start.
  Put16(&b->columns, static_cast<int>(b->labels.size()));
  b->labels.insert(b->labels.end(), label.begin(), label.end());
  b->labels.push_back(0);
}

// Copies the resource's bytes so they can be compared or damaged. A missing resource gives an
// empty vector, which fails the comparison without reading through a null pointer.
std::vector<uint8_t> Resource(int number) {
  const ResourceEntry* r = ResourceFind("FILTER", MAKEINTRESOURCE(number));
  if (!r) return {};
  return std::vector<uint8_t>(r->data, r->data + r->size);
}

TEST(BuiltinFilters, TheCatalogueIsItsTableByteForByte) {
  Built b;
  const char* name = "EstItem Fields for Filters";
  // The name goes first in the label area, with its NUL, and is also written into the header by
  // Expected.
  b.labels.assign(name, name + std::strlen(name) + 1);
  const int n = static_cast<int>(sizeof kCatalogueRows / sizeof kCatalogueRows[0]);
  ASSERT_EQ(n, 58);
  for (int i = 0; i < n; ++i) {
    std::string label = kCatalogueRows[i].label;
    // These labels are stored as 35 characters with blanks at the end, so their column entries are
    // followed by larger steps in the label offsets.
    if (Padded(label)) label.resize(35, ' ');
    Column(&b, label, kCatalogueRows[i].width, kCatalogueRows[i].flags);
    Binding(&b.bindings, i, -1, -1);
  }
  // Each array ends in one spare zero entry, 8 bytes for columns and bindings and 16 for sort
  // keys. The catalogue has no sort keys, yet the spare one is still there, so its key area is 16
  // bytes long with a count of 0.
  b.columns.resize(b.columns.size() + 8);
  b.bindings.resize(b.bindings.size() + 8);
  b.keys.resize(16);
  EXPECT_EQ(Resource(10099), Expected(10099, name, 0, 16, 0, b, n, 0));
}

TEST(BuiltinFilters, EveryFilterIsItsTablesByteForByte) {
  for (const FilterRow& f : kFilters) {
    Built b;
    b.labels.assign(f.name, f.name + std::strlen(f.name) + 1);
    for (int i = 0; i < f.columnCount; ++i) {
      const ColumnRow& c = f.columns[i];
      Column(&b, c.label, c.width, c.flags);
      Binding(&b.bindings, c.field, c.type, c.format);
    }
    for (int i = 0; i < f.keyCount; ++i) {
      std::vector<uint8_t> key;
      // A sort key is the field's binding followed by eight zero bytes, 16 in all. The key -2
      // becomes zeros throughout but still counts, as in filter 9, which has two keys and names a
      // field in the first.
      Binding(&key, f.keys[i] < 0 ? -1 : f.keys[i], -1, -1);
      key.resize(16);
      b.keys.insert(b.keys.end(), key.begin(), key.end());
    }
    // The spare entries are added after the real ones, and before Expected takes the sizes; added
    // later they would be missing from the offsets.
    b.columns.resize(b.columns.size() + 8);
    b.bindings.resize(b.bindings.size() + 8);
    b.keys.resize(b.keys.size() + 16);
    // The whole vector is compared, so a wrong size or leftover bytes at the end fail as well as a
    // wrong field.
    EXPECT_EQ(Resource(f.number), Expected(f.number, f.name, f.fixed, f.kind, f.view, b, f.columnCount, f.keyCount))
        << "filter " << f.number;
  }
}

TEST(BuiltinFilters, NoOtherFilterResourceExists) {
  int found = 0;
  for (int n = 1; n <= 10099; ++n)
    if (ResourceFind("FILTER", MAKEINTRESOURCE(n))) ++found;
  // The fifteen filters of the table and the catalogue, 10099, make 16. A resource added without a
  // row in kFilters shows up here, as the other tests look up just the numbers they know.
  EXPECT_EQ(found, static_cast<int>(sizeof kFilters / sizeof kFilters[0]) + 1);
}

// ---- Loading
// ---------------------------------------------------------------------------------------------------------

class FilterLoading : public testing::Test {
 protected:
  void SetUp() override {
    // Closed before counting, and again before the count in TearDown, so that memory held for an
    // open cfg file is on neither side of the comparison.
    FilterCfgClose();
    blocks_ = MemLiveBlocks();
  }
  void TearDown() override {
    FilterCfgClose();
    EXPECT_EQ(MemLiveBlocks(), blocks_) << "blocks leaked";
  }
  long blocks_ = 0;
};

TEST_F(FilterLoading, BuiltinsDefaultAndMissingNumbers) {
  Filter* f = nullptr;
  ASSERT_EQ(FilterLoad(1, &f), kDone);
  EXPECT_STREQ(f->header->name, "All Item Details");
  EXPECT_EQ(f->header->origin, kFilterBuiltin);
  EXPECT_EQ(f->header->columnCount, 40);
  EXPECT_STREQ(FilterLabel(f, 0), "Minor\nSect.");
  EXPECT_STREQ(FilterLabel(f, 3), "\nUnit");
  // The second key of filter 1 is field 44, Database Item Code, at offset 20.
  EXPECT_EQ(f->sortKeys[1].fieldOffset, 20);
  f->columns[2].widthSpec = 99;  // the grid writes widths into its own copy
  FilterRelease(f);
  ASSERT_EQ(FilterLoad(1, &f), kDone);
  EXPECT_EQ(f->columns[2].widthSpec, 60) << "the resource itself is never written";
  FilterRelease(f);

  // Zero asks for the default filter and is no error, unlike the numbers in the loop below, which
  // get the same filter along with a message.
  ASSERT_EQ(FilterLoad(0, &f), kDone);
  EXPECT_STREQ(f->header->name, "System Default");
  EXPECT_EQ(f->header->origin, kFilterDefault);
  EXPECT_EQ(f->header->number, 0);
  EXPECT_EQ(f->header->viewFlags, 0x0010);
  FilterRelease(f);

  // A slot number with nothing saved, one in the gap between the built-ins 9 and 16, the last
  // slot, a number between the slots and the resources, and a negative one.
  for (int missing : {25, 12, 99, 10000, -3}) {
    EXPECT_EQ(FilterLoad(missing, &f), kMsgFilterNotFound) << missing;
    // A failed lookup still hands over a filter that the caller owns and must release; without the
    // release the block count in TearDown fails.
    ASSERT_NE(f, nullptr);
    EXPECT_STREQ(f->header->name, "System Default") << "never without a filter";
    FilterRelease(f);
  }
  // 10098 is loaded by its number although the list of filters leaves it out.
  ASSERT_EQ(FilterLoad(10098, &f), kDone);
  EXPECT_EQ(f->header->number, 10098);
  EXPECT_STREQ(FilterLabel(f, 1), "Dollar Amount");
  FilterRelease(f);
}

TEST_F(FilterLoading, OutOfMemoryLeavesNothing) {
  for (long n = 0; n < 4; ++n) {
    // Each pass lets the failure come one allocation later, until the load needs no more than it
    // gets and succeeds. That way each allocation on the way is made to fail once, up to four.
    MemFailAfter(n);
    Filter* f = nullptr;
    Code c = FilterLoad(2, &f);
    MemFailOff();
    if (c == kDone) {
      FilterRelease(f);
      break;
    }
    EXPECT_EQ(c, kOutOfMemory);
    // Out of memory is the case where no filter is handed out, not even the default, so there is
    // nothing to release.
    EXPECT_EQ(f, nullptr);
  }
}

// One way to damage a good record: the bytes written over it, the offset they go to, and the code
// the check must answer with.
struct CorruptCase {
  const char* story;
  size_t at;
  std::vector<uint8_t> bytes;
  Code expected;
};

TEST_F(FilterLoading, EveryBoundOfARecordIsChecked) {
  // Filter 2 has ten columns, two sort keys and 425 bytes, and the cases are chosen around that:
  // eleven fixed columns is one too many, and columns at 0x01F0, which is 496, lie past the end.
  const std::vector<uint8_t> good = Resource(2);
  // The undamaged record must pass first, or the refusals below would prove nothing about the
  // damage.
  ASSERT_EQ(FilterRecordCheck(good.data(), good.size()), kDone);
  const CorruptCase cases[] = {
      {"bad magic", 0, {'F'}, kMsgFilterLoadFailed},
      {"version", 44, {0, 2}, kMsgFilterCfgVersion},
      {"size past the bytes", 4, {0xFF, 0x7F}, kMsgFilterLoadFailed},
      {"size below the header", 4, {10, 0}, kMsgFilterLoadFailed},
      {"65 columns", 58, {65, 0}, kMsgFilterLoadFailed},
      {"negative columns", 58, {0xFF, 0xFF}, kMsgFilterLoadFailed},
      {"bindings differ", 72, {9, 0}, kMsgFilterLoadFailed},
      {"five sort keys", 80, {5, 0}, kMsgFilterLoadFailed},
      {"more fixed than columns", 56, {11, 0}, kMsgFilterLoadFailed},
      {"columns outside", 60, {0xF0, 0x01}, kMsgFilterLoadFailed},
      {"negative label offset", 68, {0xFF, 0xFF, 0xFF, 0xFF}, kMsgFilterLoadFailed},
      {"binding array too small", 74, {8, 0}, kMsgFilterLoadFailed},
      {"sort keys outside", 84, {0xA0, 0x01}, kMsgFilterLoadFailed},
      {"a label offset past the area", 112 + 6, {0xFF, 0x00}, kMsgFilterLoadFailed},
  };
  for (const CorruptCase& c : cases) {
    // Starts again from the good record, so each refusal comes from a single change.
    std::vector<uint8_t> bad = good;
    std::memcpy(bad.data() + c.at, c.bytes.data(), c.bytes.size());
    EXPECT_EQ(FilterRecordCheck(bad.data(), bad.size()), c.expected) << c.story;
  }
  // The label area without its last NUL: the last label runs out of it.
  std::vector<uint8_t> open = good;
  FilterHeader h;
  std::memcpy(&h, open.data(), sizeof h);
  // Overwrites the NUL of the last heading, "Total". The label offset itself is still valid, so
  // the check has to look for the end of the text as well.
  open[static_cast<size_t>(h.labelsOffset + h.labelsSize - 1)] = 'x';
  EXPECT_EQ(FilterRecordCheck(open.data(), open.size()), kMsgFilterLoadFailed);
  // One byte less than the header, so the length must be tested before any header field is read.
  EXPECT_EQ(FilterRecordCheck(good.data(), 111), kMsgFilterLoadFailed);
}

TEST_F(FilterLoading, PreparingForEditingGivesTheFixedForm) {
  Filter* f = nullptr;
  // Filter 17 suits this because it has bindings that differ from the catalogue and three sort
  // keys, which must come through the copy unchanged.
  ASSERT_EQ(FilterLoad(17, &f), kDone);
  Filter* e = nullptr;
  ASSERT_EQ(FilterPrepareEdit(f, &e), kDone);
  // The fixed form has room for the largest filter: 112 for the header, 64 columns of 8 up to 624,
  // 64 headings of 36 up to 2928, 64 bindings of 8 up to 3440, and four sort keys of 16 up to
  // 3504. Columns can then be added without moving an area.
  EXPECT_EQ(e->header->size, 3504);
  EXPECT_EQ(e->header->origin, kFilterFromCfg);
  EXPECT_EQ(e->header->columnsOffset, 112);
  EXPECT_EQ(e->header->labelsOffset, 624);
  EXPECT_EQ(e->header->bindingsOffset, 2928);
  EXPECT_EQ(e->header->sortKeysOffset, 3440);
  EXPECT_EQ(e->header->labelsSize, 2304);
  EXPECT_EQ(e->header->columnCount, 9);
  EXPECT_EQ(e->header->viewFlags, 0x000A);
  // The editable form is itself a valid record, so the check used on loading accepts it.
  EXPECT_EQ(FilterRecordCheck(e->record, 3504), kDone);
  for (int i = 0; i < 9; ++i) {
    // The label offsets change, from headings packed one behind the other to slots of 36 bytes,
    // while the texts and the bindings stay as they were.
    EXPECT_EQ(e->columns[i].labelOffset, 36 * i);
    EXPECT_STREQ(FilterLabel(e, i), FilterLabel(f, i));
    EXPECT_EQ(std::memcmp(&e->bindings[i], &f->bindings[i], 8), 0);
  }
  EXPECT_EQ(std::memcmp(e->sortKeys, f->sortKeys, 3 * 16), 0);
  FilterRelease(e);
  // Without a source the result is an empty filter that already has its magic and version.
  ASSERT_EQ(FilterPrepareEdit(nullptr, &e), kDone);
  EXPECT_EQ(std::memcmp(e->header->magic, "fltr", 4), 0);
  EXPECT_EQ(e->header->version, 256);
  EXPECT_EQ(e->header->columnCount, 0);
  FilterRelease(e);
  FilterRelease(f);
}

TEST_F(FilterLoading, BindingsMatchTheCatalogue) {
  const Filter* cat = FilterCatalogueAcquire();
  ASSERT_NE(cat, nullptr);
  // A second acquire returns the same object and needs its own release, hence two releases at the
  // end before the extra one.
  EXPECT_EQ(FilterCatalogueAcquire(), cat) << "shared";
  Filter* f = nullptr;
  ASSERT_EQ(FilterLoad(17, &f), kDone);
  EXPECT_EQ(FilterBindingMatch(cat, f->bindings[0]), 1) << "description";
  // Column 7 has type 9 while field 15 has type 2, and they still match.
  EXPECT_EQ(FilterBindingMatch(cat, f->bindings[7]), 15) << "currency is a number kind: below 32 both";
  FilterBinding none{};
  // The fields are 0 to 57, so 58 is the place of the spare entry behind them and tells a column
  // without a field from an unknown one, which gives -1.
  EXPECT_EQ(FilterBindingMatch(cat, none), 58);
  // Entries 0 and 47 share offset 16, size 4 and type 38 and differ in the format, 0 for the code
  // and 1 for the name. For such a type the format must be compared too, which is why format 7
  // below matches nothing.
  FilterBinding name{16, 4, 38, 1};
  EXPECT_EQ(FilterBindingMatch(cat, name), 47) << "minor section name, not code";
  FilterBinding odd{16, 4, 38, 7};
  EXPECT_EQ(FilterBindingMatch(cat, odd), -1);
  FilterRelease(f);
  FilterCatalogueRelease();
  FilterCatalogueRelease();
  FilterCatalogueRelease();  // one too many does nothing
}

}  // namespace
