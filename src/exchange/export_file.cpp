// An export through a side name and a rename.
#include "exchange/export_file.h"

#include <strings.h>

#include <cstring>

#include "exchange/export_csv.h"
#include "exchange/export_xlsx.h"
#include "platform/os/file.h"
#include "platform/os/message_ids.h"

namespace {

// Any write error becomes the one export message code, which makes ExportCsvWrite stop and return
// it.
Code ToFile(void* ctx, const char* bytes, size_t n) {
  return FileWrite(static_cast<OsFile*>(ctx), bytes, n) == kFileOk ? kDone : kMsgExportWriteFailed;
}

// Commits what another writer put under `name`.
bool CommitByName(const char* name) {
  // ExportXlsxWrite takes a name and leaves no handle here, so the file is reopened just to commit
  // it before the rename.
  OsFile* f = nullptr;
  if (FileOpen(name, OF_READWRITE, &f) != kFileOk) return false;
  bool ok = FileCommit(f) == kFileOk;
  FileClose(f);
  return ok;
}

}  // namespace

int ExportFormatOf(const char* path) {
  // A null or short path counts as having no extension and gives the workbook format, as does
  // "a.csv.bak".
  size_t n = path ? std::strlen(path) : 0;
  return n >= 4 && strcasecmp(path + n - 4, ".csv") == 0 ? kExportCsv : kExportXlsx;
}

Code ExportFileWrite(const char* path, int format, const ExportTable& t) {
  char side[1200];
  OsFile* f = nullptr;
  if (FileSideCreate(path, ".part", side, sizeof side, &f) != kFileOk) return kMsgExportWriteFailed;
  Code c = kDone;
  if (format == kExportCsv) {
    c = ExportCsvWrite(t, ExportOutput{&ToFile, f});
    if (c == kDone && FileCommit(f) != kFileOk) c = kMsgExportWriteFailed;
    FileClose(f);
  } else {
    // The workbook writer opens the name itself.
    FileClose(f);
    c = ExportXlsxWrite(t, side);
    if (c == kDone && !CommitByName(side)) c = kMsgExportWriteFailed;
  }
  // Reached with the side file closed in both branches, and renamed only after a successful
  // commit.
  if (c == kDone && FileRename(side, path) != kFileOk) c = kMsgExportWriteFailed;
  // The result is ignored so that the first failure stays the one reported.
  if (c != kDone) (void)FileDelete(side);
  return c;
}
