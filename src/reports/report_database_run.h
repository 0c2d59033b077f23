// Printing a database report from the main window: the print dialog with
// the report's range, the lines under the hourglass, the end of the job.
#pragma once

#include "platform/os/code.h"
#include "platform/ui/win_types.h"

// Prints database report `command` (report_database.h). 562 with no item
// database open; 32 for a command that is no database report; 65280
// without memory for the job. A cancelled dialog ends it quietly.
[[nodiscard]] Code ReportDatabaseRun(HWND owner, int command);
