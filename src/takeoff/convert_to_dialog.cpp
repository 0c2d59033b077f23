// The "Convert To" dialog.
#include "takeoff/convert_to_dialog.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/os/message_ids.h"
#include "platform/os/strings.h"
#include "platform/os/text.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_box.h"
#include "platform/ui/message_queue.h"

namespace {

constexpr int kUnitMax = 5;     // characters of the unit box
constexpr int kFactorMax = 11;  // characters of the factor box

// Lives on the stack of ConvertToDialogRun; the dialog is modal, so the pointer kept in the window
// stays valid as long as the dialog is up.
struct Ask {
  const char* unit;
  int target;
  UnitConvertAnswer* answer;
};

// Only asks that both boxes hold something; whether the factor is a usable number is left to
// Convert.
void ConvertEnable(HWND dlg) {
  char unit[kUnitMax + 1], factor[kFactorMax + 1];
  GetDlgItemText(dlg, kConvertToUnit, unit, sizeof unit);
  GetDlgItemText(dlg, kConvertToFactor, factor, sizeof factor);
  EnableWindow(GetDlgItem(dlg, IDOK), unit[0] && factor[0]);
}

void Init(HWND dlg, const Ask& a) {
  char text[96];
  std::snprintf(text, sizeof text, "Tarvik - Convert To%s", a.target == kUnitMetric ? " Metric" : " English");
  SetWindowText(dlg, text);
  std::snprintf(text, sizeof text, "Don't know how to convert %s", a.unit);
  SetDlgItemText(dlg, kConvertToText, text);
  std::snprintf(text, sizeof text, "Convert %s To", a.unit);
  SetDlgItemText(dlg, kConvertToLabel, text);
  // The limits match the buffers of ConvertEnable and Convert, which hold one character more for
  // the terminator, so typed text is not cut when read back.
  SendDlgItemMessage(dlg, kConvertToUnit, EM_LIMITTEXT, kUnitMax, 0);
  SendDlgItemMessage(dlg, kConvertToFactor, EM_LIMITTEXT, kFactorMax, 0);
  ConvertEnable(dlg);
}

// Convert: a factor that is zero, negative or not a number is refused.
void Convert(HWND dlg, const Ask& a) {
  char unit[kUnitMax + 1], factor[kFactorMax + 1];
  GetDlgItemText(dlg, kConvertToUnit, unit, sizeof unit);
  GetDlgItemText(dlg, kConvertToFactor, factor, sizeof factor);
  char* end = nullptr;
  // strtod leaves end at the first character it cannot use. "2.5 " passes once the blanks are
  // skipped, "2.5x" stops at the x, "abc" stops at its start, and "1e999" becomes infinity, which
  // the isfinite test catches.
  double f = std::strtod(factor, &end);
  while (end && (*end == ' ' || *end == '\t')) ++end;
  if (!unit[0] || !end || *end || !std::isfinite(f) || f <= 0) {
    MessageBeep(0);
    const char* text = StringFind(kMsgZeroConversion);
    MessageBox(dlg, text ? text : "Error 129", "Tarvik", MB_OK | MB_ICONINFORMATION);
    SetFocus(GetDlgItem(dlg, kConvertToFactor));
    SendDlgItemMessage(dlg, kConvertToFactor, EM_SETSEL, 0, -1);
    return;
  }
  // The answer is written only here, after the checks, so a refused factor, Ignore and Cancel
  // leave the caller's struct untouched.
  TextCopy(a.answer->unit, sizeof a.answer->unit, unit);
  a.answer->factor = f;
  EndDialog(dlg, kUnitAnswerConvert);
}

LRESULT ConvertProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_INITDIALOG:
      // Kept in the window because later WM_COMMAND messages do not carry the Ask.
      SetWindowLongPtr(dlg, DWL_USER, lp);
      Init(dlg, *reinterpret_cast<const Ask*>(lp));
      return TRUE;
    case WM_COMMAND: {
      const auto* a = reinterpret_cast<const Ask*>(GetWindowLongPtr(dlg, DWL_USER));
      switch (LOWORD(wp)) {
        case kConvertToUnit:
        case kConvertToFactor:
          if (HIWORD(lp) == EN_CHANGE) ConvertEnable(dlg);
          return TRUE;
        case IDOK:
          if (a) Convert(dlg, *a);
          return TRUE;
        case kConvertToIgnore:
          EndDialog(dlg, kUnitAnswerIgnore);
          return TRUE;
        case IDCANCEL:
          EndDialog(dlg, kUnitAnswerCancel);
          return TRUE;
        default:
          return FALSE;
      }
    }
    default:
      return FALSE;
  }
}

// ctx is the owner's window handle, packed into a pointer by ConvertToDialogInstall and unpacked
// again here.
int Answer(void* ctx, const char* unit, int target, UnitConvertAnswer* answer) {
  return ConvertToDialogRun(reinterpret_cast<uintptr_t>(ctx), unit, target, answer);
}

}  // namespace

int ConvertToDialogRun(uintptr_t owner, const char* unit, int target, UnitConvertAnswer* answer) {
  // A null unit becomes an empty text, since Init formats it with %s.
  Ask a{unit ? unit : "", target, answer};
  LRESULT r = DialogBoxParam(0, MAKEINTRESOURCE(kConvertToDialog), static_cast<HWND>(owner), &ConvertProc,
                             reinterpret_cast<LPARAM>(&a));
  // Anything but Convert or Ignore counts as Cancel, including the result of a dialog that could
  // not be created.
  return r == kUnitAnswerConvert || r == kUnitAnswerIgnore ? static_cast<int>(r) : kUnitAnswerCancel;
}

void ConvertToDialogInstall(uintptr_t owner) { g_hookUnitConvertAsk.Set(&Answer, reinterpret_cast<void*>(owner)); }
