// The bills of materials by location: the items grouped by location, then
// by the item database's materials class, under a location heading, a class
// name and the class's column labels; a rule after each location.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "estimate/est_list.h"
#include "estimate/sort_definition.h"
#include "formula/units.h"
#include "itemdb/item_lookup.h"
#include "platform/os/text.h"
#include "reports/report_generators.h"
#include "reports/report_view.h"
#include "sheet/number_format.h"

namespace {

constexpr int kFieldLocation = 33;
constexpr int kFieldMaterialsClass = 52;
constexpr int16_t kHeadingWidth = 40;
constexpr char kSubHeader[] = "\t\tOrder Qty\tOrder Unit\tMat Price\tTotal\t";
// The two leading tabs leave the location and description columns without a label. Eight labels
// follow, matching the ten cells ItemLine makes for the details report; the other reports have
// six.
constexpr char kSubHeaderDetails[] =
    "\t\tTakeoff Qty\tTakeoff Unit\tConversion\tWaste\tOrder Qty\tOrder Unit\tMat Price\tTotal";

std::string Number(double v, int format, bool currency) {
  char text[48];
  NumberCellText(v, format, text, sizeof text, currency);
  return text;
}

std::string UnitName(const UnitField& f) {
  char unit[kUnitNameSize];
  UnitFieldCurrentName(f, kUnitWhichOwn, unit);
  return unit;
}

// The item's line; the location column stays blank.
std::string ItemLine(int command, const EstItem& r) {
  // One byte more than the field, so a description that fills it completely still gets its
  // terminator.
  char description[sizeof r.description + 1];
  TextCopyN(description, sizeof description, r.description, sizeof r.description);
  std::string line = std::string("\t") + description + "\t";
  if (command == kReportMaterialsDetails)
    line += Number(r.quantity, 5, false) + "\t" + UnitName(r.takeoffUnit) + "\t" + Number(r.matConv, 1, false) + "\t" +
            Number(r.matWaste, 5, false) + "\t";
  line += Number(r.matQuantity, 2, false) + "\t" + UnitName(r.matUnit) + "\t";
  // Quote sheets show underscores in place of price and total, one for each byte of the field's
  // type.
  if (command == kReportQuoteSheets)
    line += std::string(sizeof r.matPrice, '_') + "\t" + std::string(sizeof r.matTotal, '_') + "\t";
  else
    line += Number(r.matPrice, 2, true) + "\t" + Number(r.matTotal, 5, true) + "\t";
  return line;
}

}  // namespace

Code ReportMaterialsPrint(EstFileHandle* h, int command, PrintContext* pc, const ReportSink& out) {
  // Sorting by location and then class puts equal items next to each other, so the loop below
  // finds a new group just by comparing a row with the one before.
  SortKey keys[2] = {SortKeyForField(kFieldLocation), SortKeyForField(kFieldMaterialsClass)};
  int16_t table = 0;
  std::vector<ReportRowKey> rows;
  if (Code c = ReportViewOpen(h, 2, keys, kSortSeparators, &table, &rows); c != kDone) return c;
  std::vector<uint8_t> keep;
  ReportRowsKeep(rows.data(), static_cast<int32_t>(rows.size()), pc->rangeFrom, pc->rangeTo, &keep);
  const char* subHeader = command == kReportMaterialsDetails ? kSubHeaderDetails : kSubHeader;
  int32_t location = -1;
  std::string className;
  bool first = true;  // nothing printed for a location yet
  for (size_t i = 0; i < rows.size(); ++i) {
    if (!keep[i]) continue;
    EstItem r;
    if (Code c = ReportViewRow(h, table, static_cast<int32_t>(i), &r); c != kDone) return c;
    // The separators asked for with kSortSeparators arrive as placeholder rows, and each kept one
    // becomes a rule.
    if (r.recordType == kTypeFreePlaceholder) {
      out.rule(pc, 1, pc->columns);
      continue;
    }
    if (r.recordType != kTypeItem) continue;
    DbItemKey key{};
    key.minSec = r.minorSection;
    memcpy(key.itemCode, r.itemCode, sizeof key.itemCode);
    ItemFactValue fact{};
    // An item whose materials class is not found or has no name is left out of the report.
    if (ItemFactLookup(kFactClass, key, &fact) != kDone || fact.name[0] == '\0') continue;
    int16_t entry = r.wbs[kReportLocationList - 40];
    bool headed = false;
    if (entry != location) {
      // A new location starts its classes afresh: its first class gets its
      // heading even when the previous location ended with it.
      location = entry;
      className.clear();
      first = true;
      char name[80] = "";
      // A location whose name cannot be read gets an empty heading, and its items are still
      // printed.
      if (EstimateListEntryText(h, kReportLocationList, entry, name, sizeof name) != kDone) name[0] = '\0';
      if (!out.line(pc, "") || !ReportLineAlone(pc, out, name, kHeadingWidth)) return kDone;
      headed = true;
    }
    // For the rows (1, Pipe), (1, Pipe), (2, Pipe) the first prints both headings, the second
    // none, and the third both again, because the change of location set `first`.
    if (first || className != fact.name) {
      className = fact.name;
      first = false;
      // `headed` keeps the spacing to one empty line: a new location has already printed it above
      // its own heading, while a mere change of class prints it here.
      if ((!headed && !out.line(pc, "")) || !ReportLineAlone(pc, out, fact.name, kHeadingWidth) ||
          !out.line(pc, subHeader))
        return kDone;
    }
    if (!out.line(pc, ItemLine(command, r).c_str())) return kDone;
  }
  return kDone;
}
