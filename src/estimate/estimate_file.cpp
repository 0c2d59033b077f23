// The estimate file commands.
#include "estimate/estimate_file.h"

#include <cstring>

#include "estimate/choose_file.h"
#include "estimate/est_copy.h"
#include "estimate/estimate_file_hooks.h"
#include "estimate/estimate_file_undo.h"
#include "estimate/estimate_init.h"
#include "platform/os/file.h"
#include "platform/os/mem.h"
#include "platform/os/message_ids.h"
#include "platform/os/settings_dir.h"
#include "platform/os/temp_name.h"
#include "platform/os/text.h"
#include "store/est_file.h"
#include "store/est_format.h"
#include "store/item_cache.h"

namespace {

constexpr unsigned kStyleOpen = OF_READWRITE;
constexpr unsigned kStyleCreate = OF_CREATE | OF_READWRITE;

bool IsTemporary(const EstFileHandle* h) { return (EstFileFlags(h) & kEstOpenTemporary) != 0; }

int Ask(const EstimateDoc* doc, Code message, const char* name, unsigned style) {
  return g_hookEstimateAsk(doc->owner, message, name ? name : "", style);
}

// Shows a failure; gives `code` back, so that a caller can show and return in
// one step (a caller that goes on after showing drops it).
Code Show(const EstimateDoc* doc, Code code, const char* name) {
  if (CodeIsFailure(code)) g_hookEstimateShowMessage(doc->owner, code, name ? name : "");
  return code;
}

// True when `a` and `b` name the same file: the same file on disk when both
// exist, else the same text.
bool SameFile(const char* a, const char* b) {
  if (!a[0] || !b[0]) return false;
  return FileSame(a, b) || std::strcmp(a, b) == 0;
}

// True when `name` is the backup of the open estimate.
bool IsOwnBackup(const EstimateDoc* doc, const char* name) {
  if (!(EstFileFlags(doc->handle) & kEstOpenKeepBackup)) return false;
  char backup[260];
  return PathWithExtension(EstFileName(doc->handle), ".ebk", backup, sizeof backup) && SameFile(name, backup);
}

// Closes the open estimate's handle. A failed commit keeps it open; any
// other outcome leaves no estimate open. A named file without a backup
// (after Save As, a conversion, or an open without one) has nothing to go
// back to: its edits stay, so the ones still in the item cache are written
// too rather than leaving the file half changed.
[[nodiscard]] Code HandleClose(EstimateDoc* doc, bool commit) {
  if (!(EstFileFlags(doc->handle) & (kEstOpenKeepBackup | kEstOpenTemporary))) commit = true;
  char name[256];
  TextCopy(name, sizeof name, doc->name);
  Code c = EstFileClose(doc->handle, commit);
  if (CodeIsFailure(c)) {
    Show(doc, c, name);
    if (commit) return c;
  }
  doc->handle = nullptr;
  doc->name[0] = '\0';
  g_hookEstimateTitleRefresh(doc->owner);
  return CodeIsFailure(c) ? c : kDone;
}

// Opens a new, empty file named `name` (or a temporary file when `name` is
// null, its name left in `made`) and copies all of `src` into it.
[[nodiscard]] Code CopyIntoNewFile(EstFileHandle* src, const char* name, EstFileHandle** out, char* made, size_t size) {
  *out = nullptr;
  int flags = 0;
  if (!name) {
    if (!TempFileName("Est", made, size)) return kEstOpenFailed;
    name = made;
    flags = kEstOpenTemporary;
  }
  EstFileHandle* h = nullptr;
  Code c = EstFileOpen(name, flags, kStyleCreate, &h);
  if (c != kDone) {
    if (c != kEstOpenFailed) (void)FileDelete(name);  // created, but not made whole
    return c;
  }
  c = EstFileCopy(h, src, kCopyAll);
  if (c != kDone) {
    (void)EstFileClose(h, false);
    if (!flags) (void)FileDelete(name);
    return c;
  }
  *out = h;
  return kDone;
}

// Converts the older estimate `old` (opened from `name`) into a file of the
// current format under the same name; *out is the new file, open without a
// backup. The older file is kept under a fresh name of its own until the new
// one is complete (never its backup name, which may be the name itself), so
// a failure puts it back.
[[nodiscard]] Code ConvertOld(const char* name, EstFileHandle* old, EstFileHandle** out) {
  *out = nullptr;
  char tempName[256];
  EstFileHandle* temp = nullptr;
  Code c = CopyIntoNewFile(old, nullptr, &temp, tempName, sizeof tempName);
  (void)EstFileClose(old, false);  // restores the older file from its backup
  if (c != kDone) return c;
  char kept[4400];
  OsFile* place = nullptr;
  if (FileSideCreate(name, ".old~", kept, sizeof kept, &place) != kFileOk) {
    (void)EstFileClose(temp, false);
    return kEstOpenFailed;
  }
  FileClose(place);
  if (FileRename(name, kept) != kFileOk) {
    (void)FileDelete(kept);
    (void)EstFileClose(temp, false);
    return kEstOpenFailed;
  }
  EstFileHandle* fresh = nullptr;
  c = CopyIntoNewFile(temp, name, &fresh, nullptr, 0);
  (void)EstFileClose(temp, false);  // deletes the temporary file
  if (c != kDone) {
    (void)FileRename(kept, name);
    return c;
  }
  FileModeLike(name, kept);  // the new file replaces the older one
  (void)FileDelete(kept);
  *out = fresh;
  return kDone;
}

}  // namespace

const char* EstimateDisplayName(const EstimateDoc* doc) {
  if (!doc->handle) return "";
  return IsTemporary(doc->handle) ? kUntitledName : doc->name;
}

Code EstimateClose(EstimateDoc* doc) {
  if (!doc->handle) return kAlreadyDone;
  bool commit = false;
  if (IsTemporary(doc->handle)) {
    if (Ask(doc, kMsgSaveTemporary, nullptr, kAskYesNo) == kAnswerYes) {
      if (Code c = EstimateSave(doc, true); c != kDone) return c;
    }
  } else if (EstFileIsChanged(doc->handle)) {
    int a = Ask(doc, kMsgSaveChanges, doc->name, kAskYesNoCancel);
    if (a != kAnswerYes && a != kAnswerNo) return kCancelled;
    commit = a == kAnswerYes;
  }
  return HandleClose(doc, commit);
}

Code EstimateNew(EstimateDoc* doc) {
  if (doc->handle)
    if (Code c = EstimateClose(doc); c != kDone) return c;
  char name[256];
  // No name can be made in the temporary directory: the message names it.
  if (!TempFileName("Est", name, sizeof name)) return Show(doc, kEstOpenFailed, TempFileDir());
  EstFileHandle* h = nullptr;
  Code c = EstFileOpen(name, kEstOpenTemporary, kStyleCreate, &h);
  if (c != kDone) {
    (void)FileDelete(name);
    return Show(doc, c, name);
  }
  if (c = EstimateInitialize(h); c != kDone) {
    (void)EstFileClose(h, false);
    return Show(doc, c, name);
  }
  doc->handle = h;
  doc->name[0] = '\0';
  g_hookEstimateTitleRefresh(doc->owner);
  return kDone;
}

Code EstimateOpen(EstimateDoc* doc, const char* name) {
  char path[256] = "";
  unsigned style = kStyleOpen;
  // A name another program holds, or one that cannot be read and written,
  // goes to the dialog like any other.
  if (name && *name && std::strlen(name) < sizeof path && FileCanOpenReadWrite(name)) {
    TextCopy(path, sizeof path, name);
  } else {
    if (name) TextCopy(path, sizeof path, name);
    Code chosen = ChooseFile(doc->owner, false, path, sizeof path, kFilterEstimates);
    if (chosen == 0) return kCancelled;
    if (chosen == kChooseMissing) {
      if (Ask(doc, kMsgFileNotExist, path, kAskYesNo) != kAnswerYes) return kCancelled;
      style = kStyleCreate;
    }
  }
  if (doc->handle && EstimateClose(doc) != kDone) return kCancelled;

  EstFileHandle* h = nullptr;
  g_hookEstimateBusy(true);
  Code c = EstFileOpen(path, kEstOpenKeepBackup, style, &h);
  g_hookEstimateBusy(false);
  if (c == kEstBackupFailed) {
    if (Ask(doc, kMsgEstBackupFailed, path, kAskYesNo | kAskQuestionIcon) != kAnswerYes) return kCancelled;
    c = EstFileOpen(path, 0, style, &h);
  }
  if (c == kEstOldFile) {
    if (Ask(doc, kMsgEstConvertOld, path, kAskYesNo | kAskQuestionIcon) != kAnswerYes) {
      (void)EstFileClose(h, false);
      return kCancelled;
    }
    g_hookEstimateBusy(true);
    EstFileHandle* old = h;
    c = ConvertOld(path, old, &h);
    g_hookEstimateBusy(false);
  }
  if (c != kDone) return Show(doc, c, path);
  if (style == kStyleCreate) {
    if (c = EstimateInitialize(h); c != kDone) {
      (void)EstFileClose(h, false);
      (void)FileDelete(path);
      return Show(doc, c, path);
    }
  }
  doc->handle = h;
  TextCopy(doc->name, sizeof doc->name, path);
  g_hookEstimateTitleRefresh(doc->owner);
  return kDone;
}

Code EstimateSave(EstimateDoc* doc, bool askName) {
  if (!doc->handle) return kAlreadyDone;
  if (!askName && !IsTemporary(doc->handle)) {
    g_hookEstimateBusy(true);
    Code c = EstFileSave(doc->handle);
    g_hookEstimateBusy(false);
    return Show(doc, c, doc->name);
  }
  char path[256];
  TextCopy(path, sizeof path, doc->name);
  Code chosen = ChooseFile(doc->owner, true, path, sizeof path, kFilterEstimates);
  if (chosen == 0) return kCancelled;
  if (chosen == kChooseExists && Ask(doc, kMsgFileOverwrite, path, kAskYesNo | kAskDefaultSecond) != kAnswerYes)
    return kCancelled;

  bool same = SameFile(path, doc->name) || SameFile(path, EstFileName(doc->handle));
  if (same && IsTemporary(doc->handle)) {
    // The temporary file goes when it is closed: it cannot become the name.
    return Show(doc, kMsgEstSaveFailed, path);
  }
  // The backup is renamed over the estimate when the old file is put back:
  // it cannot become the name either.
  if (!same && IsOwnBackup(doc, path)) return Show(doc, kMsgEstSaveFailed, path);
  if (!same) {
    g_hookEstimateBusy(true);
    EstFileHandle* fresh = nullptr;
    Code c = CopyIntoNewFile(doc->handle, path, &fresh, nullptr, 0);
    g_hookEstimateBusy(false);
    if (c != kDone) return Show(doc, kMsgEstSaveFailed, path);
    // The old file goes back to its state at open (or, temporary, away).
    Code closed = EstFileClose(doc->handle, false);
    Show(doc, closed, doc->name);
    // The copy is the open estimate now, under its name, even should the
    // save below fail.
    doc->handle = fresh;
    TextCopy(doc->name, sizeof doc->name, path);
    g_hookEstimateTitleRefresh(doc->owner);
  }
  g_hookEstimateBusy(true);
  Code c = EstFileSave(doc->handle);
  g_hookEstimateBusy(false);
  if (c != kDone) return Show(doc, kMsgEstSaveFailed, path);
  TextCopy(doc->name, sizeof doc->name, path);
  g_hookEstimateTitleRefresh(doc->owner);
  return kDone;
}

Code EstimateMerge(EstimateDoc* doc) {
  if (!doc->handle) return Show(doc, kMsgNeedEstimate, "");
  if (Code c = ItemCacheFlush(doc->handle); c != kDone) return Show(doc, c, doc->name);
  ItemCacheInvalidate(doc->handle);
  MergeRequest request{};
  TextCopy(request.name, sizeof request.name, "default");
  request.parts = kCopyAll;
  if (!g_hookMergeDialog(doc->owner, &request)) return kCancelled;
  if (!FileNameWithDefaultExtension(request.name, sizeof request.name, ".est"))
    return Show(doc, kEstOpenFailed, request.name);
  EstFileHandle* src = nullptr;
  Code c = EstFileOpen(request.name, 0, kStyleOpen, &src);
  if (c == kEstOldFile) {
    // An older source is read as it is: its items are converted on the way.
    if (Ask(doc, kMsgEstConvertOld, request.name, kAskYesNo | kAskQuestionIcon) != kAnswerYes) {
      (void)EstFileClose(src, false);
      return kCancelled;
    }
    c = kDone;
  }
  if (c != kDone) return Show(doc, c, request.name);
  // All or nothing: a merge that fails part way is taken back whole.
  auto* mark = static_cast<EstimateUndoMark*>(MemAlloc(sizeof(EstimateUndoMark)));
  c = mark ? EstimateUndoMarkTake(doc->handle, mark) : kOutOfMemory;
  g_hookEstimateBusy(true);
  if (c == kDone) c = EstFileCopy(doc->handle, src, request.parts);
  if (CodeIsFailure(c) && mark) {
    if (Code undone = EstimateUndoMarkRestore(doc->handle, mark); undone != kDone) c = undone;
  }
  g_hookEstimateBusy(false);
  MemFree(mark);
  (void)EstFileClose(src, false);
  g_hookEstimateTitleRefresh(doc->owner);
  g_hookEstimateSheetRefresh(doc->owner);
  return Show(doc, c, doc->name);
}
