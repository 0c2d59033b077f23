// CSV of an export table.
#include "exchange/export_csv.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "platform/os/local_time.h"
#include "platform/os/text.h"
#include "sheet/number_format.h"

namespace {

constexpr size_t kFlushAt = 64 * 1024;

struct Writer {
  const ExportOutput& out;
  std::string buf;
  Code failure = kDone;

  void Flush() {
    if (failure == kDone && !buf.empty()) failure = out.write(out.ctx, buf.data(), buf.size());
    buf.clear();
  }
  void Put(const char* s, size_t n) { buf.append(s, n); }
  void Put(char c) { buf.push_back(c); }
};

bool NeedsQuotes(const char* s, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (s[i] == ',' || s[i] == '"' || s[i] == '\r' || s[i] == '\n') return true;
  return false;
}

// A Windows-1252 text as one CSV cell; `blankLines` turns line feeds into
// blanks (the header's label lines).
void PutText(Writer* w, const char* text, size_t n, bool blankLines) {
  // Most cells are plain ASCII that needs neither quotes nor an apostrophe.
  if (!blankLines && n > 0 && !std::strchr("=+-@", text[0])) {
    size_t i = 0;
    while (i < n && static_cast<unsigned char>(text[i]) < 0x80 && text[i] != ',' && text[i] != '"' && text[i] != '\r' &&
           text[i] != '\n')
      ++i;
    if (i == n) {
      w->Put(text, n);
      return;
    }
  }
  std::string cell;
  cell.reserve(n + 8);
  if (n > 0 && std::strchr("=+-@", text[0]) != nullptr) cell.push_back('\'');
  char utf8[8];
  for (size_t i = 0; i < n; ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\n' && blankLines) c = ' ';
    if (c < 0x80) {
      cell.push_back(static_cast<char>(c));
      continue;
    }
    size_t len = TextToUtf8(text + i, 1, utf8, sizeof utf8);
    cell.append(utf8, len < sizeof utf8 ? len : 0);
  }
  if (blankLines) {
    size_t lead = cell.find_first_not_of(' ');
    cell.erase(0, lead == std::string::npos ? cell.size() : lead);
    while (!cell.empty() && cell.back() == ' ') cell.pop_back();
  }
  if (!NeedsQuotes(cell.data(), cell.size())) {
    w->Put(cell.data(), cell.size());
    return;
  }
  w->Put('"');
  for (char c : cell) {
    if (c == '"') w->Put('"');
    w->Put(c);
  }
  w->Put('"');
}

void PutCell(Writer* w, const ExportCell& c) {
  char text[512];
  size_t n = 0;
  switch (c.kind) {
    case kExportText:
      PutText(w, c.text, c.length, false);
      return;
    case kExportNumber:
      // The sheet's own text of the number, without its blank, "$" and
      // commas, is the same as ExportCsvNumber's and costs no second rounding.
      if (c.text && c.length > 0 && c.length < sizeof text && std::isfinite(c.number) &&
          std::memchr(c.text, '!', c.length) == nullptr) {
        for (size_t i = 0; i < c.length; ++i)
          if (c.text[i] != ' ' && c.text[i] != ',' && c.text[i] != '$') text[n++] = c.text[i];
        break;
      }
      n = ExportCsvNumber(c.number, c.decimals, text, sizeof text);
      break;
    case kExportDate: {
      LocalTime t{};
      if (!LocalTimeBreak(static_cast<int64_t>(c.number), &t)) return;
      int len = std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour,
                              t.minute, t.second);
      n = len > 0 ? static_cast<size_t>(len) : 0;
      break;
    }
    default:
      return;
  }
  w->Put(text, n);
}

}  // namespace

size_t ExportCsvNumber(double value, int decimals, char* out, size_t size) {
  if (size == 0) return 0;
  if (!std::isfinite(value)) return TextCopy(out, size, "!TooLarge!");
  if (decimals < 0) decimals = 0;
  if (decimals > 4) decimals = 4;
  // The digits the sheet shows (its rounding: five decimals, then half up),
  // without the blank, the commas and a point that keeps no decimals.
  char shown[kNumberTextMax];
  NumberText(value, decimals == 0 ? 5 : 4 - decimals, shown, sizeof shown);
  if (std::strcmp(shown, kNumberTooLarge) != 0) {
    size_t n = 0;
    for (const char* p = shown; *p && n + 1 < size; ++p)
      if (*p != ' ' && *p != ',') out[n++] = *p;
    out[n] = '\0';
    return n;
  }
  // Beyond the sheet's 12 digits the number itself is carried.
  int len = std::snprintf(out, size, "%.*f", decimals, value);
  if (len < 0) {
    out[0] = '\0';
    return 0;
  }
  // A value that rounds to zero has no sign, as on the sheet.
  if (out[0] == '-' && std::strspn(out + 1, "0.") == static_cast<size_t>(len - 1)) {
    std::memmove(out, out + 1, static_cast<size_t>(len));
    --len;
  }
  return static_cast<size_t>(len) < size ? static_cast<size_t>(len) : size - 1;
}

Code ExportCsvWrite(const ExportTable& t, const ExportOutput& out) {
  try {
    Writer w{out, {}};
    w.buf.reserve(kFlushAt + 4096);
    w.Put("\xEF\xBB\xBF", 3);
    for (int i = 0; i < t.columnCount; ++i) {
      if (i) w.Put(',');
      const char* label = t.columns[i].label ? t.columns[i].label : "";
      PutText(&w, label, std::strlen(label), true);
    }
    w.Put("\r\n", 2);
    ExportCell cells[kExportColumnsMax];
    for (int32_t r = 0; r < t.rowCount && w.failure == kDone; ++r) {
      uint8_t style = kExportRowPlain;
      std::memset(cells, 0, sizeof cells);
      if (Code c = t.row(t.ctx, r, cells, &style); c != kDone) return c;
      if (style != kExportRowSeparator)
        for (int i = 0; i < t.columnCount; ++i) {
          if (i) w.Put(',');
          PutCell(&w, cells[i]);
        }
      else
        for (int i = 1; i < t.columnCount; ++i) w.Put(',');
      w.Put("\r\n", 2);
      if (w.buf.size() >= kFlushAt) w.Flush();
    }
    w.Flush();
    return w.failure;
  } catch (const std::bad_alloc&) {
    return kOutOfMemory;
  }
}
