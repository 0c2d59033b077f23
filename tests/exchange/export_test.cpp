// The export's writers and its view: CSV cells as a spreadsheet must read
// them, sheet names, the file replaced only whole, and an export that leaves
// the estimate's changed bit alone.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "estimate/sort_fixture.h"
#include "exchange/export_csv.h"
#include "exchange/export_file.h"
#include "exchange/export_view.h"
#include "exchange/export_xlsx.h"
#include "platform/os/local_time.h"
#include "platform/os/message_ids.h"
#include "sheet/filter.h"

namespace {

// A one-column table over fixed cells; `failAt` makes that row fail.
struct FakeRows {
  // One cell for each row. Table takes its row count from this size, so fill the cells before
  // calling it.
  std::vector<ExportCell> cells;
  // Left empty, each row is plain. Otherwise it is indexed by row and needs an entry for every
  // cell.
  std::vector<uint8_t> styles;
  // The default of -1 matches no row index, so no row fails unless a test sets it.
  int32_t failAt = -1;
};

// The row callback that the writers reach through ExportTable. It fills only cells[0], so a table
// made wider than one column relies on the writer handing over the remaining cells empty.
Code FakeRow(void* ctx, int32_t row, ExportCell* cells, uint8_t* style) {
  auto* f = static_cast<FakeRows*>(ctx);
  // Returned before any cell is set. The tests expect this same code to come out of the writers
  // unchanged.
  if (row == f->failAt) return kMsgEstReadFailed;
  cells[0] = f->cells[static_cast<size_t>(row)];
  *style = f->styles.empty() ? static_cast<uint8_t>(kExportRowPlain) : f->styles[static_cast<size_t>(row)];
  return kDone;
}

// The table points at `f` and does not copy it, so the FakeRows must outlive the export. The
// default label holds a line break to show what the header row makes of one.
ExportTable Table(FakeRows* f, const char* label = "Item\nDescription") {
  ExportTable t{};
  t.title = "job";
  t.sheetName = "Sheet";
  t.columnCount = 1;
  t.columns[0] = ExportColumn{label, 20};
  t.rowCount = static_cast<int32_t>(f->cells.size());
  t.row = &FakeRow;
  t.ctx = f;
  return t;
}

// Stands in for a file by appending to the string in `ctx`. It does not clear the string, so a
// second export into it adds to the first.
Code Collect(void* ctx, const char* bytes, size_t n) {
  static_cast<std::string*>(ctx)->append(bytes, n);
  return kDone;
}

// Keeps the pointer and measures the length up to the NUL, so the text must outlive the cell. The
// literals used here do.
ExportCell TextCell(const char* s) { return ExportCell{kExportText, 0, 0, 0, 0, s, std::strlen(s), nullptr}; }
ExportCell NumberCell(double v, uint8_t decimals) {
  return ExportCell{kExportNumber, decimals, 1, 0, v, nullptr, 0, nullptr};
}

// Binary mode keeps each \r\n as it was written. A file that cannot be opened reads as an empty
// string.
std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(ExportCsv, CellsReadBackAsTheSheetShowsThem) {
  struct Case {
    const char* name;
    ExportCell cell;
    const char* csv;
  } cases[] = {
      {"formula-like texts stay text", TextCell("=SUM(A1)"), "'=SUM(A1)"},
      {"plus", TextCell("+1 call"), "'+1 call"},
      {"minus", TextCell("- see note"), "'- see note"},
      {"at", TextCell("@home"), "'@home"},
      {"an apostrophe inside quotes", TextCell("-1,2"), "\"'-1,2\""},
      {"a comma", TextCell("2 x 4, treated"), "\"2 x 4, treated\""},
      {"a quote", TextCell("6\" slab"), "\"6\"\" slab\""},
      {"Windows-1252 to UTF-8", TextCell("caf\xE9 \xBD \x80"), "caf\xC3\xA9 \xC2\xBD \xE2\x82\xAC"},
      {"no thousands commas", NumberCell(1234567.5, 2), "1234567.50"},
      {"half up as the sheet", NumberCell(32.5, 0), "33"},
      {"a carry", NumberCell(999.96, 1), "1000.0"},
      {"no sign on a rounded zero", NumberCell(-0.001, 2), "0.00"},
      {"negative", NumberCell(-3, 0), "-3"},
      {"beyond the sheet's digits", NumberCell(1e13, 0), "10000000000000"},
      {"not finite", NumberCell(NAN, 2), "!TooLarge!"},
      {"empty", ExportCell{}, ""},
  };
  for (const Case& c : cases) {
    FakeRows f;
    f.cells = {c.cell};
    std::string out;
    ASSERT_EQ(ExportCsvWrite(Table(&f), ExportOutput{&Collect, &out}), kDone);
    // Each output starts with the UTF-8 byte order mark, and the line break of the column label
    // has become a blank.
    EXPECT_EQ(out, "\xEF\xBB\xBFItem Description\r\n" + std::string(c.csv) + "\r\n") << c.name;
  }
}

// The text "hidden" sits in a separator row and must not reach the file. That row still keeps its
// two commas, so every line has the same number of columns.
TEST(ExportCsv, SeparatorRowsAreEmptyAndFailuresStop) {
  FakeRows f;
  f.cells = {TextCell("a"), TextCell("hidden"), TextCell("b")};
  f.styles = {kExportRowHeading, kExportRowSeparator, kExportRowTotal};
  ExportTable t = Table(&f, "|Unit");
  // The callback still fills only the first cell, so the two added columns must come out empty, as
  // in "a,,".
  t.columnCount = 3;
  t.columns[1] = ExportColumn{"x", 5};
  t.columns[2] = ExportColumn{"y", 5};
  std::string out;
  ASSERT_EQ(ExportCsvWrite(t, ExportOutput{&Collect, &out}), kDone);
  EXPECT_EQ(out, "\xEF\xBB\xBF|Unit,x,y\r\na,,\r\n,,\r\nb,,\r\n");
  // Row 0 succeeds and row 1 then fails. Only the code is compared, since `out` still holds the
  // first export.
  f.failAt = 1;
  EXPECT_EQ(ExportCsvWrite(t, ExportOutput{&Collect, &out}), kMsgEstReadFailed);
}

// Characters that a workbook does not allow in a sheet name become underscores, as do apostrophes
// at either end. The last case is cut to 31 characters, the longest name Excel accepts.
TEST(ExportXlsx, SheetNames) {
  struct Case {
    const char* name;
    const char* sheet;
  } cases[] = {
      {"Labor Items Only", "Labor Items Only"},
      {"a/b\\c:d*e?f[g]", "a_b_c_d_e_f_g_"},
      {"'quoted'", "_quoted_"},
      {"", "Sheet1"},
      {"Materials Quote Sheets by Location", "Materials Quote Sheets by Locat"},
  };
  for (const Case& c : cases) {
    // Larger than the longest name allowed, so the cut comes from the naming rule and not from the
    // buffer.
    char out[64];
    ExportSheetName(c.name, out, sizeof out);
    EXPECT_STREQ(out, c.sheet) << c.name;
  }
}

class ExportFile : public testing::Test {
 protected:
  // Sorted because a directory is listed in no fixed order, while the test compares the whole
  // list.
  std::vector<std::string> Names() {
    std::vector<std::string> v;
    for (const auto& e : std::filesystem::directory_iterator(dir_.path())) v.push_back(e.path().filename());
    std::sort(v.begin(), v.end());
    return v;
  }
  TempDir dir_;
};

TEST_F(ExportFile, AFailedExportLeavesTheOldFileAndNoPart) {
  for (int format : {kExportCsv, kExportXlsx}) {
    const std::string path = dir_.File(format == kExportCsv ? "out.csv" : "out.xlsx");
    // The temporary stream closes at the end of this statement, so "old" is on disk before the
    // export starts.
    std::ofstream(path) << "old";
    FakeRows f;
    ExportCell date{kExportDate, 0, 0, 0, 1767225600.0, nullptr, 0, nullptr};
    ExportCell percent = NumberCell(12.5, 1);
    percent.suffix = " %";
    f.cells = {TextCell("a"), date, percent, TextCell("c")};
    // The last of four rows fails, so three rows have already been produced when the export gives
    // up. Writing straight into the target would have lost "old" by then.
    f.failAt = 3;
    EXPECT_EQ(ExportFileWrite(path.c_str(), format, Table(&f)), kMsgEstReadFailed);
    EXPECT_EQ(Bytes(path), "old");
    f.failAt = -1;
    ASSERT_EQ(ExportFileWrite(path.c_str(), format, Table(&f)), kDone);
    const std::string written = Bytes(path);
    if (format == kExportCsv) {
      // The expected text is built from local time, so the test does not depend on the machine's
      // time zone.
      LocalTime t{};
      ASSERT_TRUE(LocalTimeBreak(1767225600, &t));
      char when[40];
      // The line ends on both sides show that the date is the whole cell. The next row is 12.5
      // without the " %" suffix.
      std::snprintf(when, sizeof when, "\r\n%04d-%02d-%02d %02d:%02d:%02d\r\n12.5\r\n", t.year, t.month, t.day, t.hour,
                    t.minute, t.second);
      EXPECT_NE(written.find(when), std::string::npos) << written;
    } else {
      EXPECT_EQ(written.rfind("PK", 0), 0u) << "a zip container";
    }
    EXPECT_EQ(ExportFormatOf(path.c_str()), format);
  }
  // Checked after a failed and a successful export in both formats, so a leftover from either
  // would show up here.
  EXPECT_EQ(Names(), (std::vector<std::string>{"out.csv", "out.xlsx"})) << "no side file stays";
  FakeRows f;
  f.cells = {TextCell("a")};
  // The rows are fine this time. The directory does not exist, so the failure must be reported as
  // one of writing, not of reading.
  EXPECT_EQ(ExportFileWrite(dir_.File("missing/out.csv").c_str(), kExportCsv, Table(&f)), kMsgExportWriteFailed);
}

class ExportView : public SortEstimate {};

TEST_F(ExportView, ExportingLeavesTheChangedBitAsItWas) {
  const int16_t roof = Location("Roof");
  Add({SortItem("Roof deck", 10, roof), SortItem("Footing", 4)});
  // Adding items changes the estimate. Reopening it gives the first round its clear changed bit.
  Reopen();
  Filter* f = nullptr;
  ASSERT_EQ(FilterLoadResource(19, &f), kDone);  // sorted, with headings, totals and separators
  // The order matters: the second round sets the bit by writing a record, and nothing in the loop
  // clears it again.
  for (bool changed : {false, true}) {
    if (changed) {
      EstItem it;
      ASSERT_EQ(RecordRead(h_, kTableLists, kTypeItem, 0, &it, sizeof it), kDone);
      ItemSetField(&it, kOffQuantity, 20);
      ASSERT_EQ(RecordWrite(h_, kTableLists, kTypeItem, 0, &it, sizeof it), kDone);
    }
    // Confirms the starting state, so that a difference after an export can only come from that
    // export.
    ASSERT_EQ(EstFileIsChanged(h_), changed);
    const std::string csv = dir_.File("view.csv");
    ASSERT_EQ(ExportSheetView(h_, f, nullptr, "job", csv.c_str(), kExportCsv), kDone);
    EXPECT_EQ(EstFileIsChanged(h_), changed);
    ASSERT_EQ(ExportTotalsView(h_, nullptr, "job", dir_.File("totals.csv").c_str(), kExportCsv), kDone);
    EXPECT_EQ(EstFileIsChanged(h_), changed);
    // Headings and totals of each location, with separators between them.
    const std::string rows = Bytes(csv);
    // The heading row of the location must be followed directly by its item, with quantity 10 in
    // the first round and 20 after the record was rewritten.
    EXPECT_NE(rows.find(",Roof,,,,,,,,,\r\n0,Roof deck," + std::string(changed ? "20" : "10")), std::string::npos)
        << rows;
  }
  FilterRelease(f);
}

}  // namespace
