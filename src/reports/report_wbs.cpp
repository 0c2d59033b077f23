// Totals by a work-breakdown list: the items grouped by their entry of the
// list, each group under the entry's name and closed by its subtotal.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "estimate/est_list.h"
#include "estimate/item_fields.h"
#include "estimate/sort_definition.h"
#include "formula/units.h"
#include "platform/os/text.h"
#include "reports/report_generators.h"
#include "reports/report_view.h"
#include "sheet/number_format.h"

namespace {

constexpr int kFieldLocation = 33;  // a list field: the key of any list is made from it
constexpr int16_t kHeadingWidth = 40;
constexpr int kColumns = 11;

std::string Number(double v, int format, bool currency) {
  char text[48];
  NumberCellText(v, format, text, sizeof text, currency);
  return text;
}

// The line of an item or of a subtotal (description "Total  ", the totals only).
std::string WbsLine(const EstItem& r) {
  bool total = r.recordType == kTypeScratch33;
  std::string line;
  if (!total) {
    char code[16], description[sizeof r.description + 1], unit[kUnitNameSize];
    snprintf(code, sizeof code, "%lu", static_cast<unsigned long>(static_cast<uint32_t>(r.minorSection)));
    TextCopyN(description, sizeof description, r.description, sizeof r.description);
    UnitFieldCurrentName(r.takeoffUnit, kUnitWhichOwn, unit);
    line = std::string(code) + "\t" + description + "\t" + Number(r.quantity, 5, false) + "\t" + unit + "\t";
  } else {
    line = "\tTotal  \t\t\t";
  }
  line += Number(r.laborTotal, 5, true) + "\t" + Number(r.matTotal, 5, true) + "\t" + Number(r.subTotal, 5, true) +
          "\t" + Number(r.equipTotal, 5, true) + "\t" + Number(r.otherTotal, 5, true) + "\t";
  line += (total ? std::string() : Number(r.totalUnitPrice, 2, true)) + "\t" + Number(r.grandTotal, 5, true) + "\t";
  return line;
}

}  // namespace

Code ReportWbsPrint(EstFileHandle* h, int16_t list, PrintContext* pc, const ReportSink& out) {
  SortKey key = SortKeyForField(kFieldLocation);
  int index = list - 40;
  key.fieldOffset = static_cast<int16_t>(offsetof(EstItem, wbs) + 2 * index);
  key.kindArg = static_cast<int16_t>(index);
  int16_t table = 0;
  std::vector<ReportRowKey> rows;
  if (Code c = ReportViewOpen(h, 1, &key, kSortTotals, &table, &rows); c != kDone) return c;
  std::vector<uint8_t> keep;
  ReportRowsKeep(rows.data(), static_cast<int32_t>(rows.size()), pc->rangeFrom, pc->rangeTo, &keep);
  int32_t entry = -1;  // the entry of the last item printed
  for (size_t i = 0; i < rows.size(); ++i) {
    if (!keep[i]) continue;
    EstItem r;
    if (Code c = ReportViewRow(h, table, static_cast<int32_t>(i), &r); c != kDone) return c;
    if (r.recordType == kTypeItem) {
      int16_t value;
      memcpy(&value, reinterpret_cast<const uint8_t*>(&r) + key.fieldOffset, sizeof value);
      if (value != entry) {
        entry = value;
        char name[80] = "";
        if (Code c = EstimateListEntryText(h, list, value, name, sizeof name); c != kDone) name[0] = '\0';
        if (!out.line(pc, "") || !ReportLineAlone(pc, out, name, kHeadingWidth)) return kDone;
      }
    } else if (r.recordType == kTypeScratch33) {
      out.rule(pc, 2, kColumns);
    } else {
      continue;
    }
    if (!out.line(pc, WbsLine(r).c_str())) return kDone;
  }
  return kDone;
}
