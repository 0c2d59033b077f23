/*
 * Prints the estimate information as a two-column sheet through a ReportSink, for paper or a text
 * file. It borrows the context's widths and column count for its own layout, and each exit goes
 * through one lambda that puts them back. The rows come from a constant table, and the first 0
 * from the sink ends the sheet with 0.
 */
#include "reports/report_cover.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "estimate/estimate_info.h"
#include "reports/report_generators.h"

namespace {

constexpr char kCoverTitle[] = "Estimate Information";

// The labels in the order of the information's texts; the second address
// line has none and prints only with text; two empty lines stand before the
// contractor.
struct CoverRow {
  // An empty label still prints its tab, so the value stays in the second column.
  const char* label;
  int field;
  bool onlyWithText;
  bool spaceBefore;
};
const CoverRow kCoverRows[] = {
    {"Project Name:", 0, false, false},   {"Owner's Name:", 1, false, false},
    {"Address:", 2, false, false},        {"", 3, true, false},
    {"City:", 4, false, false},           {"State:", 5, false, false},
    {"Zip Code:", 6, false, false},       {"Contractor:", 7, false, true},
    {"Architect:", 8, false, false},      {"Engineer:", 9, false, false},
    {"Starting Date:", 10, false, false}, {"Job Size:", kEstimateInfoBuildingSize, false, false},
};

}  // namespace

int ReportCoverPrint(PrintContext* pc, const ReportSink& out, const uint8_t* info, int halfChars, int emptyLines,
                     bool paper) {
  int16_t saved[kPrintMaxColumns];
  memcpy(saved, pc->widths, sizeof saved);
  int savedColumns = pc->columns;
  // Hands its argument back, so a return can restore the layout and give the result in one step.
  auto restore = [&](int go) {
    memcpy(pc->widths, saved, sizeof saved);
    pc->columns = savedColumns;
    return go;
  };
  // The clamp keeps both half and -half within int16_t, and never lets a column have width 0,
  // which would drop it.
  int16_t half = static_cast<int16_t>(std::clamp(halfChars, 1, 32767));
  for (int i = 0; i < emptyLines; ++i)
    if (!out.line(pc, "")) return restore(0);
  // The title has 20 characters, so 10 are added: with half 40 the column is 50 wide and the title
  // fills 30 to 50, centred on 40.
  if (paper) {
    // Centred: one right-aligned column ending half the title past the middle.
    int16_t width = static_cast<int16_t>(-(half + static_cast<int>(strlen(kCoverTitle) + 1) / 2));
    ReportWidthsSet(pc, &width, 1);
    if (!out.line(pc, kCoverTitle)) return restore(0);
  }
  // Labels end at the middle and values start there.
  const int16_t widths[2] = {static_cast<int16_t>(-half), half};
  ReportWidthsSet(pc, widths, 2);
  // A text file has no alignment, so an empty first field moves the title into the value column;
  // this needs the two-column widths already set.
  if (!paper && !out.line(pc, (std::string("\t") + kCoverTitle + "\t").c_str())) return restore(0);
  for (int i = 0; i < 4; ++i)
    if (!out.line(pc, "")) return restore(0);
  char value[kEstimateInfoSize + 1];
  for (const CoverRow& row : kCoverRows) {
    std::string text;
    if (row.field == kEstimateInfoBuildingSize) {
      char size[kEstimateInfoSize], unit[kEstimateInfoSize];
      EstimateInfoText(info, kEstimateInfoBuildingSize, size, sizeof size);
      EstimateInfoText(info, kEstimateInfoUnit, unit, sizeof unit);
      text = std::string(size) + " " + unit;
    } else {
      EstimateInfoText(info, row.field, value, sizeof value);
      text = value;
    }
    // Tested before the spacing, so a skipped row leaves no gap.
    if (row.onlyWithText && text.empty()) continue;
    if (row.spaceBefore)
      for (int i = 0; i < 2; ++i)
        if (!out.line(pc, "")) return restore(0);
    if (!out.line(pc, (std::string(row.label) + "\t" + text + "\t").c_str())) return restore(0);
  }
  return restore(1);
}
