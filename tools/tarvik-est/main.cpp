// tarvik-est: the estimate file companion for the command line.
//
//   tarvik-est message N [ARG...]   print message N formatted with the arguments
//   tarvik-est version              print the program version
//   tarvik-est dump FILE            the file as JSON (read-only)
//   tarvik-est check FILE           check every structural rule (read-only)
//   tarvik-est create FILE          a new estimate with its standard tables
//   tarvik-est add FILE ITEMS.csv   append the items of a CSV file, all or none
//   tarvik-est totals FILE [--gross]  the totals, markups, bonds and page rows as JSON (read-only)
//   tarvik-est markups FILE MARKUPS.csv  append markups, taxes and bonds, all or none
//   tarvik-est view FILE --keys ... the estimate as a sorted view shows it (JSON; FILE unchanged)
//   tarvik-est sheet FILE --filter N  the cell texts of the sheet through filter N (JSON; FILE unchanged)
//   tarvik-est report FILE NUMBER ...  a report as a text file (FILE unchanged)
//   tarvik-est export FILE ...      a view as an XLSX workbook or CSV file (FILE unchanged)
//   tarvik-est import-quantities FILE QTY.csv  set item quantities from a CSV, all or none
//
// Each command lives in its own file (est_<name>.cpp) and has one row in the
// table below.
#include <cstdio>
#include <cstring>
#include <new>

#include "est_commands.h"
#include "platform/os/core_init.h"
#include "platform/os/file.h"

namespace {

struct Command {
  const char* name;
  int (*run)(int argc, char** argv);
  const char* usage;
  bool takesFile;  // the first argument names an estimate file
};

constexpr size_t kEstNameMax = 255;

const Command kCommands[] = {
    {"message", CommandMessage, "message N [ARG...]", false},
    {"version", CommandVersion, "version", false},
    {"dump", CommandDump, "dump FILE", true},
    {"check", CommandCheck, "check FILE", true},
    {"create", CommandCreate, "create FILE", true},
    {"add", CommandAdd, "add FILE ITEMS.csv", true},
    {"view", CommandView, "view FILE --keys FIELD[:desc][,FIELD...] [--options LIST|0xNNNN] [--db PATH]", true},
    {"totals", CommandTotals, "totals FILE [--gross]", true},
    {"markups", CommandMarkups, "markups FILE MARKUPS.csv", true},
    {"sheet", CommandSheet, "sheet FILE --filter N [--db PATH]", true},
    {"report", CommandReport, "report FILE NUMBER [--db PATH] [--filter N] [--from CODE --to CODE] (--text OUT | --pdf OUT)", true},
    {"export", CommandExport,
     "export FILE [--filter N] (--xlsx OUT | --csv OUT) [--view sheet|totals|takeoff] [--db PATH]", true},
    {"import-quantities", CommandImportQuantities, "import-quantities FILE QTY.csv", true},
};

}  // namespace

int Usage() {
  const char* lead = "usage:";
  for (const Command& c : kCommands) {
    std::fprintf(stderr, "%s tarvik-est %s\n", lead, c.usage);
    lead = "      ";
  }
  return 2;
}

int main(int argc, char** argv) {
  CoreInit();
  FileLastFailureClear();
  if (argc < 2) return Usage();
  for (const Command& c : kCommands) {
    if (std::strcmp(argv[1], c.name) != 0) continue;
    // An estimate's name is kept in 255 bytes.
    if (c.takesFile && argc > 2 && std::strlen(argv[2]) > kEstNameMax) {
      std::fprintf(stderr, "tarvik-est: the name %s is longer than %zu bytes\n", argv[2], kEstNameMax);
      return 1;
    }
    try {
      return c.run(argc - 2, argv + 2);
    } catch (const std::bad_alloc&) {
      std::fputs("tarvik-est: out of memory\n", stderr);
      return 1;
    }
  }
  return Usage();
}
