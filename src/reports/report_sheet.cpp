// The estimate view report: the sheet's columns and cell texts as lines.
#include "reports/report_sheet.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "reports/report_view.h"
#include "sheet/filter.h"
#include "sheet/sheet_content.h"
#include "store/item_cache.h"

namespace {

constexpr int kEighths = 8;
constexpr uint16_t kLeftAligned = 0x0001;

// Appends `text` (n characters) to the line, cut where the line is full.
void Append(char* line, size_t* used, const char* text, size_t n) {
  // The buffer holds kReportSheetLineMax + 1 bytes, so the room counted here leaves one for the
  // terminator. With 250 characters used, a ten-character text gives only its first five.
  size_t room = static_cast<size_t>(kReportSheetLineMax) - *used;
  if (n > room) n = room;
  std::memcpy(line + *used, text, n);
  *used += n;
  line[*used] = '\0';
}

}  // namespace

int ReportSheetColumnsOfFilter(const Filter* f, ReportSheetColumn* columns) {
  // The caller's array needs an entry for each column counted here, so kPrintMaxColumns entries
  // are enough for any filter.
  int count = std::min<int>(f->header->columnCount, kPrintMaxColumns);
  for (int i = 0; i < count; ++i) {
    FilterColumn c;
    std::memcpy(&c, &f->columns[i], sizeof c);
    // A width spec of -250 gives 250 * 100 / 1000 = 25 characters. A fixed width leaves 0 here,
    // which ReportSheetDefine does not read.
    int chars = c.widthSpec < 0 ? -c.widthSpec * kReportSheetNotionalChars / 1000 : 0;
    columns[i] = ReportSheetColumn{c.widthSpec, static_cast<int16_t>(chars), c.flags, FilterLabel(f, i)};
  }
  return count;
}

void ReportSheetDefine(const ReportSheetColumn* columns, int count, const char* filterName, PrintContext* pc) {
  count = std::clamp(count, 0, kPrintMaxColumns);
  std::snprintf(pc->title, sizeof pc->title, "%s", filterName && filterName[0] ? filterName : kReportSheetTitle);
  size_t used = 0;
  pc->header[0] = '\0';
  for (int i = 0; i < count; ++i) {
    const ReportSheetColumn& c = columns[i];
    // A share of the window prints as wide as it shows; a fixed width is
    // counted in eighths of a character.
    int chars = c.widthSpec < 0 ? c.chars : c.widthSpec / kEighths;
    chars = std::clamp(chars, 0, static_cast<int>(INT16_MAX));
    // The sign carries the alignment: a left-aligned column 12 wide is stored as 12, a
    // right-aligned one as -12.
    pc->widths[i] = static_cast<int16_t>(c.flags & kLeftAligned ? chars : -chars);
    // Stopping two bytes short keeps room for this column's tab and the terminator when a label is
    // cut. Once the header is full, later columns add nothing to it but still get their widths.
    for (const char* p = c.label; *p && used + 2 < sizeof pc->header; ++p) pc->header[used++] = *p == '\n' ? ' ' : *p;
    if (used + 1 < sizeof pc->header) pc->header[used++] = '\t';
    pc->header[used] = '\0';
  }
  // Clears widths that a longer earlier layout may have left in pc.
  for (int i = count; i < kPrintMaxColumns; ++i) pc->widths[i] = 0;
  pc->columns = count;
  pc->pageNumbers = 1;
  pc->textAllowed = 1;
  pc->rangeKind = kPrintRangeEstimate;
}

Code ReportSheetPrint(SheetContent* c, int count, PrintContext* pc, const ReportSink& out) {
  if (!c->h) return kDone;
  count = std::clamp(count, 0, kPrintMaxColumns);
  std::vector<ReportRowKey> rows;
  // The index of a key is also the row number given to SheetCellText below, so the item cache's
  // table and the sheet must list the same rows in the same order.
  if (Code k = ReportViewKeys(c->h, ItemCacheTable(c->h), &rows); k != kDone) return k;
  std::vector<uint8_t> keep;
  ReportRowsKeep(rows.data(), static_cast<int32_t>(rows.size()), pc->rangeFrom, pc->rangeTo, &keep);
  char line[kReportSheetLineMax + 1];
  for (size_t r = 0; r < rows.size(); ++r) {
    if (!keep[r]) continue;
    size_t used = 0;
    line[0] = '\0';
    for (int column = 0; column < count && used < static_cast<size_t>(kReportSheetLineMax); ++column) {
      const char* text = SheetCellText(c, static_cast<int32_t>(r), column);
      Append(line, &used, text, std::strlen(text));
      Append(line, &used, "\t", 1);
    }
    if (!out.line(pc, line)) break;
  }
  return kDone;
}
