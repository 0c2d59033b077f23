// The test hook of the file dialogs: when set, it is called with the dialog
// made ready (title, filters, directory, initial name, mode) instead of the
// dialog's own loop, and returns whether the dialog was accepted. It may
// choose a file and a filter on the dialog first (selectFile,
// selectNameFilter); the result is read back from the dialog as after a
// real run.
#pragma once

#include "platform/os/hook.h"

class QFileDialog;

extern Hook<bool(QFileDialog* dialog)> g_hookFileDialogRun;
