/*
 * Carries out the two file exchanges of the main window, each from the file dialog to the closing
 * message. Export picks its source by the view shown: totals straight from the estimate, other
 * views row by row through SheetRowRead. Import writes cached edits out first, applies the file,
 * then empties the cache and rebuilds the rows, so that the grid shows what the estimate now
 * holds. Both show their own failures, and the returned code is for information only.
 */
#include "shell/exchange_commands.h"

#include <strings.h>

#include <cstdio>
#include <cstring>

#include "estimate/estimate_file.h"
#include "exchange/export_file.h"
#include "exchange/export_view.h"
#include "exchange/quantity_import.h"
#include "platform/os/csv_reader.h"
#include "platform/os/file.h"
#include "platform/os/mem.h"
#include "platform/os/message_ids.h"
#include "platform/os/strings.h"
#include "platform/os/text.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/message_queue.h"
#include "sheet/sheet_content.h"
#include "shell/flash_note.h"
#include "shell/main_window.h"
#include "shell/show_message.h"
#include "shell/view_providers.h"
#include "store/item_cache.h"

namespace {

constexpr uint32_t kNoteMs = 3500;

bool EndsWith(const char* s, const char* tail) {
  // The length test keeps the comparison from starting before the text when s is shorter than
  // tail. Case is ignored, so "JOB.XLSX" counts as a workbook.
  size_t n = std::strlen(s), m = std::strlen(tail);
  return n >= m && strcasecmp(s + n - m, tail) == 0;
}

// The estimate's name without its folders and extension.
void StemOf(const char* name, char* out, size_t size) {
  // Only the last extension goes: "/jobs/school.v2.est" gives "school.v2". The folders are cut
  // first, so a dot in a folder name does no harm.
  const char* slash = std::strrchr(name, '/');
  TextCopy(out, size, slash ? slash + 1 : name);
  if (char* dot = std::strrchr(out, '.')) *dot = '\0';
}

// The row callback of ExportSheetView, with the SheetContent as ctx. record must have room for 400
// bytes; a row that cannot be read is a failure and not a blank row.
Code SheetRowRead(void* ctx, int32_t row, uint8_t* record) {
  const uint8_t* r = SheetRowRecord(static_cast<SheetContent*>(ctx), row);
  if (!r) return kMsgEstReadFailed;
  std::memcpy(record, r, 400);
  return kDone;
}

// A UTF-8 reason as Windows-1252, a character without a form there as "?".
void ReasonText(const char* utf8, char* out, size_t size) {
  size_t at = 0;
  for (const char* p = utf8; *p && at + 1 < size;) {
    // Continuation bytes have the form 10xxxxxx, so this measures one whole character: "é" is two
    // bytes and becomes one. The loop stops one short of size to leave room for the NUL.
    size_t len = 1;
    while ((static_cast<unsigned char>(p[len]) & 0xC0) == 0x80) ++len;
    size_t written = 0;
    if (TextFromUtf8(p, len, out + at, size - at, &written) == kTextOk && written == 1)
      ++at;
    else
      out[at++] = '?';
    p += len;
  }
  out[at] = '\0';
}

}  // namespace

Code ExportCommand(HWND main) {
  Shell* s = ShellGet();
  EstFileHandle* h = s->doc.handle;
  if (!h) {
    ShowMessage(main, MB_OK | MB_ICONINFORMATION, kMsgNeedEstimate);
    return kMsgNeedEstimate;
  }
  char stem[256];
  StemOf(EstimateDisplayName(&s->doc), stem, sizeof stem);
  char file[1024];
  std::snprintf(file, sizeof file, "%s", stem);
  static const char kFilter[] = "Workbook (*.xlsx)\0*.xlsx\0CSV (*.csv)\0*.csv\0";
  OPENFILENAME ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = main;
  ofn.lpstrFilter = kFilter;
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = file;
  // The dialog gets 8 bytes less than the buffer, which leaves room for an extension of up to five
  // characters and its NUL to be appended.
  ofn.nMaxFile = sizeof file - 8;
  ofn.lpstrTitle = "Export";
  ofn.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
  if (!GetSaveFileName(&ofn)) return kCancelled;
  // The type follows the name's extension, else the chosen type adds its own.
  if (!EndsWith(file, ".xlsx") && !EndsWith(file, ".csv")) std::strcat(file, ofn.nFilterIndex == 2 ? ".csv" : ".xlsx");
  // Taken from the finished name, so a typed ".csv" wins over a chosen workbook type.
  const int format = ExportFormatOf(file);
  const char* title = EstimateDisplayName(&s->doc);
  if (const char* slash = std::strrchr(title, '/')) title = slash + 1;
  UiBusyBegin();
  FileLastFailureClear();
  Code c = kDone;
  if (s->view == kViewTotals) {
    // Computed afresh from the file, as the page is whenever it is shown.
    c = ExportTotalsView(h, nullptr, title, file, format);
  } else {
    SheetContent* sheet = ViewSheetContent();
    // The sheet's columns come from its current filter, so without one there is nothing to export
    // by.
    if (!sheet || !sheet->filters || !sheet->filters->current) {
      c = kMsgInternalError;
    } else {
      ExportRowSource rows{SheetRowCount(sheet), &SheetRowRead, sheet};
      c = ExportSheetView(h, sheet->filters->current, &rows, title, file, format);
    }
  }
  UiBusyEnd();
  if (CodeIsFailure(c)) {
    ShowMessage(main, MB_OK | MB_ICONEXCLAMATION, c, static_cast<const char*>(file));
    return c;
  }
  return kDone;
}

Code ImportQuantitiesCommand(HWND main) {
  Shell* s = ShellGet();
  EstFileHandle* h = s->doc.handle;
  if (!h) {
    ShowMessage(main, MB_OK | MB_ICONINFORMATION, kMsgNeedEstimate);
    return kMsgNeedEstimate;
  }
  // Quantities are typed only while net costs are shown; a file is no different.
  if (s->grossCosts) {
    ShowMessage(main, MB_OK | MB_ICONINFORMATION, kMsgGrossCostsRefused, "import quantities");
    return kMsgGrossCostsRefused;
  }
  char file[1024] = "";
  static const char kFilter[] = "CSV (*.csv)\0*.csv\0All Files (*.*)\0*.*\0";
  OPENFILENAME ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = main;
  ofn.lpstrFilter = kFilter;
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = file;
  ofn.nMaxFile = sizeof file;
  ofn.lpstrTitle = "Import Quantities";
  ofn.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
  if (!GetOpenFileName(&ofn)) return kCancelled;
  char* data = nullptr;
  size_t size = 0;
  if (FileReadWhole(file, kCsvMaxFileBytes, &data, &size) != kFileOk) {
    ShowMessage(main, MB_OK | MB_ICONEXCLAMATION, kMsgExportReadFailed, static_cast<const char*>(file));
    return kMsgExportReadFailed;
  }
  UiBusyBegin();
  // Cached edits must reach the estimate before the import changes it, as the cache is emptied
  // below. If the flush fails, the import is not run.
  Code c = ItemCacheFlush(h);
  QuantityImportResult result{};
  QuantityImportError error{};
  if (!CodeIsFailure(c)) c = QuantityImport(h, data, size, &result, &error);
  MemFree(data);
  ItemCacheInvalidate(h);
  // kNotDone means the file was refused and changed nothing, so the rows stand. After any other
  // outcome, failures included, they are rebuilt.
  Code rows = c == kNotDone ? kDone : ViewSheetRowsRebuild();
  UiBusyEnd();
  if (s->grid) {
    ViewGridRefill(s->grid, &s->doc, s->view);
    InvalidateRect(s->grid, nullptr, TRUE);
  }
  SendMessage(main, kMainTitleRefresh, 0, 0);
  const char* slash = std::strrchr(file, '/');
  const char* shown = slash ? slash + 1 : file;
  if (c == kNotDone) {
    // The same size is enough, as each character takes at least one byte in UTF-8 and exactly one
    // here.
    char reason[sizeof error.reason];
    ReasonText(error.reason, reason, sizeof reason);
    ShowMessage(main, MB_OK | MB_ICONEXCLAMATION, kMsgImportRefused, shown, error.line,
                static_cast<const char*>(reason));
    return kMsgImportRefused;
  }
  if (CodeIsFailure(c)) {
    ShowMessage(main, MB_OK | MB_ICONEXCLAMATION, c);
    return c;
  }
  // A failed rebuild is told but does not undo the import: the note with the counts still follows
  // and the command ends as done.
  if (CodeIsFailure(rows)) ShowMessage(main, MB_OK | MB_ICONINFORMATION, rows);
  char note[160];
  MessageFormat(note, sizeof note, kMsgImportDone, result.changed, result.rows);
  FlashNoteFor(main, kNoteMs, note);
  return kDone;
}
