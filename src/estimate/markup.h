// Markups, sales taxes and bonds as the estimate file keeps them: markup
// records (net markups, gross markups and sales taxes share one layout) in
// table (2,20), bond records in table (2,21). The layouts are those of
// existing estimate files: do not reorder.
#pragma once

#include <cstddef>
#include <cstdint>

#include "store/est_format.h"

inline constexpr int16_t kMarkupTable = 2;
inline constexpr int16_t kMarkupRecordType = 20;
inline constexpr int16_t kBondRecordType = 21;
inline constexpr int32_t kMarkupRecordSize = 88;
inline constexpr int32_t kBondRecordSize = 144;

// Kinds. Kind 0 is an older spelling of a net markup.
inline constexpr int16_t kMarkupNetOld = 0;
inline constexpr int16_t kMarkupNet = 1;
inline constexpr int16_t kMarkupGross = 2;
inline constexpr int16_t kMarkupTax = 3;

// What a markup applies to (the apply-to mask); 0 and 255 mean all five.
inline constexpr int32_t kApplyLabor = 1;
inline constexpr int32_t kApplyMaterial = 2;
inline constexpr int32_t kApplySubcontractor = 4;
inline constexpr int32_t kApplyEquipment = 8;
inline constexpr int32_t kApplyOther = 16;
inline constexpr int32_t kApplyAll = 255;

inline constexpr int kMarkupsMax = 100;  // markup records of all kinds together
inline constexpr int kBondsMax = 10;
inline constexpr int kBondSteps = 5;

// Markup record (88 bytes, type 20, class 0).
struct MarkupRecord {
  RecordHeader header;  //  0
  char name[36];        // 16  35 characters and NUL
  int16_t kind;         // 52  kMarkup...
  int16_t percent;      // 54  1 a percentage, 0 a lump sum (net markups: always 1)
  double rate;          // 56  percent (5 means 5 %)
  double amount;        // 64  the lump sum; for a percentage, the last computed amount
  int32_t mask;         // 72  kApply... bits
  int16_t range;        // 76  net and gross: 1 only items of the CSI range; taxes: 1 also on bonds
  int16_t zero78;       // 78
  int32_t rangeFrom;    // 80  minor section code, inclusive
  int32_t rangeTo;      // 84  inclusive
} __attribute__((packed));
static_assert(sizeof(MarkupRecord) == kMarkupRecordSize);
static_assert(offsetof(MarkupRecord, name) == 16 && offsetof(MarkupRecord, kind) == 52 &&
              offsetof(MarkupRecord, percent) == 54 && offsetof(MarkupRecord, rate) == 56 &&
              offsetof(MarkupRecord, amount) == 64 && offsetof(MarkupRecord, mask) == 72 &&
              offsetof(MarkupRecord, range) == 76 && offsetof(MarkupRecord, rangeFrom) == 80 &&
              offsetof(MarkupRecord, rangeTo) == 84);

// One step of a bond: the rate applies to the band of the subtotal up to the limit.
struct BondStep {
  double limit;  // upper end of the band
  double rate;   // percent
} __attribute__((packed));

// Bond record (144 bytes, type 21, class 0).
struct BondRecord {
  RecordHeader header;         //  0
  char name[36];               // 16
  int16_t stepCount;           // 52  0..5: one past the last step whose limit is not 0
  int16_t zero54;              // 54
  double amount;               // 56  the last computed amount
  BondStep steps[kBondSteps];  // 64
} __attribute__((packed));
static_assert(sizeof(BondRecord) == kBondRecordSize);
static_assert(offsetof(BondRecord, stepCount) == 52 && offsetof(BondRecord, amount) == 56 &&
              offsetof(BondRecord, steps) == 64);

// An empty record of `kind` (a new net markup is a percentage), and of a bond.
MarkupRecord MarkupEmpty(int16_t kind);
BondRecord BondEmpty();
// One past the last step whose limit is not 0.
int16_t BondStepCount(const BondRecord& bond);
// Whether a dialog would store the record: not an empty name with no rate
// and no amount (a bond: no name, no steps, no first limit or rate).
bool MarkupIsEmpty(const MarkupRecord& m);
bool BondIsEmpty(const BondRecord& b);
