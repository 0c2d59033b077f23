/*
 * Finds untitled estimates that an ended run left in the temporary directory and hands them back
 * one at a time. The directory listing passes each name to ScanEntry, which gathers the fitting
 * files in a Scan; EstimateLeftBehindFind sorts them and EstimateLeftBehindOffer acts on the
 * answers. An accepted file becomes the document's open handle, so the document must not have one
 * yet.
 */
#include "estimate/estimate_file_recover.h"

#include <algorithm>
#include <cstring>

#include "estimate/estimate_file.h"
#include "estimate/estimate_file_hooks.h"
#include "platform/os/file.h"
#include "platform/os/format.h"
#include "platform/os/temp_name.h"
#include "platform/os/text.h"
#include "store/est_check.h"
#include "store/est_file.h"

namespace {

constexpr int kLeftBehindMax = 16;

// "Est", four hexadecimal digits, ".tmp": the names File New makes.
bool IsTemporaryEstimateName(const char* name) {
  // "Est0A3F.tmp" fits: 3 + 4 + 4 = 11 characters, with ".tmp" at index 7. The length is tested
  // first because the fixed indexes below rely on it.
  if (std::strlen(name) != 11 || std::strncmp(name, "Est", 3) != 0 || std::strcmp(name + 7, ".tmp") != 0) return false;
  for (int i = 3; i < 7; ++i)
    if (!std::strchr("0123456789ABCDEF", name[i])) return false;
  return true;
}

struct Scan {
  EstimateLeftBehind* out;
  int max;
  int count;
};

bool ScanEntry(const char* entry, void* ctx) {
  auto* scan = static_cast<Scan*>(ctx);
  if (!IsTemporaryEstimateName(entry)) return true;
  char path[256];
  // A result of 255 or more may be a path cut short, which could name another file, so the entry
  // is skipped.
  if (Format(path, sizeof path, "%s/%s", TempFileDir(), entry) >= sizeof path - 1) return true;
  FileInfo info;
  if (FileInfoGet(path, false, &info) != kFileOk || info.kind != kFileKindRegular || !info.ownedByUser ||
      info.size == 0)
    return true;
  // A running program holds its own temporary file locked.
  if (!FileCanOpenReadWrite(path)) return true;
  char detail[128];
  if (EstFileCheck(path, detail, sizeof detail) != kDone) return true;
  EstimateLeftBehind found{};
  TextCopy(found.name, sizeof found.name, path);
  found.modified = info.modified;
  if (scan->count < scan->max) {
    scan->out[scan->count++] = found;
  } else {
    // Keep the newest ones.
    auto* oldest = std::min_element(scan->out, scan->out + scan->count,
                                    [](const auto& a, const auto& b) { return a.modified < b.modified; });
    // With 16 places full, a file modified at 500 replaces an oldest entry from 400, but is
    // dropped when the oldest is from 600.
    if (oldest->modified < found.modified) *oldest = found;
  }
  return true;
}

}  // namespace

int EstimateLeftBehindFind(EstimateLeftBehind* out, int max) {
  Scan scan{out, max, 0};
  // Without a single place, ScanEntry would look for the oldest entry in an empty range and read
  // past it, so max is tested before the scan.
  if (max <= 0 || FileDirList(TempFileDir(), ScanEntry, &scan) != kFileOk) return 0;
  std::sort(out, out + scan.count, [](const auto& a, const auto& b) {
    return a.modified != b.modified ? a.modified > b.modified : std::strcmp(a.name, b.name) < 0;
  });
  return scan.count;
}

Code EstimateLeftBehindOffer(EstimateDoc* doc) {
  if (doc->handle) return kNotFound;
  EstimateLeftBehind found[kLeftBehindMax];
  int n = EstimateLeftBehindFind(found, kLeftBehindMax);
  for (int i = 0; i < n; ++i) {
    int answer = g_hookEstimateRecoverOffer(doc->owner, found[i].name, found[i].modified);
    if (answer == kRecoverDelete) {
      (void)FileDelete(found[i].name);
      continue;
    }
    // Any answer other than open or delete counts as later.
    if (answer != kRecoverOpen) break;
    EstFileHandle* h = nullptr;
    // The temporary flag makes the estimate untitled again: EstimateDisplayName and EstimateClose
    // both go by it, not by the empty name.
    Code c = EstFileOpen(found[i].name, kEstOpenTemporary, OF_READWRITE, &h);
    // kEstOldFile can come with an open handle; no conversion is offered here, so it is reported
    // as kEstOpenFailed.
    if (c != kDone) {
      if (h) (void)EstFileClose(h, false);
      g_hookEstimateShowMessage(doc->owner, c == kEstOldFile ? kEstOpenFailed : c, found[i].name);
      return c == kEstOldFile ? kEstOpenFailed : c;
    }
    doc->handle = h;
    doc->name[0] = '\0';
    g_hookEstimateTitleRefresh(doc->owner);
    return kDone;
  }
  return kNotFound;
}
