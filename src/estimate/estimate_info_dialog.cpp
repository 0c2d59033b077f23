/*
 * Runs a modal dialog over a caller's information block, whose pointer travels through
 * DialogBoxParam into the window's user data. Opening unpacks the block into the controls, OK
 * packs them back into it, and printing packs them into a temporary copy. The command puts its own
 * copy between the dialog and the store and writes it only after OK.
 */
#include "estimate/estimate_info_dialog.h"

#include <cstring>
#include <string>

#include "estimate/estimate_info.h"
#include "estimate/estimate_info_pack.h"
#include "formula/unit_chooser.h"
#include "platform/os/message_ids.h"
#include "platform/ui/combobox.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/window.h"
#include "reports/print_job.h"
#include "reports/report_run.h"
#include "store/est_file.h"

namespace {

constexpr int16_t kPrintColumn = 40;

uint8_t* Block(HWND dlg) { return reinterpret_cast<uint8_t*>(GetWindowLongPtr(dlg, DWL_USER)); }

void Open(HWND dlg, const uint8_t* block) {
  char text[kEstimateInfoSize];
  // Edit ids must be consecutive, as the loop stops at the first missing one; id 10003 shows text
  // 3.
  for (int id = kInfoFirstEditId; GetDlgItem(dlg, id); ++id) {
    EstimateInfoText(block, id - kInfoFirstEditId, text, sizeof text);
    SetDlgItemText(dlg, id, text);
  }
  UnitChooserList units{};
  UnitChooserFill(&units, 0);
  for (int i = 0; i < units.count; ++i)
    if (units.entries[i].name[0])
      SendDlgItemMessage(dlg, kInfoUnitId, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(units.entries[i].name));
  EstimateInfoText(block, kEstimateInfoUnit, text, sizeof text);
  SetDlgItemText(dlg, kInfoUnitId, text);
}

// The controls' texts into `block`.
void Take(HWND dlg, uint8_t* block) {
  // Each text needs its own string because the buffer is reused; a field without a control keeps a
  // null pointer and is packed as empty.
  std::string texts[kEstimateInfoFields];
  const char* pointers[kEstimateInfoFields] = {};
  char text[kEstimateInfoAreaSize + 1];
  for (int n = 0; n < kEstimateInfoFields && GetDlgItem(dlg, kInfoFirstEditId + n); ++n) {
    GetDlgItemText(dlg, kInfoFirstEditId + n, text, sizeof text);
    texts[n] = text;
    pointers[n] = texts[n].c_str();
  }
  GetDlgItemText(dlg, kInfoUnitId, text, sizeof text);
  EstimateInfoPack(block, pointers, text);
}

// A copy of the typed texts printed as the cover sheet, by itself.
void Print(HWND dlg) {
  uint8_t copy[kEstimateInfoSize];
  // Take rewrites only the offsets and the text area, so the header bytes must come from the
  // dialog's block.
  memcpy(copy, Block(dlg), sizeof copy);
  Take(dlg, copy);
  PrintContext pc{};
  pc.widths[0] = -kPrintColumn;
  pc.widths[1] = kPrintColumn;
  pc.columns = 2;
  pc.coverSheet = 1;
  pc.rangeKind = kPrintRangeNone;
  pc.textAllowed = 1;
  pc.coverInfo = copy;
  ReportCoverHookInstall();
  // The context points at the local copy, so the job has to end before this function returns.
  if (PrintStart(dlg, &pc)) PrintEnd(&pc);
  EnableWindow(dlg, TRUE);
}

LRESULT InfoProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_INITDIALOG:
      // Stored first, since OK and printing fetch the block from here.
      SetWindowLongPtr(dlg, DWL_USER, lp);
      Open(dlg, reinterpret_cast<const uint8_t*>(lp));
      return TRUE;
    case WM_COMMAND:
      switch (CommandId(wp)) {
        case IDOK:
          Take(dlg, Block(dlg));
          EndDialog(dlg, IDOK);
          return TRUE;
        case IDCANCEL:
          EndDialog(dlg, IDCANCEL);
          return TRUE;
        case kInfoPrintId:
          Print(dlg);
          return TRUE;
        default:
          return FALSE;
      }
    default:
      return FALSE;
  }
}

}  // namespace

Code EstimateInfoEdit(HWND owner, uint8_t* block) {
  if (!block) return kFirstMessage;
  LRESULT r = DialogBoxParam(0, MAKEINTRESOURCE(20), owner, &InfoProc, reinterpret_cast<LPARAM>(block));
  // Any result but IDOK, including a dialog that could not be created, counts as cancelled.
  return r == IDOK ? kDone : kCancelled;
}

Code EstimateInfoCommand(HWND owner, EstFileHandle* h) {
  if (!h) return kMsgNeedEstimate;
  const uint8_t* stored = EstimateInfoRead(h);
  if (!stored) return kMsgEstReadFailed;
  uint8_t block[kEstimateInfoSize];
  memcpy(block, stored, sizeof block);
  // Cancelling is not a failure of the command: it reports kDone and writes nothing.
  if (EstimateInfoEdit(owner, block) != kDone) return kDone;
  return EstimateInfoWrite(h, block);
}
