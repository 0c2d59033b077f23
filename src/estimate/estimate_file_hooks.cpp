// The quiet defaults of the estimate file commands' hooks.
#include "estimate/estimate_file_hooks.h"

#include "platform/os/message_ids.h"

namespace {

// Yes to kMsgSaveTemporary sends EstimateClose on to EstimateSave; when no file is chosen there,
// kCancelled comes back and the temporary estimate stays open.
int QuietAsk(void*, uintptr_t, Code message, const char*, unsigned) {
  if (message == kMsgSaveTemporary) return kAnswerYes;
  // Cancel rather than No, because EstimateClose takes No as leave to close without committing.
  if (message == kMsgSaveChanges) return kAnswerCancel;
  // The overwrite, conversion, missing file and failed backup questions all end in kCancelled on
  // this answer.
  return kAnswerNo;
}
void QuietShow(void*, uintptr_t, Code, const char*) {}
bool QuietFileDialog(void*, uintptr_t, bool, char*, size_t, int, const char*) { return false; }
void QuietRefresh(void*, uintptr_t) {}
void QuietBusy(void*, bool) {}
// EstimateMerge stops on false before it opens a source, though it has already flushed the item
// cache.
bool QuietMerge(void*, uintptr_t, MergeRequest*) { return false; }
// This answer ends the loop in EstimateLeftBehindOffer, so the remaining files are not offered
// either.
int QuietRecover(void*, uintptr_t, const char*, int64_t) { return kRecoverLater; }

}  // namespace

Hook<int(uintptr_t owner, Code message, const char* name, unsigned style)> g_hookEstimateAsk("EstimateAsk", QuietAsk);
Hook<void(uintptr_t owner, Code code, const char* name)> g_hookEstimateShowMessage("EstimateShowMessage", QuietShow);
Hook<bool(uintptr_t owner, bool save, char* name, size_t size, int filter, const char* title)> g_hookFileDialog(
    "FileDialog", QuietFileDialog);
Hook<void(uintptr_t owner)> g_hookEstimateTitleRefresh("EstimateTitleRefresh", QuietRefresh);
Hook<void(uintptr_t owner)> g_hookEstimateSheetRefresh("EstimateSheetRefresh", QuietRefresh);
Hook<void(bool busy)> g_hookEstimateBusy("EstimateBusy", QuietBusy);
Hook<bool(uintptr_t owner, MergeRequest* request)> g_hookMergeDialog("MergeDialog", QuietMerge);
Hook<int(uintptr_t owner, const char* name, int64_t modified)> g_hookEstimateRecoverOffer("EstimateRecoverOffer",
                                                                                          QuietRecover);
