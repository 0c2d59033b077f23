// Markups, bonds and items of any bytes through the totals: an estimate is
// made with up to 40 items (400 raw bytes each, their record header fixed),
// markups (88 raw bytes) and bonds (144 raw bytes) as the input gives them,
// then the totals are computed, every item is given its gross view, and the
// estimate information texts are read from raw bytes too. Checks: only the
// store's and the out-of-memory codes come back, the rows stay within
// their limit and index what exists, and when every figure is finite and of
// sane size the gross view adds up to the subtotal after gross markups.
//
// Input: byte 0 item count (mod 41), byte 1 markup count (mod 101), byte 2
// bond count (mod 11), then the records in that order, then 1046 bytes of
// an information block (what is missing is zero).
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "estimate/estimate_info.h"
#include "estimate/estimate_init.h"
#include "estimate/totals.h"
#include "platform/os/core_init.h"
#include "platform/os/mem.h"
#include "store/est_file.h"
#include "store/record.h"
#include "store/table.h"

namespace {

char g_path[512];

void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "%s\n", what);
    std::abort();
  }
}

// Takes `n` bytes from the input (zeros past its end).
void Take(const uint8_t* data, size_t size, size_t* at, void* out, size_t n) {
  memset(out, 0, n);
  if (*at < size) memcpy(out, data + *at, std::min(n, size - *at));
  *at += n;
}

bool Sane(double v) { return std::isfinite(v) && std::fabs(v) < 1e9; }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  CoreInit();
  StoreOpenSlotsSet(0);
  const char* dir = std::getenv("TMPDIR");
  std::snprintf(g_path, sizeof g_path, "%s/totals-fuzz-%d.est", dir && *dir ? dir : "/tmp", static_cast<int>(getpid()));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  TotalsCurrent();  // the program's block lives for the run
  long blocks = MemLiveBlocks();
  unlink(g_path);
  EstFileHandle* h = nullptr;
  if (EstFileOpen(g_path, 0, OF_CREATE | OF_READWRITE, &h) != kDone) return 0;
  if (EstimateInitialize(h) != kDone) {
    (void)EstFileClose(h, false);
    return 0;
  }
  int items = data[0] % 41, markups = data[1] % 101, bonds = data[2] % 11;
  size_t at = 3;
  bool sane = true;
  for (int i = 0; i < items; ++i) {
    EstItem item;
    Take(data, size, &at, &item, sizeof item);
    item.size = kItemRecordSize;
    item.recordType = kItemRecordType;
    item.recordClass = kItemRecordClass;
    for (double v : {item.laborTotal, item.matTotal, item.subTotal, item.equipTotal, item.otherTotal})
      sane = sane && Sane(v);
    int32_t first = 0;
    Check(RecordsAppend(h, kTableLists, kItemRecordType, 1, &item, sizeof item, &first) == kDone, "item append");
  }
  for (int i = 0; i < markups; ++i) {
    MarkupRecord m;
    Take(data, size, &at, &m, sizeof m);
    m.header.size = kMarkupRecordSize;
    m.header.recordType = kMarkupRecordType;
    m.header.recordClass = 0;
    double rate = m.rate, amount = m.amount;
    sane = sane && Sane(rate) && Sane(amount);
    int32_t first = 0;
    Check(RecordsAppend(h, kMarkupTable, kMarkupRecordType, 1, &m, sizeof m, &first) == kDone, "markup append");
  }
  for (int i = 0; i < bonds; ++i) {
    BondRecord b;
    Take(data, size, &at, &b, sizeof b);
    b.header.size = kBondRecordSize;
    b.header.recordType = kBondRecordType;
    b.header.recordClass = 0;
    int32_t first = 0;
    Check(RecordsAppend(h, kMarkupTable, kBondRecordType, 1, &b, sizeof b, &first) == kDone, "bond append");
  }
  uint8_t info[kEstimateInfoSize];
  Take(data, size, &at, info, sizeof info);

  Totals* current = TotalsCurrent();
  Totals t;
  memset(&t, 0, sizeof t);
  Code c = TotalsCompute(h, &t);
  Check(c == kDone || c == kOutOfMemoryTotals, "unexpected code");
  Check(t.rowCount <= kTotalsRowsMax, "too many rows");
  Check(t.netCount + t.grossCount + t.taxCount == t.markupCount, "groups do not add up");
  for (int r = 0; r < t.rowCount; ++r) {
    const TotalsRow& row = t.rows[r];
    if (row.type == kTotalsRowNetMarkup || row.type == kTotalsRowGrossMarkup || row.type == kTotalsRowTax)
      Check(row.index >= 0 && row.index < t.markupCount, "markup row out of range");
    if (row.type == kTotalsRowBond) Check(row.index >= 0 && row.index < t.bondCount, "bond row out of range");
  }

  // The gross view through the program's block.
  if (current && TotalsCompute(h, current) == kDone) {
    double sum = 0, scale = 0;
    for (int32_t i = 0; i < TableCount(h, kTableLists, kItemRecordType); ++i) {
      uint8_t record[kItemRecordSize];
      Check(RecordRead(h, kTableLists, kItemRecordType, i, record, sizeof record) == kDone, "item read");
      ItemShowGross(h, record);
      EstItem item;
      memcpy(&item, record, sizeof item);
      double g = item.grandTotal;
      sum += g;
      scale += std::fabs(g);
    }
    bool rates = true;
    for (int32_t i = 0; i < current->netCount + current->grossCount; ++i) {
      double rate = current->markups[i].rate, amount = current->markups[i].amount;
      rates = rates && std::fabs(rate) < 1e4 && Sane(amount);
    }
    if (sane && rates && current->afterNet != 0.0 && Sane(current->afterGross) && std::fabs(current->afterNet) > 1e-3) {
      double tolerance = 1e-6 * (scale + std::fabs(current->afterGross) + 1.0);
      if (std::fabs(sum - current->afterGross) > tolerance) {
        std::fprintf(stderr, "gross view %.17g, subtotal after gross %.17g\n", sum, current->afterGross);
        std::abort();
      }
    }
    TotalsFree(current);
  }
  TotalsFree(&t);

  char text[kEstimateInfoSize + 1];
  for (int n = -1; n <= kEstimateInfoUnit + 1; ++n) {
    size_t len = EstimateInfoText(info, n, text, sizeof text);
    Check(len == strlen(text) && len < sizeof text, "info text");
  }
  char unit[16];
  Check(std::isfinite(EstimateInfoBuildingSize(info, unit, sizeof unit)), "building size");
  (void)EstFileClose(h, false);
  Check(MemLiveBlocks() == blocks, "leak");
  return 0;
}
