// Message boxes answered from posted messages while their modal loop runs,
// the file dialogs answered through their test hook, and the font chooser
// driven through its controls.
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <algorithm>
#include <cstring>

#include "platform/ui/combobox.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/file_dialog_hook.h"
#include "platform/ui/font_dialog.h"
#include "platform/ui/message_box.h"
#include "support/temp_dir.h"
#include "support/window_fixture.h"

namespace {

// Answers modal dialogs from inside their own loops. MessageBox and ChooseFont return only once
// answered, so a test posts kStep to its top window first, and the modal loop delivers it while
// the dialog is up. The fixture's hook passes the step number to onStep, which inspects the
// dialog, posts a key or command and may post a further step. File dialogs take another way:
// g_hookFileDialogRun hands the QFileDialog to the run callback, whose result stands for accept or
// cancel.
constexpr UINT kStep = WM_USER + 40;

class CommonDialogTest : public WindowTest {
 public:
  // What the top window does with each posted step (wParam the step number).
  static inline std::function<void(int step)> onStep;

 protected:
  void SetUp() override {
    WindowTest::SetUp();
    onStep = nullptr;
    // Returns true for kStep even when onStep is empty, so a step that arrives late does nothing.
    hook = [](HWND, UINT m, WPARAM w, LPARAM, LRESULT*) {
      if (m == kStep && onStep) onStep(static_cast<int>(w));
      return m == kStep;
    };
    top_ = Top();
  }
  // onStep usually holds references to locals of the test body, which are gone by now. It is
  // cleared before the base class tears down, so that no leftover step can call it.
  void TearDown() override {
    onStep = nullptr;
    g_hookFileDialogRun.Reset();
    g_hookMessageBeep.Reset();
    WindowTest::TearDown();
  }
  // Posted, not sent: the step has to wait in the queue until the dialog's loop fetches it.
  void Step(int n) { PostMessage(top_, kStep, static_cast<WPARAM>(n), 0); }
  // The last dialog window with this caption (a box over a dialog comes later).
  static HWND FindDialog(const char* caption) {
    struct Find {
      const char* caption;
      HWND found;
    } f{caption, 0};
    // The callback captures nothing, so the caption and the result travel through f by way of the
    // LPARAM.
    EnumWindows(
        [](HWND h, LPARAM lp) -> BOOL {
          auto* find = reinterpret_cast<Find*>(lp);
          char cls[16], text[64];
          GetClassName(h, cls, sizeof cls);
          GetWindowText(h, text, sizeof text);
          // #32770 is the system class name of dialogs. A later match overwrites an earlier one,
          // so the enumeration must run to its end for the last one to win.
          if (strcmp(cls, "#32770") == 0 && strcmp(text, find->caption) == 0 && IsWindowVisible(h)) find->found = h;
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&f));
    return f.found;
  }
  static void Key(HWND to, UINT vk) { PostMessage(to, WM_KEYDOWN, vk, 1); }

  HWND top_ = 0;
};

// Step 1 records what the box shows and presses Esc. Step 2 acts only if the box is still there,
// and presses Enter. For MB_YESNO with the second button as default, Esc does nothing, step 2 sets
// survivedEsc, and Enter answers IDNO. For MB_OKCANCEL, Esc answers IDCANCEL and step 2 finds no
// box.
TEST_F(CommonDialogTest, MessageBoxButtonsDefaultsAndEsc) {
  struct Case {
    UINT style;
    std::vector<int> buttons;
    int def;
    int esc;  // what Esc answers; 0: Esc does nothing and Enter presses the default
  };
  const Case cases[] = {
      {MB_OK | MB_ICONINFORMATION, {IDOK}, IDOK, IDOK},
      {MB_OKCANCEL | MB_DEFBUTTON2, {IDOK, IDCANCEL}, IDCANCEL, IDCANCEL},
      {MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, {IDYES, IDNO}, IDNO, 0},
      {MB_YESNOCANCEL | MB_ICONEXCLAMATION, {IDYES, IDNO, IDCANCEL}, IDYES, IDCANCEL},
      {MB_ABORTRETRYIGNORE | MB_ICONSTOP | MB_DEFBUTTON3, {IDABORT, IDRETRY, IDIGNORE}, IDIGNORE, 0},
      {MB_RETRYCANCEL, {IDRETRY, IDCANCEL}, IDRETRY, IDCANCEL},
  };
  for (const Case& c : cases) {
    std::vector<int> present;
    LRESULT defId = 0;
    bool ownerDisabled = false, survivedEsc = false;
    std::string text;
    onStep = [&](int step) {
      HWND box = FindDialog("Tarvik");
      if (!box) return;
      if (step == 1) {
        for (int id = IDOK; id <= IDNO; ++id)
          if (GetDlgItem(box, id)) present.push_back(id);
        // The low word is the default id; the high word holds the DC_HASDEFID mark.
        defId = LOWORD(static_cast<uintptr_t>(SendMessage(box, DM_GETDEFID, 0, 0)));
        ownerDisabled = !IsWindowEnabled(top_);
        for (HWND ch = GetWindow(box, GW_CHILD); ch; ch = GetWindow(ch, GW_HWNDNEXT)) {
          char t[128], cls[16];
          GetClassName(ch, cls, sizeof cls);
          GetWindowText(ch, t, sizeof t);
          // A static without text, as an icon would be, must not replace the message.
          if (strcmp(cls, "STATIC") == 0 && *t) text = t;
        }
        // Esc is queued ahead of step 2, so step 2 can tell whether the box outlived the key.
        Key(GetFocus(), VK_ESCAPE);
        Step(2);
      } else {
        survivedEsc = true;
        Key(GetFocus(), VK_RETURN);
      }
    };
    Step(1);
    int r = MessageBox(top_, "Save changes to\nJOB.EST?", "Tarvik", c.style);
    // When Esc closed the box, step 2 may still be queued. It has to run here, while the locals
    // that onStep refers to exist and before the next case opens a box with the same caption.
    Drain();
    // present was gathered in rising id order, while the table lists buttons in another order:
    // Yes, No, Cancel is 6, 7, 2 and sorts to 2, 6, 7.
    std::vector<int> want = c.buttons;
    std::sort(want.begin(), want.end());
    EXPECT_EQ(present, want) << c.style;
    EXPECT_EQ(defId, c.def) << c.style;
    EXPECT_TRUE(ownerDisabled);
    EXPECT_EQ(text, "Save changes to\nJOB.EST?");
    EXPECT_EQ(r, c.esc ? c.esc : c.def) << c.style;
    EXPECT_EQ(survivedEsc, c.esc == 0) << c.style;
    EXPECT_TRUE(IsWindowEnabled(top_));
    EXPECT_FALSE(FindDialog("Tarvik"));
  }
}

TEST_F(CommonDialogTest, SystemModalBoxDisablesEveryWindowAndQuitEndsIt) {
  HWND other = CreateWindow("TestWnd", "Other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 400, 10, 200, 100, 0, 0, 0, nullptr);
  bool otherDisabled = false, topmost = false;
  onStep = [&](int) {
    HWND box = FindDialog("Tarvik");
    otherDisabled = !IsWindowEnabled(other);
    topmost = box && (GetWindowLong(box, GWL_EXSTYLE) & WS_EX_TOPMOST);
    PostQuitMessage(3);
  };
  Step(1);
  // A Yes/No box has no Cancel: the loop's end answers No.
  EXPECT_EQ(MessageBox(0, "There is not enough memory.", "Tarvik", MB_YESNO | MB_SYSTEMMODAL | MB_ICONHAND), IDNO);
  EXPECT_TRUE(otherDisabled);
  EXPECT_TRUE(topmost);
  EXPECT_TRUE(IsWindowEnabled(other));
  MSG m;
  ASSERT_TRUE(PeekMessage(&m, 0, WM_QUIT, WM_QUIT, PM_REMOVE));  // posted again for the outer loop
  EXPECT_EQ(m.wParam, 3u);

  // Static because the hook's lambda captures nothing; cleared because it would keep its contents
  // if the test ran again in the same process.
  static std::vector<UINT> beeps;
  beeps.clear();
  g_hookMessageBeep.Set([](void*, UINT type) { beeps.push_back(type); });
  MessageBeep(MB_ICONEXCLAMATION);
  MessageBeep(0xFFFFFFFFu);
  EXPECT_EQ(beeps, (std::vector<UINT>{MB_ICONEXCLAMATION, 0xFFFFFFFFu}));
}

class FileDialogTest : public CommonDialogTest {
 public:
  // True accepts the dialog and false cancels it; with no callback set the dialog counts as
  // cancelled.
  static inline std::function<bool(QFileDialog*)> run;

 protected:
  void SetUp() override {
    CommonDialogTest::SetUp();
    run = nullptr;
    g_hookFileDialogRun.Set([](void*, QFileDialog* d) { return run ? run(d) : false; });
    dir_ = QString::fromUtf8(tmp_.path());
    QFile f(dir_ + "/job.est");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  // The structure points into the fixture: file_ carries the initial name in and the chosen path
  // out, so a name left by one call is the initial name of the next. Filter numbers start at 1, so
  // 2 selects Estimates.
  OPENFILENAME Ofn(const char* filter, DWORD flags) {
    OPENFILENAME o{};
    o.lStructSize = sizeof o;
    o.hwndOwner = top_;
    o.lpstrFilter = filter;
    o.nFilterIndex = 2;
    o.lpstrFile = file_;
    o.nMaxFile = sizeof file_;
    o.lpstrFileTitle = title_;
    o.nMaxFileTitle = sizeof title_;
    o.Flags = flags;
    return o;
  }
  TempDir tmp_;
  QString dir_;
  char file_[260] = {};
  char title_[64] = {};
};

// Label and pattern pairs, each string ended by a zero. The last written zero and the literal's
// own terminator form the empty string that ends the list.
const char kFilter[] = "All (*.*)\0*.*\0Estimates (*.est)\0*.est\0Text files\0*.txt;*.lst\0";

TEST_F(FileDialogTest, OpenTakesTitleFiltersDirectoryAndInitialName) {
  strcpy(file_, "job.est");
  std::string dir = tmp_.path();
  OPENFILENAME o = Ofn(kFilter, OFN_FILEMUSTEXIST | OFN_HIDEREADONLY);
  o.lpstrInitialDir = dir.c_str();
  o.lpstrTitle = "Open Estimate";
  bool ownerDisabled = false;
  run = [&](QFileDialog* d) {
    EXPECT_EQ(d->windowTitle(), "Open Estimate");
    // The pattern in a label is replaced by the one really used: *.* becomes *, and each extension
    // is also given in capitals, so that JOB.EST matches where case counts.
    EXPECT_EQ(d->nameFilters(),
              (QStringList{"All (*)", "Estimates (*.est *.EST)", "Text files (*.txt *.TXT *.lst *.LST)"}));
    EXPECT_EQ(d->selectedNameFilter(), "Estimates (*.est *.EST)");
    // Canonical paths resolve symbolic links, so a temporary directory reached through a link
    // still compares equal.
    EXPECT_EQ(QDir(d->directory()).canonicalPath(), QDir(dir_).canonicalPath());
    EXPECT_EQ(d->fileMode(), QFileDialog::ExistingFile);
    EXPECT_EQ(d->acceptMode(), QFileDialog::AcceptOpen);
    EXPECT_TRUE(d->testOption(QFileDialog::DontUseNativeDialog));
    ownerDisabled = !IsWindowEnabled(top_);
    // Moves from filter 2 to filter 1, so the index checked at the end must have been written
    // back.
    d->selectNameFilter("All (*)");
    d->selectFile(dir_ + "/job.est");
    return true;
  };
  ASSERT_TRUE(GetOpenFileName(&o));
  EXPECT_TRUE(ownerDisabled);
  EXPECT_TRUE(IsWindowEnabled(top_));
  std::string want = QDir::cleanPath(QFileInfo(dir_ + "/job.est").absoluteFilePath()).toStdString();
  EXPECT_EQ(std::string(file_), want);
  EXPECT_STREQ(title_, "job.est");
  EXPECT_EQ(std::string(file_ + o.nFileOffset), "job.est");
  EXPECT_EQ(std::string(file_ + o.nFileExtension), "est");
  EXPECT_EQ(o.nFilterIndex, 1u);
}

TEST_F(FileDialogTest, RefusalsCancelAndSmallBuffers) {
  // A file that must exist and does not.
  OPENFILENAME o = Ofn(kFilter, OFN_FILEMUSTEXIST);
  // Stays in place for both of the next two calls, so the flag alone makes the difference between
  // refusal and success.
  run = [&](QFileDialog* d) {
    d->selectFile(dir_ + "/missing.est");
    return true;
  };
  EXPECT_FALSE(GetOpenFileName(&o));
  EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(FNERR_INVALIDFILENAME));
  // Without the flag the name comes back, for the caller to judge.
  o = Ofn(kFilter, 0);
  EXPECT_TRUE(GetOpenFileName(&o));
  EXPECT_EQ(std::string(file_ + o.nFileOffset), "missing.est");
  // Cancel is FALSE with no error.
  run = [](QFileDialog*) { return false; };
  EXPECT_FALSE(GetOpenFileName(&o));
  EXPECT_EQ(CommDlgExtendedError(), 0u);
  // A buffer too small gets the size it needs in its first two bytes.
  run = [&](QFileDialog* d) {
    d->selectFile(dir_ + "/job.est");
    return true;
  };
  o.nMaxFile = 8;
  EXPECT_FALSE(GetOpenFileName(&o));
  EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(FNERR_BUFFERTOOSMALL));
  WORD need;
  memcpy(&need, file_, sizeof need);
  // The size counts the terminating zero, hence the 1 added to the path's length.
  EXPECT_EQ(need, QFileInfo(dir_ + "/job.est").absoluteFilePath().size() + 1);
  // nMaxFile is still 8, yet the error expected is the structure's size: that check has to come
  // before the one on the buffer.
  o.lStructSize = 4;
  EXPECT_FALSE(GetOpenFileName(&o));
  EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(CDERR_STRUCTSIZE));
}

TEST_F(FileDialogTest, SaveAddsTheDefaultExtension) {
  OPENFILENAME o = Ofn(kFilter, OFN_OVERWRITEPROMPT);
  o.lpstrDefExt = "est";
  run = [&](QFileDialog* d) {
    EXPECT_EQ(d->acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(d->windowTitle(), "Save As");
    EXPECT_FALSE(d->testOption(QFileDialog::DontConfirmOverwrite));
    d->selectFile(dir_ + "/bid");
    return true;
  };
  ASSERT_TRUE(GetSaveFileName(&o));
  EXPECT_EQ(std::string(file_ + o.nFileOffset), "bid.est");
  EXPECT_FALSE(o.Flags & OFN_EXTENSIONDIFFERENT);
}

TEST_F(CommonDialogTest, FontChooserKeepsTheSizeInItsRange) {
  LOGFONT lf{};
  // At 96 pixels an inch, 13 * 72 / 96 is 9.75, which rounds to 10. The 12 points chosen later
  // give 12 * 96 / 72 = 16, hence the height of -16, and iPointSize counts tenths of a point,
  // hence 120.
  lf.lfHeight = -13;  // 10 points
  strcpy(lf.lfFaceName, "Liberation Sans");
  CHOOSEFONT cf{};
  cf.lStructSize = sizeof cf;
  cf.hwndOwner = top_;
  cf.lpLogFont = &lf;
  cf.Flags = CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT | CF_LIMITSIZE;
  cf.nSizeMin = 6;
  cf.nSizeMax = 40;
  std::string face, first, last, startSize;
  bool refused = false;
  HWND dlg = 0;
  onStep = [&](int step) {
    // Looked up once and kept, because the refusal's box has the same caption and a later search
    // may find that box instead.
    if (step == 1) dlg = FindDialog("Font");
    if (!dlg) return;
    if (step == 1) {
      char t[64];
      GetDlgItemText(dlg, kFontFaceId, t, sizeof t);
      face = t;
      GetDlgItemText(dlg, kFontSizeId, t, sizeof t);
      startSize = t;
      HWND sizes = GetDlgItem(dlg, kFontSizeId);
      LRESULT n = SendMessage(sizes, CB_GETCOUNT, 0, 0);
      SendMessage(sizes, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(t));
      first = t;
      SendMessage(sizes, CB_GETLBTEXT, static_cast<WPARAM>(n - 1), reinterpret_cast<LPARAM>(t));
      last = t;
      SetDlgItemText(dlg, kFontSizeId, "50");
      // Posted so that this step returns first. The dialog then refuses 50, being above 40, and
      // opens its box, whose loop fetches step 2.
      PostMessage(dlg, WM_COMMAND, IDOK, 0);
      Step(2);  // runs inside the refusal's box
    } else if (step == 2) {
      HWND box = FindDialog("Font");
      refused = box && box != dlg;
      if (box) PostMessage(box, WM_COMMAND, IDOK, 0);
      // Queued behind the box's IDOK, so the step that corrects the size comes after the box has
      // been answered.
      Step(3);
    } else {
      SetDlgItemText(dlg, kFontSizeId, "12");
      SendDlgItemMessage(dlg, kFontStyleId, CB_SETCURSEL, 1, 0);  // Bold
      PostMessage(dlg, WM_COMMAND, IDOK, 0);
    }
  };
  Step(1);
  ASSERT_TRUE(ChooseFont(&cf));
  EXPECT_EQ(startSize, "10");
  EXPECT_EQ(first, "6");
  EXPECT_EQ(last, "40");
  EXPECT_TRUE(refused);
  EXPECT_EQ(cf.iPointSize, 120);
  EXPECT_EQ(lf.lfHeight, -16);
  EXPECT_EQ(lf.lfWeight, FW_BOLD);
  EXPECT_EQ(lf.lfItalic, 0);
  EXPECT_EQ(std::string(lf.lfFaceName), face);
  EXPECT_FALSE(face.empty());
  EXPECT_TRUE(cf.nFontType & BOLD_FONTTYPE);
  // Cancel leaves the font as it was.
  LOGFONT before = lf;
  onStep = [&](int) {
    if (HWND dlg = FindDialog("Font")) PostMessage(dlg, WM_COMMAND, IDCANCEL, 0);
  };
  Step(1);
  EXPECT_FALSE(ChooseFont(&cf));
  EXPECT_EQ(memcmp(&before, &lf, sizeof lf), 0);
}

}  // namespace
