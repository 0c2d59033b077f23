/*
 * Runs a modal dialog that edits a caller-owned request in place. The request pointer travels
 * through the dialog's creation parameter into its window data, where later messages find it
 * again. Each radio button click refreshes the label and the enabled fields, and the controls are
 * read back only on OK, so Cancel leaves the request as it was.
 */
#include "sheet/modify_cells_dialog.h"

#include <cstring>

#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "sheet/sheet_edit.h"

namespace {

// The amount field's label for each of the first three modes; the
// conversions take no text.
const char* LabelFor(int button) {
  switch (button) {
    case kModifyPercent:
      return "Percentage";
    case kModifyAmount:
      return "Amount to Add";
    default:
      return "Replace With";
  }
}

int Chosen(HWND dlg) {
  // The scan relies on the five radio button ids being consecutive, 9300 to 9304, as does
  // CheckRadioButton below.
  for (int id = kModifyPercent; id <= kModifyMetric; ++id)
    if (IsDlgButtonChecked(dlg, id) == BST_CHECKED) return id;
  return kModifyReplaceButton;
}

void ModeShow(HWND dlg) {
  const int button = Chosen(dlg);
  const bool converts = button == kModifyEnglish || button == kModifyMetric;
  SetDlgItemText(dlg, kModifyLabel, LabelFor(button));
  EnableWindow(GetDlgItem(dlg, kModifyLabel), !converts);
  // Disabling a field keeps its contents, so text typed before trying a conversion is still there
  // on switching back.
  EnableWindow(GetDlgItem(dlg, kModifyText), !converts);
  EnableWindow(GetDlgItem(dlg, kModifySkipEmpty), !converts);
}

LRESULT ModifyProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  // Null until WM_INITDIALOG has stored the pointer; only that message and IDOK may use it.
  auto* request = reinterpret_cast<ModifyRequest*>(GetWindowLongPtr(dlg, DWL_USER));
  switch (msg) {
    case WM_INITDIALOG:
      SetWindowLongPtr(dlg, DWL_USER, lp);
      request = reinterpret_cast<ModifyRequest*>(lp);
      CheckRadioButton(dlg, kModifyPercent, kModifyMetric, kModifyReplaceButton);
      EnableWindow(GetDlgItem(dlg, kModifyEnglish), request->canConvert);
      EnableWindow(GetDlgItem(dlg, kModifyMetric), request->canConvert);
      // Limits typing to 79 characters, which leaves room for the NUL in the 80-byte request text.
      SendDlgItemMessage(dlg, kModifyText, EM_LIMITTEXT, kModifyTextSize - 1, 0);
      SetDlgItemText(dlg, kModifyText, request->text);
      ModeShow(dlg);
      // The text first, all of it selected: typing replaces it.
      SetFocus(GetDlgItem(dlg, kModifyText));
      SendDlgItemMessage(dlg, kModifyText, EM_SETSEL, 0, -1);
      // FALSE keeps the focus set here; TRUE would let the dialog manager move it to its own
      // default control.
      return FALSE;
    case WM_COMMAND:
      switch (CommandId(wp)) {
        case kModifyPercent:
        case kModifyAmount:
        case kModifyReplaceButton:
        case kModifyEnglish:
        case kModifyMetric:
          ModeShow(dlg);
          return TRUE;
        case IDOK: {
          const int button = Chosen(dlg);
          request->mode = button == kModifyPercent         ? kModifyAddPercent
                          : button == kModifyAmount        ? kModifyAddAmount
                          : button == kModifyReplaceButton ? kModifyReplace
                                                           : kModifyConvert;
          // Written in every mode, but it carries meaning only with kModifyConvert.
          request->system = button == kModifyMetric ? 1 : 0;
          request->skipEmpty = IsDlgButtonChecked(dlg, kModifySkipEmpty) == BST_CHECKED;
          GetDlgItemText(dlg, kModifyText, request->text, sizeof request->text);
          EndDialog(dlg, IDOK);
          return TRUE;
        }
        case IDCANCEL:
          EndDialog(dlg, IDCANCEL);
          return TRUE;
        default:
          return FALSE;
      }
    default:
      return FALSE;
  }
}

}  // namespace

bool ModifyCellsDialogRun(HWND owner, ModifyRequest* request) {
  return DialogBoxParam(0, MAKEINTRESOURCE(kModifyDialog), owner, &ModifyProc, reinterpret_cast<LPARAM>(request)) ==
         IDOK;
}
