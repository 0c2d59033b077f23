// The filter record: a named layout of the estimate sheet (its columns, their
// bindings to item fields, labels, sort keys and view flags), and Tarvik.cfg,
// the file that keeps the user's filters.
//
// The same record is stored in the built-in resources (type "FILTER"), in
// Tarvik.cfg and in memory. All integers are little-endian. The layouts are
// those of existing configuration files: do not reorder.
//
// Record (offsets from its start):
//   0    112  FilterHeader
//   ...       the column array, label area, binding array and sort key array,
//             in any order, each found by its offset and byte size.
//
// A built-in resource holds one more, all-zero entry in each array than it
// counts, and its label area starts with the filter's name. A record prepared
// for editing or for Tarvik.cfg has fixed capacities, arrays in this order:
//   112  512   64 columns
//   624  2304  64 label slots of 36 bytes; slot i at 36 * i
//   2928 512   64 bindings
//   3440 64    4 sort keys
// 3504 bytes in all.
#pragma once

#include <cstddef>
#include <cstdint>

#include "store/est_format.h"

inline constexpr char kFilterMagic[4] = {'f', 'l', 't', 'r'};
inline constexpr int16_t kFilterVersion = 256;
inline constexpr size_t kFilterHeaderSize = 112;
inline constexpr int kFilterColumnsMax = 64;
inline constexpr int kFilterSortKeysMax = 4;
inline constexpr size_t kFilterLabelSlot = 36;  // 35 characters and a NUL
inline constexpr size_t kFilterNameSize = 36;

// Filter numbers.
inline constexpr int16_t kFilterSystemDefault = 0;  // resource 10097 under the name "System Default"
inline constexpr int16_t kFilterBuiltinLast = 20;   // 1..20: slots a Tarvik.cfg record replaces
inline constexpr int16_t kFilterUserFirst = 21;     // 21..99: only in Tarvik.cfg
inline constexpr int16_t kFilterSlots = 100;        // numbers below this may be stored in Tarvik.cfg
inline constexpr int16_t kFilterTakeoff = 6;        // the Item Takeoff view's filter
inline constexpr int16_t kFilterResourceFirst = 10000;
inline constexpr int16_t kFilterTakeoffTemplate = 10097;
inline constexpr int16_t kFilterTotalsPage = 10098;
inline constexpr int16_t kFilterCatalogue = 10099;
inline constexpr char kFilterSystemDefaultName[] = "System Default";
inline constexpr char kFilterResourceType[] = "FILTER";

// Origins (FilterHeader.origin).
inline constexpr uint8_t kFilterFromCfg = 0;  // Tarvik.cfg or prepared for editing: writable
inline constexpr uint8_t kFilterBuiltin = 1;  // a built-in resource
inline constexpr uint8_t kFilterDefault = 2;  // the system default

// Listed record kinds (FilterHeader.listedKind).
inline constexpr int16_t kFilterListsItems = 16;  // rows are estimate items
inline constexpr int16_t kFilterListsSummary = 0;

// Column flags used by filters (the grid's coding: bits 0-1 alignment, 0x1000
// text column, 0x4000 ask the provider before editing).
inline constexpr uint16_t kColumnRight = 0x0000;
inline constexpr uint16_t kColumnLeftText = 0x1001;
inline constexpr uint16_t kColumnRightEdit = 0x4000;
inline constexpr uint16_t kColumnLeftTextEdit = 0x5001;
inline constexpr uint16_t kColumnCentreTextEdit = 0x5003;

// Binding type codes: how a cell shows and edits its field. Stored in
// filters: do not renumber.
inline constexpr int16_t kBindText = 1;
inline constexpr int16_t kBindNumber = 2;
inline constexpr int16_t kBindUnsigned = 3;
inline constexpr int16_t kBindUnit = 4;
inline constexpr int16_t kBindUnderscores = 6;
inline constexpr int16_t kBindSeparator = 7;
inline constexpr int16_t kBindCurrency = 9;
inline constexpr int16_t kBindDate = 11;
inline constexpr int16_t kBindPriceCode = 13;
inline constexpr int16_t kBindFormula = 32;
inline constexpr int16_t kBindCrewMix = 33;
inline constexpr int16_t kBindListEntry = 36;  // list = format + 40
inline constexpr int16_t kBindRawData = 37;
inline constexpr int16_t kBindMinorSection = 38;  // format 0 code, 1 name
inline constexpr int16_t kBindMajorSection = 39;
inline constexpr int16_t kBindDivision = 40;
inline constexpr int16_t kBindMatSpec1 = 41;
inline constexpr int16_t kBindMatSpec2 = 42;
inline constexpr int16_t kBindMatSpec3 = 43;
inline constexpr int16_t kBindMatClass = 44;
inline constexpr int16_t kBindJobCost = 45;

// View flags (FilterHeader.viewFlags) are the sort options of
// estimate/sort_definition.h; 0x0010 marks the item-takeoff layout.

struct FilterHeader {
  char magic[4];           //   0  "fltr"
  int32_t size;            //   4  whole record in bytes
  char name[36];           //   8  NUL-terminated
  int16_t version;         //  44  256
  int16_t listedKind;      //  46  16 items, 0 summary rows
  int16_t baseNumber;      //  48  the built-in filter this one derives from
  int16_t number;          //  50  set whenever loaded or saved
  uint8_t zero52;          //  52
  uint8_t origin;          //  53  kFilterFromCfg, kFilterBuiltin, kFilterDefault
  int16_t zero54;          //  54
  int16_t fixedColumns;    //  56  non-scrolling columns
  int16_t columnCount;     //  58  0..64
  int32_t columnsOffset;   //  60
  int16_t columnsSize;     //  64  bytes
  int16_t labelsSize;      //  66  bytes
  int32_t labelsOffset;    //  68
  int16_t bindingCount;    //  72  equal to the column count
  int16_t bindingsSize;    //  74  bytes
  int32_t bindingsOffset;  //  76
  int16_t sortKeyCount;    //  80  0..4
  int16_t sortKeysSize;    //  82  bytes
  int32_t sortKeysOffset;  //  84
  int32_t viewFlags;       //  88
  uint32_t memSortKeys;    //  92  an address in memory only: always 0 here
  uint32_t zero96;         //  96
  uint32_t memColumns;     // 100  in memory only: 0
  uint32_t memLabels;      // 104  in memory only: 0
  uint32_t memBindings;    // 108  in memory only: 0
} __attribute__((packed));
static_assert(sizeof(FilterHeader) == kFilterHeaderSize);
static_assert(offsetof(FilterHeader, size) == 4 && offsetof(FilterHeader, name) == 8);
static_assert(offsetof(FilterHeader, version) == 44 && offsetof(FilterHeader, listedKind) == 46);
static_assert(offsetof(FilterHeader, baseNumber) == 48 && offsetof(FilterHeader, number) == 50);
static_assert(offsetof(FilterHeader, zero52) == 52 && offsetof(FilterHeader, origin) == 53);
static_assert(offsetof(FilterHeader, zero54) == 54 && offsetof(FilterHeader, fixedColumns) == 56);
static_assert(offsetof(FilterHeader, columnCount) == 58 && offsetof(FilterHeader, columnsOffset) == 60);
static_assert(offsetof(FilterHeader, columnsSize) == 64 && offsetof(FilterHeader, labelsSize) == 66);
static_assert(offsetof(FilterHeader, labelsOffset) == 68 && offsetof(FilterHeader, bindingCount) == 72);
static_assert(offsetof(FilterHeader, bindingsSize) == 74 && offsetof(FilterHeader, bindingsOffset) == 76);
static_assert(offsetof(FilterHeader, sortKeyCount) == 80 && offsetof(FilterHeader, sortKeysSize) == 82);
static_assert(offsetof(FilterHeader, sortKeysOffset) == 84 && offsetof(FilterHeader, viewFlags) == 88);
static_assert(offsetof(FilterHeader, memSortKeys) == 92 && offsetof(FilterHeader, zero96) == 96);
static_assert(offsetof(FilterHeader, memColumns) == 100 && offsetof(FilterHeader, memLabels) == 104);
static_assert(offsetof(FilterHeader, memBindings) == 108);

// A column entry: the grid's column layout entry, byte for byte (the grid
// keeps a pointer to the filter's array and changes widthSpec in place).
struct FilterColumn {
  int16_t widthSpec;     // 0  >= 0 eighths of a character; < 0 thousandths of the width
  int16_t pixelWidth;    // 2  computed by the grid; 0 when stored
  uint16_t flags;        // 4  kColumn...
  uint16_t labelOffset;  // 6  into the label area
} __attribute__((packed));
static_assert(sizeof(FilterColumn) == 8 && offsetof(FilterColumn, flags) == 4 &&
              offsetof(FilterColumn, labelOffset) == 6);

// A binding: the item field a column shows. An all-zero binding is no field.
struct FilterBinding {
  int16_t fieldOffset;  // 0  in the 400-byte item record
  int16_t fieldSize;    // 2
  int16_t type;         // 4  kBind...
  int16_t format;       // 6  numbers: decimals dropped; lists: list - 40; names: 0 code, 1 name
} __attribute__((packed));
static_assert(sizeof(FilterBinding) == 8 && offsetof(FilterBinding, type) == 4 && offsetof(FilterBinding, format) == 6);

// The sort keys are the store's SortKey (16 bytes): a binding's 8 bytes, the
// direction, the blank placement and 6 zero bytes.
static_assert(sizeof(SortKey) == 16);

// The fixed-capacity form.
inline constexpr size_t kFilterEditColumnsOffset = kFilterHeaderSize;
inline constexpr size_t kFilterEditLabelsOffset = kFilterEditColumnsOffset + kFilterColumnsMax * sizeof(FilterColumn);
inline constexpr size_t kFilterEditBindingsOffset = kFilterEditLabelsOffset + kFilterColumnsMax * kFilterLabelSlot;
inline constexpr size_t kFilterEditSortKeysOffset =
    kFilterEditBindingsOffset + kFilterColumnsMax * sizeof(FilterBinding);
inline constexpr size_t kFilterEditSize = kFilterEditSortKeysOffset + kFilterSortKeysMax * sizeof(SortKey);
static_assert(kFilterEditLabelsOffset == 624 && kFilterEditBindingsOffset == 2928 &&
              kFilterEditSortKeysOffset == 3440 && kFilterEditSize == 3504);

// ---- Tarvik.cfg ---------------------------------------------------------------------------------------------------
//
//   0    512  CfgHeader
//   512  ...  records of kFilterEditSize bytes, each at the offset its slot names

inline constexpr char kCfgMagic[4] = {'C', 'F', 'G', '1'};
inline constexpr int16_t kCfgHeaderSize = 512;
inline constexpr char kCfgFileName[] = "Tarvik.cfg";

struct CfgHeader {
  char magic[4];         //   0  "CFG1"
  int16_t headerSize;    //   4  512
  int16_t zero6;         //   6
  uint8_t zero8[6];      //   8
  int16_t slotCount;     //  14  100
  int32_t offsets[100];  //  16  by filter number; below 512: no record
  uint32_t inUse[4];     // 416  bit n % 32 of word n / 32: filter n is stored
  uint8_t zero432[80];   // 432
} __attribute__((packed));
static_assert(sizeof(CfgHeader) == 512 && offsetof(CfgHeader, slotCount) == 14 && offsetof(CfgHeader, offsets) == 16 &&
              offsetof(CfgHeader, inUse) == 416 && offsetof(CfgHeader, zero432) == 432);
