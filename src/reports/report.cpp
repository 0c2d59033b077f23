/*
 * Maps a report command to its printed definition and to the generator that makes its lines.
 * ReportDefine copies title, header and widths from a constant table into the PrintContext, and
 * ReportLinesPrint then picks the generator and hands it the sink. Both turn a work-breakdown
 * command into a list number by the same formula, so the two must change together. ReportWidthsSet
 * and ReportLineAlone change the column layout held in the context.
 */
#include "reports/report.h"

#include <cstdio>
#include <cstring>

#include "estimate/est_list.h"
#include "estimate/estimate_info.h"
#include "reports/report_generators.h"

namespace {

struct Definition {
  int command;
  const char* title;  // the list's name follows for the lists' reports
  const char* header;
  int columns;
  // Sized for the widest report, 11 columns; a wider one needs a larger array. Only the first
  // `columns` entries are used.
  int16_t widths[11];
};

// Widths in characters, negative right-aligned. The audit trail's date
// column holds a four-digit year.
const Definition kDefinitions[] = {
    {kReportTotals,
     "Totals",
     "CSI\tDivision\tLabor\tMat\tSubs\tEquip\tOther\tTotals\t",
     8,
     {-6, 18, -8, -8, -8, -8, -8, -10}},
    {kReportAuditTrail,
     "Takeoff Audit Trail",
     "Sect\tCode\tDescription\tQty\tunit\tDate\tTime\tLocation\t",
     8,
     {6, 6, 30, -8, 6, 10, 8, 15}},
    {kReportMaterials,
     "Bill of Materials by ",
     "Location\tDescription\tOrder Qty\tOrder Unit\tMat Price\tTotal\t",
     6,
     {8, 26, -8, 8, -8, -8}},
    {kReportMaterialsDetails,
     "Materials Details by ",
     "Location\tDescription\tTakeoff Qty\tTakeoff Unit\tConversion\tWaste\tOrder Qty\tOrder Unit\tMat Price\tTotal\t",
     10,
     {8, 26, -8, 8, -8, -8, -8, 8, -8, -8}},
    {kReportQuoteSheets,
     "Materials Quote Sheets by ",
     "Location\tDescription\tOrder Qty\tOrder Unit\tMat Price\tTotal\t",
     6,
     {8, 26, -8, 8, -8, -8}},
    {kReportWbsFirst,
     "Totals by ",
     "CSI\tDescription\tTakeoff Qty\tUnit\tLabor Total\tMat Total\tSubs Total\tEquip Total\tOther Total\tTotal "
     "Unit\tGrand Total\t",
     11,
     {-6, 20, -8, 6, -8, -8, -8, -8, -8, -8, -10}},
};

bool IsWbs(int command) {
  return command >= kReportWbsFirst && command <= kReportWbsLast && command != kReportWbsAssemblies;
}

// All work-breakdown commands share the single table row stored under kReportWbsFirst; the others
// must match their row exactly.
const Definition* DefinitionFind(int command) {
  int key = IsWbs(command) ? kReportWbsFirst : command;
  for (const Definition& d : kDefinitions)
    if (d.command == key) return &d;
  return nullptr;
}

}  // namespace

void ReportSubtitle(const uint8_t* info, char* out, size_t size) {
  // Without this, size - 1 below would wrap round for a zero size.
  if (size == 0) return;
  out[0] = '\0';
  if (!info) return;
  char project[kEstimateInfoSize], owner[kEstimateInfoSize];
  EstimateInfoText(info, 0, project, sizeof project);
  EstimateInfoText(info, 1, owner, sizeof owner);
  char full[2 * kEstimateInfoSize + 8];
  // The separator depends on the project alone: "Hall" and "Smith" give "Hall -- Smith", while an
  // empty project gives just "Smith".
  snprintf(full, sizeof full, "%s%s%s", project, project[0] ? " -- " : "", owner);
  size_t n = strlen(full);
  if (n > kReportSubtitleMax) n = kReportSubtitleMax;
  if (n > size - 1) n = size - 1;
  memcpy(out, full, n);
  out[n] = '\0';
}

bool ReportKnown(int command) { return DefinitionFind(command) != nullptr; }

// Clears every width before copying, so no column of an earlier layout survives. `widths` must
// therefore not point into pc->widths, and `columns` must lie within 0..kPrintMaxColumns.
void ReportWidthsSet(PrintContext* pc, const int16_t* widths, int columns) {
  memset(pc->widths, 0, sizeof pc->widths);
  memcpy(pc->widths, widths, sizeof widths[0] * static_cast<size_t>(columns));
  pc->columns = columns;
}

// Prints one line as a single column of the given width, then puts the report's layout back
// whether or not the sink stopped. The sink's answer is passed on, so the caller can end on 0.
int ReportLineAlone(PrintContext* pc, const ReportSink& out, const char* text, int16_t width) {
  int16_t saved[kPrintMaxColumns];
  memcpy(saved, pc->widths, sizeof saved);
  int columns = pc->columns;
  ReportWidthsSet(pc, &width, 1);
  int go = out.line(pc, text);
  memcpy(pc->widths, saved, sizeof saved);
  pc->columns = columns;
  return go;
}

Code ReportDefine(EstFileHandle* h, int command, PrintContext* pc) {
  const Definition* d = DefinitionFind(command);
  if (!d) return kFirstMessage;
  char name[64] = "";
  // The list name is read before anything is written to `pc`, so a failure leaves the context as
  // it was. Command 822, for example, reads the name of list 42.
  if (IsWbs(command)) {
    if (Code c = EstimateListName(h, static_cast<int16_t>(40 + command - kReportWbsFirst), name, sizeof name);
        c != kDone)
      return c;
  } else if (command >= kReportMaterials && command <= kReportQuoteSheets) {
    if (Code c = EstimateListName(h, kReportLocationList, name, sizeof name); c != kDone) return c;
  }
  snprintf(pc->title, sizeof pc->title, "%s%s", d->title, name);
  snprintf(pc->header, sizeof pc->header, "%s", d->header);
  ReportWidthsSet(pc, d->widths, d->columns);
  pc->pageNumbers = 1;
  pc->textAllowed = 1;
  pc->rangeKind = kPrintRangeEstimate;
  return kDone;
}

Code ReportLinesPrint(EstFileHandle* h, int command, PrintContext* pc, const ReportSink& out) {
  if (command == kReportTotals) return ReportTotalsPrint(h, pc, out);
  if (command == kReportAuditTrail) return ReportAuditPrint(h, pc, out);
  // This range test relies on the three materials commands being consecutive, 810 to 812.
  if (command >= kReportMaterials && command <= kReportQuoteSheets) return ReportMaterialsPrint(h, command, pc, out);
  if (IsWbs(command)) return ReportWbsPrint(h, static_cast<int16_t>(40 + command - kReportWbsFirst), pc, out);
  return kFirstMessage;
}
