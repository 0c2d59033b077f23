#include "estimate/markup.h"

#include <cstring>

MarkupRecord MarkupEmpty(int16_t kind) {
  MarkupRecord m;
  memset(&m, 0, sizeof m);
  m.header.size = kMarkupRecordSize;
  m.header.recordType = kMarkupRecordType;
  m.kind = kind;
  m.percent = 1;
  m.mask = kApplyAll;
  return m;
}

BondRecord BondEmpty() {
  BondRecord b;
  memset(&b, 0, sizeof b);
  b.header.size = kBondRecordSize;
  b.header.recordType = kBondRecordType;
  return b;
}

int16_t BondStepCount(const BondRecord& bond) {
  int16_t n = 0;
  for (int j = 0; j < kBondSteps; ++j) {
    double limit;
    memcpy(&limit, reinterpret_cast<const char*>(&bond.steps[j]) + offsetof(BondStep, limit), sizeof limit);
    if (limit != 0.0) n = static_cast<int16_t>(j + 1);
  }
  return n;
}

bool MarkupIsEmpty(const MarkupRecord& m) {
  double rate = m.rate, amount = m.amount;
  return m.name[0] == '\0' && rate == 0.0 && amount == 0.0;
}

bool BondIsEmpty(const BondRecord& b) {
  double limit = b.steps[0].limit, rate = b.steps[0].rate;
  return b.name[0] == '\0' && BondStepCount(b) == 0 && limit == 0.0 && rate == 0.0;
}
