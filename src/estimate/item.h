// The estimate item: one line of work with its takeoff quantity and five cost
// categories (labor, material, subcontractor, equipment, other), and the rules
// that keep its derived figures consistent.
//
// The same 400-byte layout holds assembly records (type 43) and the scratch
// records that carry subtotals (types 31 to 34). The layout is that of existing
// estimate files: do not reorder.
#pragma once

#include <cstddef>
#include <cstdint>

#include "formula/units.h"
#include "platform/os/code.h"

struct DbItem;

inline constexpr int16_t kItemRecordType = 16;      // an estimate item
inline constexpr int16_t kAssemblyRecordType = 43;  // an assembly placed in the estimate
inline constexpr int16_t kFirstScratchType = 31;    // 31..34: totals and subtotals
inline constexpr int16_t kLastScratchType = 34;
inline constexpr int16_t kItemRecordClass = 16;  // class of every 400-byte item-like record
inline constexpr int32_t kItemRecordSize = 400;

// Record flags, meaningful in memory only (cleared in every block read).
inline constexpr int16_t kItemChanged = 0x0001;    // changed and not yet written
inline constexpr int16_t kItemGrossCopy = 0x0002;  // a copy showing gross costs; never written

// Cost category bits of ItemCategories.
inline constexpr uint16_t kCategoryLabor = 0x0100;
inline constexpr uint16_t kCategoryMaterial = 0x0200;
inline constexpr uint16_t kCategoryEquipment = 0x0400;
inline constexpr uint16_t kCategorySubcontractor = 0x0800;
inline constexpr uint16_t kCategoryOther = 0x1000;

inline constexpr int kWbsCodes = 15;  // work-breakdown code k indexes list table (2, 40 + k)

// Money is in the estimate's currency, quantities in the item's own units,
// productivities in hours per takeoff unit. Texts are Windows-1252, NUL-terminated.
struct EstItem {
  int32_t size;            //   0  400
  int16_t flags;           //   4  kItemChanged, kItemGrossCopy
  int16_t zero6;           //   6
  int16_t recordType;      //   8  16 item, 43 assembly, 31..34 scratch
  int16_t recordClass;     //  10  16
  uint8_t zero12[4];       //  12
  int32_t minorSection;    //  16  CSI minor section code: first half of the database key
  char itemCode[6];        //  20  database item code: second half of the key (5 characters and NUL)
  char description[70];    //  26  for an assembly record, the assembly name
  int32_t created;         //  96  calendar seconds, a 32-bit time-stamp slot
  int32_t modified;        // 100  same form; 0 unless carried over from an old item
  double quantity;         // 104  in the takeoff unit
  UnitField takeoffUnit;   // 112
  uint8_t zero118[2];      // 118
  int32_t formulaCode;     // 120  takeoff formula; 0 none
  char laborMix[12];       // 124  crew code
  double laborProd;        // 136  hours per takeoff unit
  double laborUnitPrice;   // 144  labor total / quantity
  double laborHours;       // 152  quantity * productivity
  double laborRate;        // 160  per hour
  double laborTotal;       // 168  hours * rate
  double matUnitPrice;     // 176  material total / quantity
  double matWaste;         // 184  percent added to the material quantity
  UnitField matUnit;       // 192  order unit
  uint8_t zero198[2];      // 198
  double matConv;          // 200  order units per takeoff unit; 0 none
  double matQuantity;      // 208  in order units, waste included
  double matPrice;         // 216  per order unit
  double matTotal;         // 224  material quantity * price
  double subUnitPrice;     // 232  per takeoff unit
  double subTotal;         // 240  quantity * unit price
  char equipMix[12];       // 248  crew code
  double equipProd;        // 260  hours per takeoff unit
  double equipUnitPrice;   // 268  equipment total / quantity
  double equipHours;       // 276  quantity * productivity
  double equipRate;        // 284  per hour
  double equipTotal;       // 292  hours * rate
  double otherUnitPrice;   // 300  per takeoff unit
  UnitField spareUnit;     // 308  carried from the database; no rule reads it
  uint8_t zero314[2];      // 314
  double otherTotal;       // 316  quantity * unit price
  double totalUnitPrice;   // 324  grand total / quantity
  double grandTotal;       // 332  sum of the five category totals
  int16_t wbs[kWbsCodes];  // 340  entry indexes of list tables (2, 40 + k); 0 the list's first entry
  uint8_t zero370[2];      // 370
  int32_t takeoffData[3];  // 372  indexes into tables (2,64), (2,65), (2,66); 0 none
  uint8_t zero384[16];     // 384
} __attribute__((packed));

static_assert(sizeof(EstItem) == 400);
static_assert(offsetof(EstItem, size) == 0 && offsetof(EstItem, flags) == 4 && offsetof(EstItem, zero6) == 6);
static_assert(offsetof(EstItem, recordType) == 8 && offsetof(EstItem, recordClass) == 10);
static_assert(offsetof(EstItem, zero12) == 12 && offsetof(EstItem, minorSection) == 16);
static_assert(offsetof(EstItem, itemCode) == 20 && offsetof(EstItem, description) == 26);
static_assert(offsetof(EstItem, created) == 96 && offsetof(EstItem, modified) == 100);
static_assert(offsetof(EstItem, quantity) == 104 && offsetof(EstItem, takeoffUnit) == 112);
static_assert(offsetof(EstItem, zero118) == 118 && offsetof(EstItem, formulaCode) == 120);
static_assert(offsetof(EstItem, laborMix) == 124 && offsetof(EstItem, laborProd) == 136);
static_assert(offsetof(EstItem, laborUnitPrice) == 144 && offsetof(EstItem, laborHours) == 152);
static_assert(offsetof(EstItem, laborRate) == 160 && offsetof(EstItem, laborTotal) == 168);
static_assert(offsetof(EstItem, matUnitPrice) == 176 && offsetof(EstItem, matWaste) == 184);
static_assert(offsetof(EstItem, matUnit) == 192 && offsetof(EstItem, zero198) == 198);
static_assert(offsetof(EstItem, matConv) == 200 && offsetof(EstItem, matQuantity) == 208);
static_assert(offsetof(EstItem, matPrice) == 216 && offsetof(EstItem, matTotal) == 224);
static_assert(offsetof(EstItem, subUnitPrice) == 232 && offsetof(EstItem, subTotal) == 240);
static_assert(offsetof(EstItem, equipMix) == 248 && offsetof(EstItem, equipProd) == 260);
static_assert(offsetof(EstItem, equipUnitPrice) == 268 && offsetof(EstItem, equipHours) == 276);
static_assert(offsetof(EstItem, equipRate) == 284 && offsetof(EstItem, equipTotal) == 292);
static_assert(offsetof(EstItem, otherUnitPrice) == 300 && offsetof(EstItem, spareUnit) == 308);
static_assert(offsetof(EstItem, zero314) == 314 && offsetof(EstItem, otherTotal) == 316);
static_assert(offsetof(EstItem, totalUnitPrice) == 324 && offsetof(EstItem, grandTotal) == 332);
static_assert(offsetof(EstItem, wbs) == 340 && offsetof(EstItem, zero370) == 370);
static_assert(offsetof(EstItem, takeoffData) == 372 && offsetof(EstItem, zero384) == 384);

// Offsets of the real fields ItemSetField knows, named for its callers.
inline constexpr int kOffQuantity = offsetof(EstItem, quantity);
inline constexpr int kOffLaborProd = offsetof(EstItem, laborProd);
inline constexpr int kOffLaborUnitPrice = offsetof(EstItem, laborUnitPrice);
inline constexpr int kOffLaborHours = offsetof(EstItem, laborHours);
inline constexpr int kOffLaborRate = offsetof(EstItem, laborRate);
inline constexpr int kOffLaborTotal = offsetof(EstItem, laborTotal);
inline constexpr int kOffMatUnitPrice = offsetof(EstItem, matUnitPrice);
inline constexpr int kOffMatWaste = offsetof(EstItem, matWaste);
inline constexpr int kOffMatUnit = offsetof(EstItem, matUnit);
inline constexpr int kOffMatConv = offsetof(EstItem, matConv);
inline constexpr int kOffMatQuantity = offsetof(EstItem, matQuantity);
inline constexpr int kOffMatPrice = offsetof(EstItem, matPrice);
inline constexpr int kOffMatTotal = offsetof(EstItem, matTotal);
inline constexpr int kOffSubUnitPrice = offsetof(EstItem, subUnitPrice);
inline constexpr int kOffSubTotal = offsetof(EstItem, subTotal);
inline constexpr int kOffEquipProd = offsetof(EstItem, equipProd);
inline constexpr int kOffEquipUnitPrice = offsetof(EstItem, equipUnitPrice);
inline constexpr int kOffEquipHours = offsetof(EstItem, equipHours);
inline constexpr int kOffEquipRate = offsetof(EstItem, equipRate);
inline constexpr int kOffEquipTotal = offsetof(EstItem, equipTotal);
inline constexpr int kOffOtherUnitPrice = offsetof(EstItem, otherUnitPrice);
inline constexpr int kOffOtherTotal = offsetof(EstItem, otherTotal);
inline constexpr int kOffTotalUnitPrice = offsetof(EstItem, totalUnitPrice);
inline constexpr int kOffGrandTotal = offsetof(EstItem, grandTotal);
inline constexpr int kOffAssemblyIndex = offsetof(EstItem, wbs) + 2 * 3;  // list 43

// Stores `value` into the real field at `fieldOffset` and re-derives the
// fields that depend on it, then the grand total and the unit prices; sets
// kItemChanged. An offset that is not a settable field stores nothing but still
// re-derives the grand total and the unit prices. Never fails: every division
// is guarded by an exact test against 0.
void ItemSetField(EstItem* item, int fieldOffset, double value);
// The closing step of ItemSetField on its own: the grand total from the five
// category totals, then the unit prices from the quantity (with no quantity
// the subcontractor and other unit prices keep their values).
void ItemDeriveTotals(EstItem* item);

// Builds a new item from a database item: copies its key, description, units,
// formula code, crew mixes, productivities, rates, waste, conversion and unit
// prices; everything else (quantity, hours, material quantity, every total and
// derived unit price, the header, dates and work-breakdown codes) is 0. Sets
// kItemChanged and converts the item to `unitSystem` (ItemConvertToSystem).
// Texts are bounded to their fields whatever the database bytes hold.
// The caller sets the record header, creation date and work-breakdown codes.
void ItemFromDatabase(EstItem* item, const DbItem& databaseItem, uint16_t unitSystem);

// Converts a newly built item whose coded takeoff unit belongs to the other
// unit system into `unitSystem`: the takeoff unit first, then, unless that
// conversion was abandoned, the material unit. Items with a custom takeoff
// unit are left alone.
void ItemConvertToSystem(EstItem* item, uint16_t unitSystem);

// The kCategory... bits of the categories the item uses (exact tests against 0).
uint16_t ItemCategories(const EstItem& item);

// Zeroes the flags word and the eight cost sums. A non-zero recordType also
// sets size 400, that record type and class 16.
void ItemClearSums(EstItem* record, int16_t recordType);
// Adds the item's labor total and hours, material, subcontractor, equipment
// total and hours and other total to `total`, and the sum of its five category
// totals to total's grand total.
void ItemAddSums(EstItem* total, const EstItem& item);
// Copies the eight cost sums.
void ItemCopySums(EstItem* destination, const EstItem& source);
// True when any of the eight cost sums differs (exact comparison).
bool ItemSumsDiffer(const EstItem& a, const EstItem& b);
// True for an item (type 16) and for an assembly record (type 43) whose
// assembly index is not 0; scratch records and "(No Assembly)" are read-only.
bool ItemIsEditable(const EstItem& record);

// True when a UnitField names no unit: coded, with both codes 0.
bool ItemUnitIsEmpty(const UnitField& unit);
