// Formula text files against the open item database: reading a file's
// formulas into it and writing its formulas to a file (formula/formula_file.h
// has the format). Both create the error log "estforms.err" in the formula
// file's folder, empty at the start, and write its lines at the end.
#pragma once

#include <string>

#include "platform/os/code.h"

inline constexpr char kFormulaFileLogName[] = "estforms.err";
inline constexpr char kFormulaFileNoInput[] = "Failed to open formulas file for reading";
inline constexpr char kFormulaFileNoOutput[] = "Failed to open formulas file for writing";
inline constexpr char kFormulaFileNoLog[] = "Failed to open formulas error log file (estforms.err)";
inline constexpr char kFormulaFileReadErrors[] =
    "Errors encountered reading formulas - see error log file (estforms.err)";
inline constexpr char kFormulaFileWriteErrors[] =
    "Errors encountered writing formulas - see error log file (estforms.err)";

struct FormulaFileReport {
  int formulas = 0;               // formulas saved (reading) or blocks written (writing)
  std::string log;                // the log's lines
  std::string logPath;            // where the log is
  const char* failure = nullptr;  // kFormulaFileNo... when a file could not be opened
};

// The log's path for formula file `path`: "estforms.err" in its folder.
std::string FormulaFileLogPath(const char* path);

// Reads formula file `path` into the database, which the caller has opened
// for writing. The formulas go in as one batch committed at the end; a
// formula whose code is in the database already is replaced. Afterwards the
// takeoff formula list is dropped, to be loaded again. 0 (problems of the
// file are in the report's log); kNotDone with report->failure for a file
// that cannot be opened (nothing is read); the engine's message when the
// batch cannot begin or commit (nothing is saved).
[[nodiscard]] Code FormulaFileDbRead(const char* path, FormulaFileReport* report);

// Writes every formula of the database (hidden ones too), sorted by name, to
// `path`. 0; kNotDone with report->failure; the list's failure (562 with no
// database open) when the formulas cannot be listed.
[[nodiscard]] Code FormulaFileDbWrite(const char* path, FormulaFileReport* report);
