// The export table of a filter's view.
#include "exchange/export_sheet.h"

#include <cstring>

#include "estimate/item.h"
#include "store/est_format.h"
#include "store/record.h"

namespace {

// A filter width spec: eighths of a character, or (below 0) thousandths of
// the window, taken here as a window of 100 characters.
double WidthOf(int16_t spec) {
  // A spec of 80 gives 10 characters and -150 gives 15. Anything narrower than 2 characters is
  // widened to 2.
  double w = spec >= 0 ? spec / 8.0 : -spec / 10.0;
  return w < 2.0 ? 2.0 : w;
}

uint8_t StyleOf(const uint8_t* record) {
  int16_t kind;
  std::memcpy(&kind, record + offsetof(EstItem, recordType), sizeof kind);
  switch (kind) {
    case kTypeFreePlaceholder:
      return kExportRowSeparator;
    case kTypeScratch32:
    case kTypeScratch34:
      return kExportRowHeading;
    case kTypeScratch33:
      return kExportRowTotal;
    default:
      return kExportRowPlain;
  }
}

// The record and the cell texts live in the ExportSheet and are overwritten by the next call, so
// the caller must use up one row's cells before asking for another.
Code SheetRow(void* ctx, int32_t row, ExportCell* cells, uint8_t* style) {
  auto* s = static_cast<ExportSheet*>(ctx);
  if (Code c = s->read(s->readCtx, row, s->record); c != kDone) return c;
  *style = StyleOf(s->record);
  // A separator leaves the cells as the caller prepared them; ExportCsvWrite zeroes them before
  // each row and writes only commas here.
  if (*style == kExportRowSeparator) return kDone;
  const FilterHeader& hd = *s->filter->header;
  // Without sort keys the context gets a null pointer, so the key array is not touched when it is
  // empty.
  CellContext cc{s->h, hd.sortKeyCount > 0 ? &s->filter->sortKeys[0] : nullptr};
  for (int i = 0; i < hd.columnCount && i < kExportColumnsMax; ++i) {
    FilterBinding b;
    std::memcpy(&b, &s->filter->bindings[i], sizeof b);
    ExportSheetCell(cc, b, s->record, s->texts[i], &cells[i]);
  }
  return kDone;
}

}  // namespace

// `text` must have room for kCellTextSize bytes and outlive the cell, which points into it instead
// of copying.
void ExportSheetCell(const CellContext& ctx, const FilterBinding& b, const uint8_t* record, char* text,
                     ExportCell* cell) {
  *cell = ExportCell{};
  CellValue v{};
  size_t n = CellText(ctx, b, record, text, kCellTextSize, &v);
  switch (v.kind) {
    case kCellNumber:
    case kCellCurrency:
      cell->kind = kExportNumber;
      cell->number = v.number;
      cell->decimals = v.decimals;
      cell->grouped = 1;
      cell->currency = v.kind == kCellCurrency;
      // The displayed text travels with the number so the CSV writer can reuse its digits:
      // "$1,234.50" becomes 1234.50 without being rounded again.
      cell->text = text;
      cell->length = n;
      return;
    case kCellUnsigned:
      cell->kind = kExportNumber;
      cell->number = v.number;
      return;
    case kCellDate:
      cell->kind = kExportDate;
      cell->number = v.number;
      return;
    case kCellName:
      // Section and division codes are whole numbers; their names are texts.
      if ((b.type == kBindMinorSection || b.type == kBindMajorSection || b.type == kBindDivision) && b.format == 0 &&
          n > 0 && text[std::strspn(text, "-0123456789")] == '\0') {
        // Reached only if the whole text consists of digits and minus signs, so "3100" is exported
        // as a number while a text with any letter stays text.
        cell->kind = kExportNumber;
        cell->number = v.number;
        return;
      }
      break;
    case kCellEmpty:
      return;
    default:
      break;
  }
  while (n > 0 && text[n - 1] == ' ') --n;
  // A text of nothing but blanks ends as an empty cell.
  if (n == 0) return;
  cell->kind = kExportText;
  cell->text = text;
  cell->length = n;
}

// Matches the `read` callback that SheetRow calls, for rows that come straight from a stored
// table; `record` must hold kItemRecordSize bytes.
Code ExportTableRowRead(void* ctx, int32_t row, uint8_t* record) {
  auto* r = static_cast<ExportTableRows*>(ctx);
  return RecordRead(r->h, r->table, kTypeItem, row, record, kItemRecordSize);
}

void ExportSheetTable(ExportSheet* s, const char* title, ExportTable* t) {
  *t = ExportTable{};
  const FilterHeader& hd = *s->filter->header;
  t->title = title;
  t->sheetName = hd.name;
  // The count is held between 0 and kExportColumnsMax, because it bounds both the column array
  // here and the cell array of the writers.
  t->columnCount = hd.columnCount < kExportColumnsMax ? hd.columnCount : kExportColumnsMax;
  if (t->columnCount < 0) t->columnCount = 0;
  t->frozenColumns = hd.fixedColumns;
  for (int i = 0; i < t->columnCount; ++i) {
    FilterColumn col;
    std::memcpy(&col, &s->filter->columns[i], sizeof col);
    t->columns[i] = ExportColumn{FilterLabel(s->filter, i), WidthOf(col.widthSpec)};
  }
  t->rowCount = s->rowCount;
  t->row = &SheetRow;
  // The table only borrows `s`, so the sheet and its filter must stay alive until the export has
  // finished.
  t->ctx = s;
}
