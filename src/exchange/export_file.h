// Writing an export to its file: the bytes go to a fresh side name in the
// target's directory, are committed, and only then renamed over the target,
// so an export that fails or is interrupted never leaves half a file under
// the chosen name (and an existing file there stays as it was).
#pragma once

#include "exchange/export_table.h"
#include "platform/os/code.h"

enum ExportFormat : int {
  kExportXlsx = 0,
  kExportCsv = 1,
};

// The format a file name asks for: kExportCsv for a name ending in ".csv"
// (any case), else kExportXlsx.
int ExportFormatOf(const char* path);

// Writes `t` as `format` to `path` through a side name and a rename. kDone;
// kMsgExportWriteFailed when the file cannot be made, written, committed or
// renamed (FileLastFailure tells the system's reason); the row callback's
// failure; kOutOfMemory. On any failure the side file is removed.
[[nodiscard]] Code ExportFileWrite(const char* path, int format, const ExportTable& t);
