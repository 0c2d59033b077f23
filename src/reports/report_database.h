// The item database's reports (Reports > Database): item descriptions,
// labor items, material items, unit and productivity, assemblies and
// formulas, printed from the open item database; no estimate is needed.
//
// Item reports walk the minor sections in MIN_CODE order within the print
// range (pc->rangeFrom..rangeTo): a heading line per section, then its items
// in set order that pass the report's filter. Columns are separated by
// " \t"; numbers use the sheet's number formats, blank within +-0.00001,
// money with "$" before a value that is not 0.
#pragma once

#include "platform/os/code.h"
#include "reports/report.h"

// Command numbers are the menu's: do not renumber.
inline constexpr int kReportDbItems = 851;
inline constexpr int kReportDbLabor = 852;
inline constexpr int kReportDbMaterial = 853;
inline constexpr int kReportDbUnitProd = 854;
inline constexpr int kReportDbAssemblies = 856;
inline constexpr int kReportDbFormulas = 857;

// True for the database reports this program makes.
bool ReportDatabaseKnown(int command);

// Title, header, widths, page numbers, text files allowed and the range kind
// of `command` into `pc`. 32 for a command that is no database report.
[[nodiscard]] Code ReportDatabaseDefine(int command, PrintContext* pc);

// The lines of `command` through `out`, from the open item database. kDone,
// also when the sink stopped the job; 562 with no database open; 32 for a
// command that is no database report or not made yet; kOutOfMemory (no
// lines). Records that cannot be read are skipped.
[[nodiscard]] Code ReportDatabaseLinesPrint(int command, PrintContext* pc, const ReportSink& out);
