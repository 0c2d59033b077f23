// A small dialog program for the end-to-end test: a modal dialog from a
// template with two edits and OK/Cancel. It reports what the dialog
// procedure sees on standard output and exits 0 when OK ends the dialog,
// 1 on Cancel, 3 after 20 seconds.
#include <cstdio>
#include <string>

#include "platform/ui/dialog.h"
#include "platform/ui/message_queue.h"
#include "rc_lexer.h"
#include "rc_script.h"

namespace {

// Proc reads ids 11, 13 and 14 by number, so they must match there. ES_UPPERCASE turns letters
// typed in the count edit into capitals.
const char kScript[] = R"(
1 DIALOG 0, 0, 180, 76
STYLE WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE
CAPTION "Tarvik dialog"
FONT 8, "MS Sans Serif"
BEGIN
  LTEXT "&Name:", 10, 6, 8, 40, 10
  EDITTEXT 11, 50, 6, 120, 12
  LTEXT "&Count:", 12, 6, 26, 40, 10
  EDITTEXT 13, 50, 24, 60, 12, ES_UPPERCASE
  AUTOCHECKBOX "&Rush", 14, 120, 26, 50, 10
  DEFPUSHBUTTON "OK", IDOK, 66, 54, 50, 14
  PUSHBUTTON "Cancel", IDCANCEL, 120, 54, 50, 14
END
)";

LRESULT Proc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_INITDIALOG:
      // The timer ends an unattended run after 20000 ms with result 3.
      SetTimer(dlg, 1, 20000, nullptr);
      printf("READY\n");
      // Piped output is block-buffered, so a waiting reader would not see the line without this
      // flush.
      fflush(stdout);
      return TRUE;
    case WM_TIMER:
      EndDialog(dlg, 3);
      return TRUE;
    case WM_COMMAND: {
      UINT id = CommandId(wp);
      if (CommandCode(lp) == EN_CHANGE) printf("EN_CHANGE %u\n", id);
      if (id == IDOK || id == IDCANCEL) {
        char name[64];
        GetDlgItemText(dlg, 11, name, sizeof name);
        BOOL ok = FALSE;
        // A text that is not an unsigned number gives count 0 with ok FALSE, so ok tells it apart
        // from a typed 0. The raw text is printed as well.
        UINT count = GetDlgItemInt(dlg, 13, &ok, FALSE);
        char text[64];
        GetDlgItemText(dlg, 13, text, sizeof text);
        printf("END %u name=%s count=%u ok=%d rush=%u (%s)\n", id, name, count, ok, IsDlgButtonChecked(dlg, 14), text);
        EndDialog(dlg, id == IDOK ? 0 : 1);
      }
      fflush(stdout);
      return TRUE;
    }
    default:
      return FALSE;
  }
}

}  // namespace

int main(int argc, char** argv) {
  UiStart(&argc, argv);
  std::vector<RcToken> tokens;
  std::string error;
  RcScript rc;
  // The order matters: parsing needs the tokens, and begin() below needs at least one resource. A
  // failure exits with 2, distinct from the dialog's results 0, 1 and 3.
  if (!RcLexText("dialog.rc", kScript, &tokens, &error) || !RcParse(tokens, &rc, &error) || rc.resources.empty()) {
    fprintf(stderr, "%s\n", error.c_str());
    return 2;
  }
  // This refers to bytes owned by rc, which must outlive the modal call.
  const std::vector<uint8_t>& block = rc.resources.begin()->second.data;
  LRESULT r = DialogBoxIndirectParam(0, block.data(), block.size(), 0, &Proc, 0);
  printf("RESULT %ld\n", static_cast<long>(r));
  return static_cast<int>(r);
}
