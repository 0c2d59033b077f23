// The export table of the Totals Page.
#include "exchange/export_totals.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "estimate/totals.h"
#include "platform/os/text.h"

namespace {

const char* const kCategory[] = {"  Labor", "  Material", "  Subcontractor", "  Equipment", "  Other"};

// The cell points at `text` and copies nothing, so the text must last until the row is written;
// the literals and the names inside Totals do. `max` bounds the length of a name field, and a text
// of length zero turns the cell into an empty one.
void Text(ExportCell* c, const char* text, size_t max) {
  c->kind = kExportText;
  c->text = text;
  c->length = TextFieldLength(text, max);
  if (c->length == 0) c->kind = kExportEmpty;
}

// An empty suffix becomes null, the form ExportCell uses for "none".
void Number(ExportCell* c, double v, int decimals, const char* suffix = nullptr, bool currency = false) {
  c->kind = kExportNumber;
  c->number = v;
  c->decimals = static_cast<uint8_t>(decimals);
  c->grouped = 1;
  c->currency = currency;
  c->suffix = suffix && *suffix ? suffix : nullptr;
}

// Fills the cells a row type has and leaves the others untouched. The caller must therefore hand
// in zeroed cells and a plain style, as WriteRows does, or values of the row before would show
// through.
Code TotalsRowCells(void* ctx, int32_t row, ExportCell* cells, uint8_t* style) {
  auto* s = static_cast<ExportTotals*>(ctx);
  const Totals& t = *s->totals;
  const TotalsRow& r = t.rows[row];
  switch (r.type) {
    case kTotalsRowBlank:
      *style = kExportRowSeparator;
      return kDone;
    case kTotalsRowCategory:
      // The share is a fraction: 0.25 is shown as 25.0 %.
      Number(&cells[0], t.share[r.index] * 100, 1, " %");
      Number(&cells[1], t.category[r.index], 0);
      Text(&cells[2], kCategory[r.index], 32);
      // Hours go with labor (0) and equipment (3); the other categories leave the column empty.
      if (r.index == 0 || r.index == 3) Number(&cells[3], t.hours[r.index], 1);
      return kDone;
    case kTotalsRowNetCosts:
    case kTotalsRowAfterNet:
    case kTotalsRowAfterGross:
      *style = kExportRowTotal;
      Number(&cells[1],
             r.type == kTotalsRowNetCosts   ? t.netCosts
             : r.type == kTotalsRowAfterNet ? t.afterNet
                                            : t.afterGross,
             0);
      Text(&cells[2], r.type == kTotalsRowNetCosts ? "  Net Costs Subtotal" : "  SubTotal", 32);
      return kDone;
    case kTotalsRowNetMarkup:
    case kTotalsRowGrossMarkup:
    case kTotalsRowTax: {
      const MarkupRecord& m = t.markups[r.index];
      // A tax is measured against the subtotal after gross markups, both kinds of markup against
      // the one after net markups.
      const double base = r.type == kTotalsRowTax ? t.afterGross : t.afterNet;
      // A markup entered as an amount gets its percentage worked out: 500 on a base of 10000 shows
      // 5.0 %. A zero base gives 0, and a 0 leaves the cell empty.
      const double shown = m.percent ? m.rate : base != 0 ? m.amount / base * 100 : 0;
      if (shown != 0 && std::isfinite(shown)) Number(&cells[0], shown, 1, " %");
      Number(&cells[1], m.amount, 0);
      Text(&cells[2], m.name, 35);
      return kDone;
    }
    case kTotalsRowBond:
      Number(&cells[1], t.bonds[r.index].amount, 0);
      Text(&cells[2], t.bonds[r.index].name, 35);
      return kDone;
    case kTotalsRowTotal:
    case kTotalsRowWithTaxes: {
      *style = kExportRowTotal;
      const double total = r.type == kTotalsRowTotal ? t.total : t.totalWithTaxes;
      // A job size of 0 means none and would also be a divisor below. With 2000 "sqft" and a total
      // of 300000 the row shows 2,000 sqft and $150.00/sqft.
      if (s->jobSize != 0) Number(&cells[0], s->jobSize, 0, s->sizeUnit);
      Number(&cells[1], total, 0);
      Text(&cells[2], r.type == kTotalsRowTotal ? "  Total Estimate" : "  Total Estimate with Taxes", 32);
      if (s->jobSize != 0) Number(&cells[3], total / s->jobSize, 2, s->perUnit, true);
      return kDone;
    }
    default:
      return kDone;
  }
}

}  // namespace

void ExportTotalsTable(ExportTotals* s, const char* title, ExportTable* t) {
  *t = ExportTable{};
  // Cells hand out pointers to these suffixes, so they are built in `s`, not in locals.
  std::snprintf(s->perUnit, sizeof s->perUnit, "/%.4s", s->unit);
  if (s->unit[0])
    std::snprintf(s->sizeUnit, sizeof s->sizeUnit, " %.4s", s->unit);
  else
    s->sizeUnit[0] = '\0';
  t->title = title;
  t->sheetName = "Totals";
  t->columnCount = 4;
  // The widths of the Totals Page layout, in characters.
  t->columns[0] = ExportColumn{"Percent", 10};
  t->columns[1] = ExportColumn{"Dollar Amount", 15};
  t->columns[2] = ExportColumn{"Category", 30};
  t->columns[3] = ExportColumn{"Hours", 12};
  // Without totals the table has its header and no rows.
  t->rowCount = s->totals ? s->totals->rowCount : 0;
  t->row = &TotalsRowCells;
  t->ctx = s;
}
