// The Totals report: the estimate by CSI division (heading totals without
// the items), their sums, then the lower part of the Totals Page.
#include <cstdio>
#include <cstring>
#include <vector>

#include "estimate/item_fields.h"
#include "estimate/sort_definition.h"
#include "estimate/totals.h"
#include "itemdb/item_lookup.h"
#include "reports/report_generators.h"
#include "reports/report_view.h"
#include "sheet/number_format.h"

namespace {

constexpr int kFieldDivisionCode = 50;
constexpr int32_t kTotalsViewOptions = kSortHideDetails | kSortSeparators | kSortHeadingTotals;
// The Totals Page from its net costs subtotal on.
constexpr int kTotalsPageFirstRow = 6;
constexpr int16_t kTotalsPageWidths[] = {10, -54, -10};

// A number without decimals, blank near zero.
std::string Whole(double v) {
  char text[48];
  NumberCellText(v, 5, text, sizeof text);
  return text;
}

// The five part totals and the grand total, each closed by a tab. The division rows and the Totals
// line both use it, so their columns agree.
std::string SumsText(const EstItem& r) {
  return Whole(r.laborTotal) + "\t" + Whole(r.matTotal) + "\t" + Whole(r.subTotal) + "\t" + Whole(r.equipTotal) + "\t" +
         Whole(r.otherTotal) + "\t" + Whole(r.grandTotal) + "\t";
}

// The Category and Dollar Amount texts of Totals Page row `row`.
void TotalsPageCells(const Totals* t, int row, std::string* category, std::string* amount) {
  // Cleared first so that the default case below, which returns early, leaves two empty texts.
  category->clear();
  amount->clear();
  const TotalsRow& r = t->rows[row];
  double v = 0;
  char name[40] = "";
  switch (r.type) {
    case kTotalsRowNetCosts:
      v = t->netCosts;
      snprintf(name, sizeof name, "  Net Costs Subtotal");
      break;
    case kTotalsRowAfterNet:
    case kTotalsRowAfterGross:
      v = r.type == kTotalsRowAfterNet ? t->afterNet : t->afterGross;
      snprintf(name, sizeof name, "  SubTotal");
      break;
    case kTotalsRowNetMarkup:
    case kTotalsRowGrossMarkup:
    case kTotalsRowTax:
      v = t->markups[r.index].amount;
      // The precision stops the copy at 35 characters, which fits name[40] and needs no terminator
      // within those 35.
      snprintf(name, sizeof name, "%.35s", t->markups[r.index].name);
      break;
    case kTotalsRowBond:
      v = t->bonds[r.index].amount;
      snprintf(name, sizeof name, "%.35s", t->bonds[r.index].name);
      break;
    case kTotalsRowTotal:
      v = t->total;
      snprintf(name, sizeof name, "  Total Estimate");
      break;
    case kTotalsRowWithTaxes:
      v = t->totalWithTaxes;
      snprintf(name, sizeof name, "  Total Estimate with Taxes");
      break;
    default:
      return;  // a blank row
  }
  char text[48];
  NumberText(v, 5, text, sizeof text);
  *category = name;
  *amount = text;
}

}  // namespace

Code ReportTotalsPrint(EstFileHandle* h, PrintContext* pc, const ReportSink& out) {
  SortKey key = SortKeyForField(kFieldDivisionCode);
  int16_t table = 0;
  std::vector<ReportRowKey> rows;
  if (Code c = ReportViewOpen(h, 1, &key, kTotalsViewOptions, &table, &rows); c != kDone) return c;
  std::vector<uint8_t> keep;
  // The view hides the item rows, so a heading total is kept by its own code and a separator by
  // the code of the heading row before it.
  ReportRowsKeep(rows.data(), static_cast<int32_t>(rows.size()), pc->rangeFrom, pc->rangeTo, &keep);
  // The printed rows' sums; the grand total is their sum too.
  EstItem sums{};
  for (size_t i = 0; i < rows.size(); ++i) {
    if (!keep[i]) continue;
    EstItem r;
    if (Code c = ReportViewRow(h, table, static_cast<int32_t>(i), &r); c != kDone) return c;
    std::string line;
    // A placeholder row takes no part in the sums and goes out as an empty line.
    if (r.recordType != kTypeFreePlaceholder) {
      ItemFactValue division{};
      DbItemKey dbKey{};
      dbKey.minSec = r.minorSection;
      char code[16] = "";
      // When the lookup fails the row still prints its sums, with code and name empty.
      if (ItemFactLookup(kFactDivision, dbKey, &division) == kDone)
        snprintf(code, sizeof code, "%ld", static_cast<long>(division.code));
      else
        division.name[0] = '\0';
      line = std::string(code) + "\t" + division.name + "\t" + SumsText(r);
      sums.laborTotal += r.laborTotal;
      sums.matTotal += r.matTotal;
      sums.subTotal += r.subTotal;
      sums.equipTotal += r.equipTotal;
      sums.otherTotal += r.otherTotal;
    }
    // A sink that stops ends the whole report here, without the Totals line or the Totals Page,
    // and this still counts as done.
    if (!out.line(pc, line.c_str())) return kDone;
  }
  // Added up from the five sums and not from the rows' own grandTotal: 100 + 50 + 0 + 20 + 5 gives
  // 175.
  sums.grandTotal = sums.laborTotal + sums.matTotal + sums.subTotal + sums.equipTotal + sums.otherTotal;
  if (!out.line(pc, "") || !out.line(pc, ("\tTotals\t" + SumsText(sums)).c_str())) return kDone;
  for (int i = 0; i < 3; ++i)
    if (!out.line(pc, "")) return kDone;
  // The Totals Page below the category rows.
  Totals* t = TotalsCurrent();
  if (!t) return kOutOfMemory;
  // Only a failure code ends the report; another code that is not kDone lets the page print. The
  // call is given no print range, so this part can differ from the sums above when a range is set.
  if (Code c = TotalsCompute(h, t); CodeIsFailure(c)) return c;
  // Set only now, because a sink such as kReportTextSink lays out each line with the widths pc has
  // at that moment, and the division lines above need their own.
  ReportWidthsSet(pc, kTotalsPageWidths, 3);
  for (int row = kTotalsPageFirstRow; row < t->rowCount; ++row) {
    std::string category, amount;
    TotalsPageCells(t, row, &category, &amount);
    if (!out.line(pc, ("\t" + category + "\t" + amount + "\t").c_str())) break;
  }
  return kDone;
}
