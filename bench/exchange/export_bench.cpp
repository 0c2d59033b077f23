// The spreadsheet export and the quantity import on an estimate of 15,872
// items, each paired in one loop with its floor:
//   BM_ExportXlsx    the Estimate Sheet under filter 1 as a workbook (rows
//                    read, cells made by the sheet's rule, written, the
//                    file committed and renamed) vs a program writing the
//                    same cells with the same formats through libxlsxwriter
//                    directly, committed and renamed the same way;
//   BM_ExportCsv     the same view as CSV vs one fwrite of the same bytes,
//                    flushed, committed and renamed; cells_ms is the time of
//                    making the cells alone (rows read, the sheet's rule),
//                    which the floor does not do;
//   BM_ImportQuantities  15,872 quantities from CSV (each row matched by its
//                    code, checked, applied) and one commit vs a plain loop
//                    of ItemSetField over the same items and one commit;
//   BM_ExportMemory  the peak resident memory of `tarvik-est export` writing
//                    the workbook of a quarter of the items and of all of
//                    them (kB): flat in the rows.
// Counters: ratio = product / peer per pair (median, ratio_min, ratio_max).
//
// Run: build/bench/bench/exchange/export_bench
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "estimate/estimate_init.h"
#include "estimate/item.h"
#include "estimate/sort_table.h"
#include "exchange/export_file.h"
#include "exchange/export_sheet.h"
#include "exchange/export_view.h"
#include "exchange/quantity_import.h"
#include "platform/os/core_init.h"
#include "platform/os/temp_name.h"
#include "platform/os/text.h"
#include "sheet/filter.h"
#include "sheet/sheet_filters.h"
#include "store/est_file.h"
#include "store/est_format.h"
#include "store/record.h"
#include "store/table.h"
#include "support/paired_ratio.h"

namespace {

constexpr int kItems = 15872;

std::string Dir() {
  static std::string dir = [] {
    std::string d = std::string(TempFileDir()) + "/tarvik-export-bench-" + std::to_string(getpid());
    std::filesystem::create_directories(d);
    std::atexit([] { std::filesystem::remove_all(Dir()); });
    return d;
  }();
  return dir;
}

EstItem Item(int i) {
  EstItem it;
  std::memset(&it, 0, sizeof it);
  it.size = kItemRecordSize;
  it.recordType = kItemRecordType;
  it.recordClass = kItemRecordClass;
  it.minorSection = 3100 + (i % 40) * 100;
  std::snprintf(it.itemCode, sizeof it.itemCode, "%05d", i % 100000);
  std::snprintf(it.description, sizeof it.description, "Item %d of the estimate, caf\xE9", i);
  std::memcpy(it.laborMix, "CREW-A", 6);
  it.laborRate = 20 + i % 40;
  it.matPrice = (i % 1000) / 10.0;
  it.matWaste = i % 10;
  it.subUnitPrice = (i % 500) / 10.0;
  ItemSetField(&it, kOffLaborProd, (i % 100) / 10.0);
  ItemSetField(&it, kOffQuantity, 1 + (i % 1000) / 10.0);
  it.flags = 0;
  return it;
}

// An estimate of `n` items, open, with the view of filter 1 built.
struct Estimate {
  EstFileHandle* h = nullptr;
  Filter* f = nullptr;
  std::string path;

  explicit Estimate(int n) {
    CoreInit();
    SortHooksInstall();
    path = Dir() + "/job" + std::to_string(n) + ".est";
    unlink(path.c_str());
    if (EstFileOpen(path.c_str(), 0, OF_CREATE | OF_READWRITE, &h) != kDone || EstimateInitialize(h) != kDone)
      std::abort();
    std::vector<EstItem> items;
    for (int i = 0; i < n; ++i) items.push_back(Item(i));
    int32_t first = 0;
    if (RecordsAppend(h, 0, kTypeItem, n, items.data(), sizeof(EstItem), &first) != kDone) std::abort();
    if (EstFileCommit(h) != kDone || FilterLoadResource(1, &f) != kDone) std::abort();
    const std::string warm = Dir() + "/warm.csv";
    if (ExportSheetView(h, f, nullptr, "job", warm.c_str(), kExportCsv) != kDone) std::abort();
  }
  ~Estimate() {
    FilterRelease(f);
    if (h) (void)EstFileClose(h, false);
    unlink(path.c_str());
  }
};

void Commit(const char* name) {
  int fd = open(name, O_RDWR);
  if (fd < 0 || fsync(fd) != 0) std::abort();
  close(fd);
}

void Rename(const std::string& from, const std::string& to) {
  if (std::rename(from.c_str(), to.c_str()) != 0) std::abort();
  int dir = open(Dir().c_str(), O_RDONLY | O_DIRECTORY);
  if (dir >= 0) {
    (void)fsync(dir);
    close(dir);
  }
}

// The cells of the view, made once through the export's own table, so the
// peer writes exactly what the product writes.
struct Cells {
  int columns = 0;
  int32_t rows = 0;
  ExportTable table{};
  std::vector<ExportCell> cells;   // rows * columns; texts point into `texts`
  std::vector<uint8_t> styles;     // per row
  std::vector<std::string> texts;  // UTF-8
};

void Collect(Estimate& e, Cells* c) {
  SheetFilters view;
  view.current = e.f;
  int16_t table = 0;
  if (SheetFilterRows(&view, e.h, &table) != kDone) std::abort();
  view.current = nullptr;
  auto s = std::make_unique<ExportSheet>();
  s->h = e.h;
  s->filter = e.f;
  s->rowCount = TableCount(e.h, table, kTypeItem);
  ExportTableRows rows{e.h, table};
  s->read = &ExportTableRowRead;
  s->readCtx = &rows;
  ExportSheetTable(s.get(), "job", &c->table);
  c->columns = c->table.columnCount;
  c->rows = c->table.rowCount;
  c->cells.resize(static_cast<size_t>(c->rows) * static_cast<size_t>(c->columns));
  c->texts.reserve(c->cells.size());
  for (int32_t r = 0; r < c->rows; ++r) {
    uint8_t style = 0;
    ExportCell* row = &c->cells[static_cast<size_t>(r) * static_cast<size_t>(c->columns)];
    if (c->table.row(c->table.ctx, r, row, &style) != kDone) std::abort();
    c->styles.push_back(style);
    for (int i = 0; i < c->columns; ++i) {
      if (row[i].kind != kExportText) continue;
      char utf8[1024];
      TextToUtf8(row[i].text, row[i].length, utf8, sizeof utf8);
      c->texts.emplace_back(utf8);
      row[i].text = c->texts.back().c_str();
    }
  }
  c->table.ctx = nullptr;  // the sheet source ends here
}

// The floor: the same cells and number formats written straight through
// libxlsxwriter in its constant-memory mode, committed and renamed.
void XlsxDirect(const Cells& c, const std::string& path) {
  const std::string side = path + ".part";
  lxw_workbook_options options{};
  options.constant_memory = LXW_TRUE;
  lxw_workbook* wb = workbook_new_opt(side.c_str(), &options);
  lxw_worksheet* ws = workbook_add_worksheet(wb, "All Item Details");
  lxw_format* bold = workbook_add_format(wb);
  format_set_bold(bold);
  format_set_text_wrap(bold);
  struct Made {
    uint8_t decimals, currency;
    lxw_format* format;
  };
  std::vector<Made> made;
  auto number = [&](const ExportCell& cell) {
    for (const Made& m : made)
      if (m.decimals == cell.decimals && m.currency == cell.currency) return m.format;
    std::string f = std::string(cell.currency ? "\"$\"" : "") + (cell.grouped ? "#,##0" : "0");
    if (cell.decimals) f += "." + std::string(cell.decimals, '0');
    lxw_format* x = workbook_add_format(wb);
    format_set_num_format(x, f.c_str());
    made.push_back({cell.decimals, cell.currency, x});
    return x;
  };
  for (int i = 0; i < c.columns; ++i)
    worksheet_set_column(ws, static_cast<lxw_col_t>(i), static_cast<lxw_col_t>(i), c.table.columns[i].width, nullptr);
  worksheet_freeze_panes(ws, 1, static_cast<lxw_col_t>(c.table.frozenColumns));
  for (int i = 0; i < c.columns; ++i)
    worksheet_write_string(ws, 0, static_cast<lxw_col_t>(i), c.table.columns[i].label, bold);
  for (int32_t r = 0; r < c.rows; ++r) {
    const ExportCell* row = &c.cells[static_cast<size_t>(r) * static_cast<size_t>(c.columns)];
    for (int i = 0; i < c.columns; ++i) {
      const lxw_col_t col = static_cast<lxw_col_t>(i);
      if (row[i].kind == kExportNumber)
        worksheet_write_number(ws, static_cast<lxw_row_t>(r + 1), col, row[i].number, number(row[i]));
      else if (row[i].kind == kExportText)
        worksheet_write_string(ws, static_cast<lxw_row_t>(r + 1), col, row[i].text, nullptr);
    }
  }
  if (workbook_close(wb) != LXW_NO_ERROR) std::abort();
  Commit(side.c_str());
  Rename(side, path);
}

std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void BM_ExportXlsx(benchmark::State& state) {
  Estimate e(kItems);
  Cells cells;
  Collect(e, &cells);
  const std::string product = Dir() + "/product.xlsx", peer = Dir() + "/peer.xlsx";
  PairedRatio pairs;
  for (auto _ : state) {
    double t = pairs.Pair(
        [&] {
          if (ExportSheetView(e.h, e.f, nullptr, "job", product.c_str(), kExportXlsx) != kDone) std::abort();
        },
        [&] { XlsxDirect(cells, peer); });
    state.SetIterationTime(t);
  }
  pairs.Report(state);
  state.counters["rows"] = cells.rows;
}

void BM_ExportCsv(benchmark::State& state) {
  Estimate e(kItems);
  const std::string product = Dir() + "/product.csv", peer = Dir() + "/peer.csv";
  if (ExportSheetView(e.h, e.f, nullptr, "job", product.c_str(), kExportCsv) != kDone) std::abort();
  const std::string bytes = Bytes(product);
  PairedRatio pairs;
  for (auto _ : state) {
    double t = pairs.Pair(
        [&] {
          if (ExportSheetView(e.h, e.f, nullptr, "job", product.c_str(), kExportCsv) != kDone) std::abort();
        },
        [&] {
          const std::string side = peer + ".part";
          FILE* f = std::fopen(side.c_str(), "wb");
          if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fflush(f) != 0 ||
              fsync(fileno(f)) != 0)
            std::abort();
          std::fclose(f);
          Rename(side, peer);
        });
    state.SetIterationTime(t);
  }
  pairs.Report(state);
  state.counters["bytes"] = static_cast<double>(bytes.size());
  // What making the cells alone costs (rows read, the sheet's rule), without
  // writing: the part of the product that the floor does not do.
  std::vector<double> cells;
  for (int i = 0; i < 5; ++i)
    cells.push_back(PairedRatio::Time([&] {
      Cells c;
      Collect(e, &c);
      benchmark::DoNotOptimize(c.cells.data());
    }));
  std::sort(cells.begin(), cells.end());
  state.counters["cells_ms"] = cells[2];
}

void BM_ImportQuantities(benchmark::State& state) {
  Estimate e(kItems);
  int run = 0;
  auto csv = [&](double q) {
    std::string s = "code,quantity\n";
    char line[64];
    for (int i = 0; i < kItems; ++i) {
      std::snprintf(line, sizeof line, "%05d,%g\n", i, q);
      s += line;
    }
    return s;
  };
  PairedRatio pairs;
  for (auto _ : state) {
    // Every run sets a quantity the items do not have yet, so each writes them all.
    const std::string text = csv(2 + run++ % 50);
    const double peerQuantity = 2 + run++ % 50;
    double t = pairs.Pair(
        [&] {
          QuantityImportResult r;
          QuantityImportError error;
          Code c = QuantityImport(e.h, text.data(), text.size(), &r, &error);
          if (c != kDone || r.rows != kItems || EstFileCommit(e.h) != kDone) {
            std::fprintf(stderr, "import: %u, %ld changed, line %ld: %s\n", c, r.changed, error.line, error.reason);
            std::abort();
          }
        },
        [&] {
          for (int32_t i = 0; i < kItems; ++i) {
            EstItem it;
            if (RecordRead(e.h, kTableLists, kTypeItem, i, &it, sizeof it) != kDone) std::abort();
            ItemSetField(&it, kOffQuantity, peerQuantity);
            it.flags = 0;
            if (RecordWrite(e.h, kTableLists, kTypeItem, i, &it, sizeof it) != kDone) std::abort();
          }
          if (EstFileCommit(e.h) != kDone) std::abort();
        });
    state.SetIterationTime(t);
  }
  pairs.Report(state);
}

// The peak resident memory (kB) of `tarvik-est export` writing the workbook
// of an estimate of `n` items: the whole process, measured by the kernel.
long ExportPeakKb(int n) {
  std::string path;
  {
    Estimate e(n);
    if (EstFileCommit(e.h) != kDone || EstFileClose(e.h, true) != kDone) std::abort();
    e.h = nullptr;
    path = Dir() + "/memory" + std::to_string(n) + ".est";
    if (std::rename(e.path.c_str(), path.c_str()) != 0) std::abort();
  }
  const std::string out = Dir() + "/memory.xlsx";
  pid_t pid = fork();
  if (pid == 0) {
    execl(TARVIK_EST_BIN, "tarvik-est", "export", path.c_str(), "--filter", "1", "--xlsx", out.c_str(),
          static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (pid < 0 || wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) std::abort();
  unlink(path.c_str());
  return usage.ru_maxrss;
}

void BM_ExportMemory(benchmark::State& state) {
  long quarter = 0, full = 0;
  for (auto _ : state) {
    quarter = ExportPeakKb(kItems / 4);
    full = ExportPeakKb(kItems);
  }
  state.counters["peak_kb_3968_items"] = static_cast<double>(quarter);
  state.counters["peak_kb_15872_items"] = static_cast<double>(full);
}

}  // namespace

BENCHMARK(BM_ExportXlsx)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_ExportCsv)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_ImportQuantities)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_ExportMemory)->Unit(benchmark::kMillisecond)->Iterations(1);
