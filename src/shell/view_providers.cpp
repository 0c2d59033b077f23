#include "shell/view_providers.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "estimate/estimate_file.h"
#include "estimate/estimate_info.h"
#include "estimate/item.h"
#include "estimate/totals.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/window.h"
#include "store/est_file.h"
#include "store/item_cache.h"
#include "store/record.h"
#include "store/store_hooks.h"
#include "store/table.h"

namespace {

// The estimate the providers read; the doc lives as long as the shell.
const EstimateDoc* g_doc = nullptr;
char g_text[256];
SpreadCell g_cell;

EstFileHandle* Handle() { return g_doc ? g_doc->handle : nullptr; }

const SpreadCell* Cell(const char* text, uint16_t align) {
  snprintf(g_text, sizeof g_text, "%s", text);
  g_cell = SpreadCell{g_text, static_cast<uint16_t>(strlen(g_text)), 0, align, SPF_ALIGN, 0};
  return &g_cell;
}

// ---- The Totals Page ----------------------------------------------------------------------------------------------

SpreadColumn g_totalsColumns[4] = {{80, 0, 0, 0}, {112, 0, 0, 8}, {240, 0, SPC_LEFT | SPC_TEXT, 22}, {96, 0, 0, 31}};
char g_totalsLabels[] = "Percent\0Dollar Amount\0Category\0Hours";
SpreadLayout g_totalsLayout{4, 4, 0, g_totalsColumns, g_totalsLabels};

uint16_t TotalsRowCount(SpreadProvider*) {
  EstFileHandle* h = Handle();
  Totals* t = TotalsCurrent();
  if (!h || !t) return 0;
  if (ItemCacheFlush(h) >= kFirstMessage || TotalsCompute(h, t) >= kFirstMessage) return 0;
  return static_cast<uint16_t>(t->rowCount);
}

const SpreadCell* TotalsGetCell(SpreadProvider*, uint16_t row, uint16_t column) {
  char text[128];
  TotalsCellText(row, column, text, sizeof text);
  return Cell(text, column == 2 ? SPC_LEFT : 0);
}

// The grid paints a row only when its provider hands it the row's data; the
// cells here are made from the estimate, so every counted row has some.
const SpreadRow* AnyRow(SpreadProvider*, uint16_t row) {
  static SpreadRow shown;
  static uint16_t number;
  number = row;
  shown = SpreadRow{&number, sizeof number, {}};
  return &shown;
}

uint16_t NoEdit(SpreadProvider*, uint16_t, uint16_t) { return 0; }
uint32_t NoSet(SpreadProvider*, uint16_t, uint16_t, const char*) { return 0; }

// ---- The items, until the filters lay them out ----------------------------------------------------------------------

SpreadColumn g_itemColumns[5] = {
    {56, 0, SPC_LEFT | SPC_TEXT, 0}, {320, 0, SPC_LEFT | SPC_TEXT, 8}, {96, 0, 0, 20}, {96, 0, 0, 29}, {112, 0, 0, 40}};
char g_itemLabels[] = "Section\0Description\0Quantity\0Unit Price\0Grand Total";
SpreadLayout g_itemLayout{5, 5, 1, g_itemColumns, g_itemLabels};

uint16_t ItemRowCount(SpreadProvider*) {
  EstFileHandle* h = Handle();
  if (!h) return 0;
  int32_t n = TableCount(h, kTableLists, kItemRecordType);
  return static_cast<uint16_t>(n < 0 ? 0 : n > 32767 ? 32767 : n);
}

const SpreadCell* ItemGetCell(SpreadProvider*, uint16_t row, uint16_t column) {
  EstFileHandle* h = Handle();
  EstItem item;
  if (!h || RecordRead(h, kTableLists, kItemRecordType, row, &item, sizeof item) != kDone) return Cell("", 0);
  // With Show Gross Costs on, each item shows carrying its share of the markups.
  if (g_hookGrossCostsShown() && !(item.flags & kItemGrossCopy))
    g_hookGrossView(h, -1, reinterpret_cast<uint8_t*>(&item));
  char text[128];
  switch (column) {
    case 0:
      snprintf(text, sizeof text, "%d", item.minorSection);
      return Cell(text, SPC_LEFT);
    case 1:
      snprintf(text, sizeof text, "%.69s", item.description);
      return Cell(text, SPC_LEFT);
    case 2:
      NumberWithCommas(item.quantity, 2, text, sizeof text);
      return Cell(text, 0);
    case 3:
      NumberWithCommas(item.totalUnitPrice, 2, text, sizeof text);
      return Cell(text, 0);
    default:
      NumberWithCommas(item.grandTotal, 2, text, sizeof text);
      return Cell(text, 0);
  }
}

}  // namespace

void NumberWithCommas(double v, int decimals, char* out, size_t size) {
  if (!std::isfinite(v)) {
    snprintf(out, size, "!TooLarge!");
    return;
  }
  char raw[64];
  snprintf(raw, sizeof raw, "%.*f", decimals, std::fabs(v));
  if (strlen(raw) > 24) {
    snprintf(out, size, "!TooLarge!");
    return;
  }
  const char* dot = strchr(raw, '.');
  size_t whole = dot ? static_cast<size_t>(dot - raw) : strlen(raw);
  std::string_view digits(raw, whole);
  char buf[96];
  size_t n = 0;
  bool negative = v < 0 && strspn(raw, "0.") != strlen(raw);
  if (negative) buf[n++] = '-';
  for (size_t i = 0; i < whole; ++i) {
    if (i > 0 && (whole - i) % 3 == 0) buf[n++] = ',';
    buf[n++] = digits[i];
  }
  if (dot) {
    size_t rest = strlen(dot);
    memcpy(buf + n, dot, rest);
    n += rest;
  }
  buf[n] = '\0';
  snprintf(out, size, "%s", buf);
}

void TotalsCellText(int row, int column, char* out, size_t size) {
  out[0] = '\0';
  Totals* t = TotalsCurrent();
  if (!t || row < 0 || row >= t->rowCount) return;
  static const char* const kCategory[] = {"  Labor", "  Material", "  Subcontractor", "  Equipment", "  Other"};
  const TotalsRow& r = t->rows[row];
  char a[64];
  auto amount = [&](double v) { NumberWithCommas(v, 0, out, size); };
  auto percent = [&](double p) {
    NumberWithCommas(p, 1, a, sizeof a);
    snprintf(out, size, "%s %%", a);
  };
  double jobSize = 0;
  char unit[8] = "";
  if (EstFileHandle* h = Handle())
    if (const uint8_t* info = EstimateInfoRead(h)) {
      char full[64];
      jobSize = EstimateInfoBuildingSize(info, full, sizeof full);
      snprintf(unit, sizeof unit, "%.4s", full);
    }
  switch (r.type) {
    case kTotalsRowCategory:
      if (column == 0) percent(t->share[r.index] * 100);
      if (column == 1) amount(t->category[r.index]);
      if (column == 2) snprintf(out, size, "%s", kCategory[r.index]);
      if (column == 3 && (r.index == 0 || r.index == 3)) NumberWithCommas(t->hours[r.index], 1, out, size);
      return;
    case kTotalsRowNetCosts:
    case kTotalsRowAfterNet:
    case kTotalsRowAfterGross: {
      double v = r.type == kTotalsRowNetCosts   ? t->netCosts
                 : r.type == kTotalsRowAfterNet ? t->afterNet
                                                : t->afterGross;
      if (column == 1) amount(v);
      if (column == 2) snprintf(out, size, "%s", r.type == kTotalsRowNetCosts ? "  Net Costs Subtotal" : "  SubTotal");
      return;
    }
    case kTotalsRowNetMarkup:
    case kTotalsRowGrossMarkup:
    case kTotalsRowTax: {
      const MarkupRecord& m = t->markups[r.index];
      double rate = m.rate, amt = m.amount;
      if (column == 0) {
        double base = r.type == kTotalsRowTax ? t->afterGross : t->afterNet;
        double shown = m.percent ? rate : base != 0 ? amt / base * 100 : 0;
        if (shown != 0 && std::isfinite(shown)) percent(shown);
      }
      if (column == 1) amount(amt);
      if (column == 2) snprintf(out, size, "%.35s", m.name);
      return;
    }
    case kTotalsRowBond: {
      double amt = t->bonds[r.index].amount;
      if (column == 1) amount(amt);
      if (column == 2) snprintf(out, size, "%.35s", t->bonds[r.index].name);
      return;
    }
    case kTotalsRowTotal:
    case kTotalsRowWithTaxes: {
      double total = r.type == kTotalsRowTotal ? t->total : t->totalWithTaxes;
      if (column == 0 && jobSize != 0) {
        NumberWithCommas(jobSize, 0, a, sizeof a);
        snprintf(out, size, "%s %s", a, unit);
      }
      if (column == 1) amount(total);
      if (column == 2)
        snprintf(out, size, "%s", r.type == kTotalsRowTotal ? "  Total Estimate" : "  Total Estimate with Taxes");
      if (column == 3 && jobSize != 0) {
        NumberWithCommas(total / jobSize, 2, a, sizeof a);
        snprintf(out, size, "$%s/%s", a, unit);
      }
      return;
    }
    default:
      return;
  }
}

void ViewProvidersInstall(HWND grid, const EstimateDoc* doc, int view) {
  // The same view of the same estimate only counts its rows again, so the
  // grid keeps its position.
  static HWND lastGrid = 0;
  static const EstFileHandle* lastHandle = nullptr;
  static int lastView = -1;
  const EstFileHandle* handle = doc ? doc->handle : nullptr;
  if (grid == lastGrid && handle == lastHandle && view == lastView && IsWindow(grid)) {
    SendMessage(grid, SPM_REFRESHROWS, 0, 0);
    return;
  }
  lastGrid = grid;
  lastHandle = handle;
  lastView = view;
  g_doc = doc;
  SpreadProvider p{};
  if (doc && doc->handle) {
    if (view == 1) {
      p.GetRowCount = &TotalsRowCount;
      p.GetCell = &TotalsGetCell;
    } else {
      p.GetRowCount = &ItemRowCount;
      p.GetCell = &ItemGetCell;
    }
    p.GetRow = &AnyRow;
    p.CanEdit = &NoEdit;
    p.SetCell = &NoSet;
  }
  SendMessage(grid, SPM_SETLAYOUT, 0, reinterpret_cast<LPARAM>(view == 1 ? &g_totalsLayout : &g_itemLayout));
  SendMessage(grid, SPM_SETPROVIDER, 0, reinterpret_cast<LPARAM>(&p));
}
