// tarvik-est totals FILE [--gross]: the totals of the estimate as JSON,
// read-only: the five categories with hours and shares, the subtotals, the
// markups, bonds and taxes with their amounts, the Totals Page rows, and
// each item's totals (with --gross, in the gross-costs view).
#include <cmath>
#include <cstdio>
#include <cstring>

#include "est_commands.h"
#include "estimate/totals.h"
#include "store/est_file.h"
#include "store/record.h"
#include "store/table.h"

namespace {

// JSON has no form for infinity or NaN, so those come out as null. Seventeen significant digits
// are enough for a double to read back as exactly the same value.
void Number(double v) {
  if (std::isfinite(v))
    std::printf("%.17g", v);
  else
    std::printf("null");
}

// Indexed by category number, in the same order as the category, hours and share arrays of Totals.
// CommandTotals prints these names into the JSON without escaping, so they must stay free of
// quotes and backslashes.
const char* const kCategoryNames[kCategories] = {"Labor", "Material", "Subcontractor", "Equipment", "Other"};

// Covers only the rows whose text is fixed. Category, markup, tax and bond rows get their names in
// PrintRowLabel, and an unlisted type gets an empty label.
const char* RowLabel(int16_t type) {
  switch (type) {
    case kTotalsRowNetCosts:
      return "  Net Costs Subtotal";
    case kTotalsRowAfterNet:
    case kTotalsRowAfterGross:
      return "  SubTotal";
    case kTotalsRowTotal:
      return "  Total Estimate";
    case kTotalsRowWithTaxes:
      return "  Total Estimate with Taxes";
    default:
      return "";
  }
}

// What r.index means depends on r.type: a category number, a position in markups or a position in
// bonds. Net markups, gross markups and taxes all index the one markups array. The subtotal and
// total rows have a single amount each and ignore the index.
double RowAmount(const Totals& t, const TotalsRow& r) {
  switch (r.type) {
    case kTotalsRowCategory:
      return t.category[r.index];
    case kTotalsRowNetMarkup:
    case kTotalsRowGrossMarkup:
    case kTotalsRowTax:
      return t.markups[r.index].amount;
    case kTotalsRowNetCosts:
      return t.netCosts;
    case kTotalsRowAfterNet:
      return t.afterNet;
    case kTotalsRowAfterGross:
      return t.afterGross;
    case kTotalsRowBond:
      return t.bonds[r.index].amount;
    case kTotalsRowTotal:
      return t.total;
    case kTotalsRowWithTaxes:
      return t.totalWithTaxes;
    default:
      return 0.0;
  }
}

// Picks the array for r.index by the same types as RowAmount, so a new indexed row type has to be
// added to both or its label and amount will disagree.
void PrintRowLabel(const Totals& t, const TotalsRow& r) {
  if (r.type == kTotalsRowCategory) {
    char label[32];
    // The longest name, "Subcontractor", needs 2 + 13 characters and a terminator, 16 of the 32
    // bytes.
    std::snprintf(label, sizeof label, "  %s", kCategoryNames[r.index]);
    PrintJsonString(label, sizeof label);
  } else if (r.type == kTotalsRowNetMarkup || r.type == kTotalsRowGrossMarkup || r.type == kTotalsRowTax) {
    PrintJsonString(t.markups[r.index].name, sizeof t.markups[r.index].name);
  } else if (r.type == kTotalsRowBond) {
    PrintJsonString(t.bonds[r.index].name, sizeof t.bonds[r.index].name);
  } else {
    PrintJsonString(RowLabel(r.type), 64);
  }
}

// Set anew by each CommandTotals call. It changes only the item list; the categories, markups and
// rows are printed the same either way.
bool g_gross = false;

}  // namespace

int CommandTotals(int argc, char** argv) {
  // argc counts from FILE on, so 1 is FILE alone and 2 must be FILE followed by --gross. Anything
  // else ends with the usage text and status 2.
  if (argc < 1 || argc > 2 || (argc == 2 && std::strcmp(argv[1], "--gross") != 0)) return Usage();
  g_gross = argc == 2;
  EstFileHandle* h = nullptr;
  if (Code c = EstFileOpen(argv[0], 0, OF_READ, &h); c != kDone) {
    PrintFailure(c, argv[0]);
    return 1;
  }
  Totals* t = TotalsCurrent();
  // A null t is turned into a code of its own, so the check below handles a missing Totals and a
  // failed computation alike.
  Code c = t ? TotalsCompute(h, t) : kOutOfMemoryTotals;
  // Codes below kFirstMessage go on to the output. The test stands before the first printf, so a
  // failed computation leaves no half-written JSON on standard output.
  if (c >= kFirstMessage) {
    PrintFailure(c, argv[0]);
    (void)EstFileClose(h, false);
    return 1;
  }
  std::printf("{\n  \"categories\": [");
  for (int k = 0; k < kCategories; ++k) {
    // The comma goes in front of every element but the first, so none trails the last; the other
    // lists here do the same.
    std::printf("%s\n    {\"name\": \"%s\", \"total\": ", k ? "," : "", kCategoryNames[k]);
    Number(t->category[k]);
    std::printf(", \"hours\": ");
    Number(t->hours[k]);
    std::printf(", \"share\": ");
    Number(t->share[k]);
    std::printf("}");
  }
  std::printf("\n  ],\n  \"netCosts\": ");
  Number(t->netCosts);
  std::printf(",\n  \"afterNet\": ");
  Number(t->afterNet);
  std::printf(",\n  \"afterGross\": ");
  Number(t->afterGross);
  std::printf(",\n  \"total\": ");
  Number(t->total);
  std::printf(",\n  \"totalWithTaxes\": ");
  Number(t->totalWithTaxes);
  std::printf(",\n  \"markups\": [");
  for (int32_t i = 0; i < t->markupCount; ++i) {
    const MarkupRecord& m = t->markups[i];
    std::printf("%s\n    {\"name\": ", i ? "," : "");
    PrintJsonString(m.name, sizeof m.name);
    std::printf(", \"kind\": %d, \"percent\": %d, \"rate\": ", m.kind, m.percent);
    Number(m.rate);
    std::printf(", \"amount\": ");
    Number(m.amount);
    std::printf(", \"mask\": %d, \"range\": %d, \"from\": %d, \"to\": %d}", m.mask, m.range, m.rangeFrom, m.rangeTo);
  }
  std::printf("\n  ],\n  \"bonds\": [");
  for (int32_t b = 0; b < t->bondCount; ++b) {
    const BondRecord& bond = t->bonds[b];
    std::printf("%s\n    {\"name\": ", b ? "," : "");
    PrintJsonString(bond.name, sizeof bond.name);
    std::printf(", \"amount\": ");
    Number(bond.amount);
    std::printf(", \"steps\": [");
    // stepCount comes from the record, so kBondSteps bounds the loop as well. Each step is printed
    // as a pair, [limit, rate].
    for (int j = 0; j < bond.stepCount && j < kBondSteps; ++j) {
      std::printf("%s[", j ? ", " : "");
      Number(bond.steps[j].limit);
      std::printf(", ");
      Number(bond.steps[j].rate);
      std::printf("]");
    }
    std::printf("]}");
  }
  std::printf("\n  ],\n  \"rows\": [");
  for (int32_t r = 0; r < t->rowCount; ++r) {
    std::printf("%s\n    {\"type\": %d, \"index\": %d, \"label\": ", r ? "," : "", t->rows[r].type, t->rows[r].index);
    PrintRowLabel(*t, t->rows[r]);
    std::printf(", \"amount\": ");
    // Blank rows print 0, which gives every row the same four keys.
    Number(t->rows[r].type == kTotalsRowBlank ? 0.0 : RowAmount(*t, t->rows[r]));
    std::printf("}");
  }
  std::printf("\n  ],\n  \"items\": [");
  int32_t n = TableCount(h, kTableLists, kItemRecordType);
  for (int32_t i = 0; i < n; ++i) {
    uint8_t record[kItemRecordSize];
    if (RecordRead(h, kTableLists, kItemRecordType, i, record, sizeof record) != kDone) break;
    // Works on the raw record bytes, so it has to run before they are copied into item; the sums
    // printed below come from that copy.
    if (g_gross) ItemShowGross(h, record);
    EstItem item;
    // Copying the bytes into a real EstItem, instead of casting the buffer, avoids alignment and
    // aliasing trouble.
    std::memcpy(&item, record, sizeof item);
    std::printf("%s\n    {\"index\": %d, \"labor\": ", i ? "," : "", i);
    Number(item.laborTotal);
    std::printf(", \"material\": ");
    Number(item.matTotal);
    std::printf(", \"subcontractor\": ");
    Number(item.subTotal);
    std::printf(", \"equipment\": ");
    Number(item.equipTotal);
    std::printf(", \"other\": ");
    Number(item.otherTotal);
    std::printf(", \"grandTotal\": ");
    Number(item.grandTotal);
    std::printf("}");
  }
  std::printf("\n  ]\n}\n");
  TotalsFree(t);
  (void)EstFileClose(h, false);
  return 0;
}
