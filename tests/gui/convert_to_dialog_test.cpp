// "Convert To" answered through messages: the caption and texts name the unit
// and the target, Convert waits for both boxes, a factor that is zero or not a
// positive number is refused with message 129 and the dialog stays, and each
// button gives its answer.
#include "takeoff/convert_to_dialog.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/window.h"

namespace {

// Answers the modal Convert To dialog from a timer on the owner window. Tick closes a message box
// if one is up; otherwise it runs g_step once on the visible dialog. A test sets g_step before
// ConvertToDialogRun, and the step must end with a click that closes the dialog, since nothing
// else would.
std::function<void(HWND)> g_step;
int g_notes = 0;
std::string g_caption;

void Tick(HWND, UINT, UINT, DWORD) {
  // Looked for first: a refused factor opens its box inside Click, while the step is still
  // running. The box's loop keeps the timer going, so this answers the box and lets Click return.
  if (HWND box = FindWindow(nullptr, "Tarvik"); box && IsWindowVisible(box)) {
    ++g_notes;
    SendMessage(box, WM_COMMAND, IDOK, MAKELPARAM(GetDlgItem(box, IDOK), BN_CLICKED));
    return;
  }
  for (const char* caption : {"Tarvik - Convert To English", "Tarvik - Convert To Metric"})
    if (HWND dlg = FindWindow(nullptr, caption); dlg && IsWindowVisible(dlg) && g_step) {
      g_caption = caption;
      // Copied and cleared before the call, because Tick runs again in nested loops during the
      // step and must not start it a second time.
      auto step = g_step;
      g_step = nullptr;
      step(dlg);
    }
}

void Type(HWND dlg, int box, const char* text) {
  SetDlgItemText(dlg, box, text);
  // Sent by hand, so the dialog hears of the change whether or not setting the text from code
  // notifies it.
  SendMessage(dlg, WM_COMMAND, static_cast<WPARAM>(box), MAKELPARAM(GetDlgItem(dlg, box), EN_CHANGE));
}
void Click(HWND dlg, int id) {
  SendMessage(dlg, WM_COMMAND, static_cast<WPARAM>(id), MAKELPARAM(GetDlgItem(dlg, id), BN_CLICKED));
}

TEST(ConvertToDialogTest, AnswersAndRefusedFactors) {
  UiStart();
  HWND owner = CreateWindow("STATIC", "owner", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, 0, 0, 0, nullptr);
  SetTimer(owner, 9, 5, &Tick);
  UnitConvertAnswer answer{};
  std::string text, label;
  g_step = [&](HWND dlg) {
    char t[96];
    GetDlgItemText(dlg, kConvertToText, t, sizeof t);
    text = t;
    GetDlgItemText(dlg, kConvertToLabel, t, sizeof t);
    label = t;
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dlg, IDOK))) << "both boxes empty";
    Type(dlg, kConvertToUnit, "bdm");
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dlg, IDOK))) << "no factor yet";
    for (const char* refused : {"0", "-2", "abc"}) {
      Type(dlg, kConvertToFactor, refused);
      EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dlg, IDOK)));
      Click(dlg, IDOK);
    }
    // Click returns only after the box is answered, so the count is complete here: one for each of
    // the three refused texts.
    EXPECT_EQ(g_notes, 3) << "message 129 each time, the dialog stays";
    Type(dlg, kConvertToFactor, "2.5");
    Click(dlg, IDOK);
  };
  EXPECT_EQ(ConvertToDialogRun(static_cast<uintptr_t>(owner), "bdft", kUnitMetric, &answer), kUnitAnswerConvert);
  EXPECT_EQ(g_caption, "Tarvik - Convert To Metric");
  EXPECT_EQ(text, "Don't know how to convert bdft");
  EXPECT_EQ(label, "Convert bdft To");
  EXPECT_STREQ(answer.unit, "bdm");
  EXPECT_EQ(answer.factor, 2.5);

  struct Case {
    int button;
    int answer;
  };
  for (Case c : {Case{kConvertToIgnore, kUnitAnswerIgnore}, Case{IDCANCEL, kUnitAnswerCancel}}) {
    g_step = [&](HWND dlg) { Click(dlg, c.button); };
    EXPECT_EQ(ConvertToDialogRun(static_cast<uintptr_t>(owner), "bdm", kUnitEnglish, &answer), c.answer);
    EXPECT_EQ(g_caption, "Tarvik - Convert To English");
  }
  KillTimer(owner, 9);
  DestroyWindow(owner);
}

}  // namespace
