// XLSX of an export table through libxlsxwriter.
#include "exchange/export_xlsx.h"

#include <xlsxwriter.h>

#include <cmath>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "platform/os/local_time.h"
#include "platform/os/message_ids.h"
#include "platform/os/temp_name.h"
#include "platform/os/text.h"

namespace {

// A worksheet name holds at most 31 characters.
constexpr size_t kSheetNameMax = 31;

// Converts byte by byte, which works because a Windows-1252 character is one byte. It stops at a
// NUL even when `n` reaches further, so a fixed-size field can be passed whole. A tab becomes a
// blank; a line feed survives only with `keepLines`, which the header labels use.
std::string Utf8(const char* text, size_t n, bool keepLines) {
  std::string s;
  s.reserve(n + 8);
  char buf[8];
  for (size_t i = 0; i < n; ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\0') break;
    if (c < 0x20 && !(keepLines && c == '\n')) c = ' ';
    if (c < 0x80) {
      s.push_back(static_cast<char>(c));
      continue;
    }
    size_t len = TextToUtf8(text + i, 1, buf, sizeof buf);
    // A character whose UTF-8 form does not fit `buf` is dropped.
    if (len < sizeof buf) s.append(buf, len);
  }
  return s;
}

// What a cell's format is made of.
struct FormatKey {
  uint8_t kind;  // kExportNumber, kExportDate, or kExportText/kExportEmpty for plain cells
  uint8_t decimals, grouped, currency;
  uint8_t style;  // kExportRowPlain, kExportRowHeading, kExportRowTotal; 255 the header row
  // A copy, because a cell's suffix belongs to the table's source while the key is kept for the
  // whole export.
  std::string suffix;
  // Owned by the workbook, which frees it in workbook_close.
  lxw_format* format;
};

// Makes one workbook format per distinct look and hands it out again for later cells. The workbook
// keeps its formats until it is closed, so a format per cell would make memory grow with the row
// count.
struct Formats {
  lxw_workbook* wb;
  std::vector<FormatKey> made;

  // The number format text: "$" when asked, the digits, then the suffix,
  // quoted so that a "%" in it is shown, not applied.
  static std::string NumberFormat(const FormatKey& k) {
    std::string f;
    // Two decimals, grouped, currency and the suffix "/sqft" give "$"#,##0.00"/sqft".
    if (k.currency) f += "\"$\"";
    f += k.grouped ? "#,##0" : "0";
    if (k.decimals > 0) f += "." + std::string(k.decimals, '0');
    if (!k.suffix.empty()) {
      f += '"';
      // A quote or backslash would break the quoted literal, so both are left out.
      for (char c : k.suffix)
        if (c != '"' && c != '\\') f += c;
      f += '"';
    }
    return f;
  }

  // Returns null for a plain text cell, which libxlsxwriter takes as the default format. Null also
  // comes back when a format cannot be made; the cell is then written without one.
  lxw_format* Get(uint8_t kind, uint8_t decimals, uint8_t grouped, uint8_t currency, uint8_t style,
                  const char* suffix) {
    if (kind == kExportEmpty) kind = kExportText;
    // Clearing the fields that do not affect a text or a date lets cells that look alike share one
    // entry.
    if (kind == kExportText) decimals = grouped = currency = 0, suffix = nullptr;
    if (kind == kExportDate) decimals = grouped = currency = 0, suffix = nullptr;
    if (kind == kExportText && style == kExportRowPlain) return nullptr;
    const char* sfx = suffix ? suffix : "";
    for (const FormatKey& k : made)
      if (k.kind == kind && k.decimals == decimals && k.grouped == grouped && k.currency == currency &&
          k.style == style && k.suffix == sfx)
        return k.format;
    FormatKey k{kind, decimals, grouped, currency, style, sfx, workbook_add_format(wb)};
    if (!k.format) return nullptr;
    if (kind == kExportNumber) format_set_num_format(k.format, NumberFormat(k).c_str());
    if (kind == kExportDate) format_set_num_format(k.format, "d-mmm-yyyy h:mm:ss AM/PM");
    if (style == kExportRowHeading || style == kExportRowTotal || style == 255) format_set_bold(k.format);
    if (style == kExportRowTotal) format_set_top(k.format, LXW_BORDER_THIN);
    if (style == 255) {
      format_set_text_wrap(k.format);
      format_set_align(k.format, LXW_ALIGN_VERTICAL_BOTTOM);
      format_set_bottom(k.format, LXW_BORDER_THIN);
    }
    made.push_back(std::move(k));
    return made.back().format;
  }
};

// A stored time stamp as the workbook's date: its local calendar time.
bool DateOf(double seconds, lxw_datetime* dt) {
  LocalTime t{};
  // Years outside 1900 to 9999 have no workbook date, and WriteRows then leaves the cell
  // unwritten.
  if (!LocalTimeBreak(static_cast<int64_t>(seconds), &t) || t.year < 1900 || t.year > 9999) return false;
  *dt = lxw_datetime{t.year, t.month, t.day, t.hour, t.minute, static_cast<double>(t.second)};
  return true;
}

// Writes the header and then the rows strictly from top to bottom: in constant-memory mode a row
// can no longer be changed once a later one is begun. The first failure ends the writing; closing
// the workbook is left to the caller.
Code WriteRows(const ExportTable& t, lxw_worksheet* ws, Formats* formats) {
  lxw_format* header = formats->Get(kExportText, 0, 0, 0, 255, nullptr);
  int lines = 1;
  for (int i = 0; i < t.columnCount; ++i) {
    const char* label = t.columns[i].label ? t.columns[i].label : "";
    int n = 1;
    // Counts header lines: "Total\nCost" has one line feed and so two lines.
    for (const char* p = label; *p; ++p) n += *p == '\n';
    if (n > lines) lines = n;
    if (worksheet_write_string(ws, 0, static_cast<lxw_col_t>(i), Utf8(label, std::strlen(label), true).c_str(),
                               header) != LXW_NO_ERROR)
      return kMsgExportWriteFailed;
  }
  // Gives 15 points to a line, so a two-line header is 30 high. It has to happen before the first
  // data row is begun.
  if (lines > 1) worksheet_set_row(ws, 0, 15.0 * lines, nullptr);
  // libxlsxwriter ignores a blank cell that has no format, so separator rows need a format object
  // even though nothing is set in it.
  lxw_format* separator = workbook_add_format(formats->wb);
  ExportCell cells[kExportColumnsMax];
  for (int32_t r = 0; r < t.rowCount; ++r) {
    uint8_t style = kExportRowPlain;
    // Zero is kExportEmpty, so a cell the callback does not fill comes out empty.
    std::memset(cells, 0, sizeof cells);
    if (Code c = t.row(t.ctx, r, cells, &style); c != kDone) return c;
    // Worksheet row 0 holds the labels, so table row 0 goes to worksheet row 1.
    const lxw_row_t row = static_cast<lxw_row_t>(r + 1);
    if (style == kExportRowSeparator) {
      // A styled blank keeps the empty row in the sheet's row count.
      if (t.columnCount > 0 && worksheet_write_blank(ws, row, 0, separator) != LXW_NO_ERROR)
        return kMsgExportWriteFailed;
      continue;
    }
    for (int i = 0; i < t.columnCount; ++i) {
      const ExportCell& c = cells[i];
      const lxw_col_t col = static_cast<lxw_col_t>(i);
      lxw_format* f = formats->Get(c.kind, c.decimals, c.grouped, c.currency, style, c.suffix);
      lxw_error e = LXW_NO_ERROR;
      switch (c.kind) {
        case kExportText: {
          std::string s = Utf8(c.text, c.length, false);
          e = worksheet_write_string(ws, row, col, s.c_str(), f);
          break;
        }
        case kExportNumber:
          // A worksheet cannot hold an infinity or NaN as a number, so the sheet's own marker is
          // written as text.
          e = std::isfinite(c.number) ? worksheet_write_number(ws, row, col, c.number, f)
                                      : worksheet_write_string(ws, row, col, "!TooLarge!", f);
          break;
        case kExportDate: {
          lxw_datetime dt;
          if (DateOf(c.number, &dt)) e = worksheet_write_datetime(ws, row, col, &dt, f);
          break;
        }
        default:
          // An empty cell of a styled row still carries the rule above.
          if (style == kExportRowTotal) e = worksheet_write_blank(ws, row, col, f);
          break;
      }
      // Lack of memory keeps its own code; other library errors, such as a string beyond the
      // length limit, end the export as a failed write.
      if (e == LXW_ERROR_MEMORY_MALLOC_FAILED) return kOutOfMemory;
      if (e != LXW_NO_ERROR) return kMsgExportWriteFailed;
    }
  }
  return kDone;
}

}  // namespace

// Works on Windows-1252, where 31 bytes are 31 characters; cutting after the conversion to UTF-8
// could split a character. "Bid: 3/4" becomes "Bid_ 3_4".
void ExportSheetName(const char* name, char* out, size_t size) {
  if (size == 0) return;
  std::string s;
  for (const char* p = name ? name : ""; *p && s.size() < kSheetNameMax; ++p) {
    char c = *p;
    if (std::strchr("[]:*?/\\", c) || static_cast<unsigned char>(c) < 0x20) c = '_';
    s.push_back(c);
  }
  while (!s.empty() && s.back() == ' ') s.pop_back();
  // Done after the trailing blanks are gone, so that an apostrophe they hid is found as well. A
  // name of blanks alone is empty by now and becomes "Sheet1".
  if (!s.empty() && s.front() == '\'') s.front() = '_';
  if (!s.empty() && s.back() == '\'') s.back() = '_';
  if (s.empty()) s = "Sheet1";
  TextCopy(out, size, s.c_str());
}

// Once the workbook exists, workbook_close must be reached after a row failure too, since it
// releases the workbook as well as finishing the file.
Code ExportXlsxWrite(const ExportTable& t, const char* path) {
  try {
    lxw_workbook_options options{};
    // The rows pass through temporary files in this mode, hence the directory set below.
    options.constant_memory = LXW_TRUE;
    std::string tmp = TempFileDir();
    options.tmpdir = tmp.data();
    lxw_workbook* wb = workbook_new_opt(path, &options);
    if (!wb) return kMsgExportWriteFailed;
    std::string title = Utf8(t.title ? t.title : "", t.title ? std::strlen(t.title) : 0, false);
    lxw_doc_properties props{};
    props.title = title.data();
    (void)workbook_set_properties(wb, &props);
    char name[kSheetNameMax + 1];
    ExportSheetName(t.sheetName, name, sizeof name);
    std::string sheetName = Utf8(name, std::strlen(name), false);
    lxw_worksheet* ws = workbook_add_worksheet(wb, sheetName.c_str());
    if (!ws) {
      (void)workbook_close(wb);
      return kMsgExportWriteFailed;
    }
    for (int i = 0; i < t.columnCount; ++i) {
      double w = t.columns[i].width;
      // Written as a negation so that a NaN width becomes 1 too; 255 is the widest column a
      // worksheet allows.
      if (!(w >= 1.0)) w = 1.0;
      if (w > 255.0) w = 255.0;
      worksheet_set_column(ws, static_cast<lxw_col_t>(i), static_cast<lxw_col_t>(i), w, nullptr);
    }
    // Freezing as many columns as the table has would leave none to scroll, so such a count is
    // dropped. The header row is frozen either way.
    int frozen = t.frozenColumns > 0 && t.frozenColumns < t.columnCount ? t.frozenColumns : 0;
    worksheet_freeze_panes(ws, 1, static_cast<lxw_col_t>(frozen));
    Formats formats{wb, {}};
    Code c = WriteRows(t, ws, &formats);
    lxw_error closed = workbook_close(wb);
    // The row failure is the cause and takes precedence over what closing reports.
    if (c != kDone) return c;
    if (closed == LXW_ERROR_MEMORY_MALLOC_FAILED) return kOutOfMemory;
    return closed == LXW_NO_ERROR ? kDone : kMsgExportWriteFailed;
  } catch (const std::bad_alloc&) {
    return kOutOfMemory;
  }
}
