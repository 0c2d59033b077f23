// The takeoff audit trail: every item in stored order within the code range,
// with its quantity, unit, creation date and time, and location.
#include <cstdio>

#include "estimate/est_list.h"
#include "formula/units.h"
#include "platform/os/local_time.h"
#include "platform/os/text.h"
#include "reports/report_generators.h"
#include "sheet/number_format.h"
#include "store/record.h"
#include "store/table.h"

void ReportAuditLine(EstFileHandle* h, const EstItem& item, char* out, size_t size) {
  char code[sizeof item.itemCode + 1], description[sizeof item.description + 1];
  TextCopyN(code, sizeof code, item.itemCode, sizeof item.itemCode);
  TextCopyN(description, sizeof description, item.description, sizeof item.description);
  // The quantity without decimals; one blank near zero.
  char quantity[48] = " ";
  if (item.quantity <= -0.00001 || item.quantity >= 0.00001) NumberText(item.quantity, 5, quantity, sizeof quantity);
  char unit[kUnitNameSize];
  UnitFieldCurrentName(item.takeoffUnit, kUnitWhichOwn, unit);
  // The time stamp is unsigned seconds: dates after 2038 read as they were
  // stored. Years print with four digits.
  LocalTime t{};
  LocalTimeBreak(static_cast<int64_t>(static_cast<uint32_t>(item.created)), &t);
  // The location, or one blank when the item has none.
  char location[64] = " ";
  int16_t entry = item.wbs[kReportLocationList - 40];
  if (entry != 0 && EstimateListEntryText(h, kReportLocationList, entry, location, sizeof location) != kDone)
    location[0] = '\0';
  snprintf(out, size, "%ld\t%s\t%s\t%s\t%s\t%d/%2d/%4d\t%d:%02d:%02d\t%s\t", static_cast<long>(item.minorSection), code,
           description, quantity, unit, t.month, t.day, t.year, t.hour, t.minute, t.second, location);
}

Code ReportAuditPrint(EstFileHandle* h, PrintContext* pc, const ReportSink& out) {
  int32_t count = TableCount(h, kTableLists, kItemRecordType);
  for (int32_t i = 0; i < count; ++i) {
    EstItem item;
    if (Code c = RecordRead(h, kTableLists, kItemRecordType, i, &item, sizeof item); c != kDone) return c;
    if (item.minorSection < pc->rangeFrom || item.minorSection > pc->rangeTo) continue;
    char line[512];
    ReportAuditLine(h, item, line, sizeof line);
    if (!out.line(pc, line)) break;  // cancelled: a quiet stop
  }
  return kDone;
}
