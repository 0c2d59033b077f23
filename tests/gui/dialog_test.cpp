// Dialogs from a template with every control kind, driven only through
// messages and toolkit events fed to the focused widget: typing through the
// queue, Tab, arrows and mnemonics, the default button, Enter and Esc, radio
// groups, check boxes, an edit with a limit, the notifications the dialog
// procedure sees, a subclassed edit, a modal dialog ended from the keyboard,
// and a modeless dialog beside its owner.
#include "platform/ui/dialog.h"

#include <QClipboard>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <numeric>

#include "platform/os/mem.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/global_memory.h"
#include "rc_lexer.h"
#include "rc_script.h"
#include "support/window_fixture.h"

namespace {

const char kScript[] = R"(
100 DIALOG 10, 10, 220, 150
STYLE WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE
CAPTION "Test dialog"
FONT 8, "MS Sans Serif"
BEGIN
  LTEXT "&Name:", 10, 5, 5, 40, 10
  EDITTEXT 11, 50, 5, 100, 12
  LTEXT "&Code:", 12, 5, 20, 40, 10
  EDITTEXT 13, 50, 20, 100, 12, ES_UPPERCASE | ES_AUTOHSCROLL
  AUTOCHECKBOX "&Auto", 14, 5, 35, 60, 10
  CHECKBOX "&Manual", 15, 70, 35, 60, 10
  GROUPBOX "Size", 16, 5, 50, 120, 40
  AUTORADIOBUTTON "&Small", 17, 10, 60, 50, 10, WS_GROUP
  AUTORADIOBUTTON "&Large", 18, 10, 72, 50, 10
  CONTROL "", 19, "TestWnd", WS_TABSTOP | WS_GROUP, 130, 50, 40, 20
  SCROLLBAR 21, 5, 100, 100, 10
  LTEXT "Notes", 22, 5, 112, 40, 10, SS_NOPREFIX
  EDITTEXT 23, 50, 112, 60, 30, ES_MULTILINE
  DEFPUSHBUTTON "OK", IDOK, 120, 130, 30, 14, WS_GROUP
  PUSHBUTTON "Cancel", IDCANCEL, 155, 130, 30, 14
  PUSHBUTTON "&Help", 20, 190, 130, 25, 14
END
)";

std::vector<uint8_t> CompileTemplate(const char* script) {
  std::vector<RcToken> tokens;
  std::string error;
  RcScript rc;
  EXPECT_TRUE(RcLexText("test.rc", script, &tokens, &error)) << error;
  EXPECT_TRUE(RcParse(tokens, &rc, &error)) << error;
  for (auto& [key, res] : rc.resources) return res.data;
  return {};
}

struct Seen {
  UINT msg;
  int id;
  UINT code;
};

class DialogTest : public WindowTest {
 public:
  static inline std::vector<Seen> seen;
  static inline std::function<bool(HWND, UINT, WPARAM, LPARAM)> onMessage;

  static LRESULT DlgProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_INITDIALOG) seen.push_back({msg, GetDlgCtrlID(static_cast<HWND>(wp)), 0});
    if (msg == WM_COMMAND) seen.push_back({msg, static_cast<int>(CommandId(wp)), CommandCode(lp)});
    if (onMessage && onMessage(dlg, msg, wp, lp)) return TRUE;
    return msg == WM_INITDIALOG ? TRUE : FALSE;
  }

 protected:
  void SetUp() override {
    WindowTest::SetUp();
    seen.clear();
    onMessage = nullptr;
    block_ = CompileTemplate(kScript);
  }
  void TearDown() override {
    onMessage = nullptr;
    WindowTest::TearDown();
  }
  HWND Modeless(HWND owner = 0) {
    HWND dlg = CreateDialogIndirectParam(0, block_.data(), block_.size(), owner, &DlgProc, 0);
    EXPECT_NE(dlg, 0);
    Pump(dlg);
    return dlg;
  }
  // The loop of a program with a modeless dialog.
  static void Pump(HWND dlg) {
    MSG m;
    for (int i = 0; i < 1000 && PeekMessage(&m, 0, 0, 0, PM_REMOVE); ++i) {
      if (m.message == WM_QUIT) break;
      if (IsWindow(dlg) && IsDialogMessage(dlg, &m)) continue;
      TranslateMessage(&m);
      DispatchMessage(&m);
    }
  }
  // A key as the display delivers it: to the focused control's widget.
  static void Press(int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = QString()) {
    HWND f = GetFocus();
    QWidget* target = f && WndGet(f)->native ? WndGet(f)->native : Widget(f ? f : GetActiveWindow());
    KeyTap(target, key, mods, text);
  }
  static void Type(HWND dlg, const char* text) {
    for (const char* p = text; *p; ++p) {
      char c = *p;
      int key = c >= 'a' && c <= 'z' ? Qt::Key_A + (c - 'a') : c >= 'A' && c <= 'Z' ? Qt::Key_A + (c - 'A') : c;
      Press(key, c >= 'A' && c <= 'Z' ? Qt::ShiftModifier : Qt::NoModifier, QString(QChar(c)));
      Pump(dlg);
    }
  }
  static void Tab(HWND dlg, bool back = false) {
    Press(Qt::Key_Tab, back ? Qt::ShiftModifier : Qt::NoModifier, QStringLiteral("\t"));
    Pump(dlg);
  }
  static void Alt(HWND dlg, char letter) {
    Press(Qt::Key_A + (letter - 'a'), Qt::AltModifier, QString(QChar(letter)));
    Pump(dlg);
  }
  static std::string Text(HWND dlg, int id) {
    char buf[256];
    GetDlgItemText(dlg, id, buf, sizeof buf);
    return buf;
  }
  static std::vector<UINT> Codes(int id) {
    std::vector<UINT> out;
    for (const Seen& s : seen)
      if (s.msg == WM_COMMAND && s.id == id) out.push_back(s.code);
    return out;
  }
  static bool Commanded(int id, UINT code = BN_CLICKED) {
    for (UINT c : Codes(id))
      if (c == code) return true;
    return false;
  }

  std::vector<uint8_t> block_;
};

TEST_F(DialogTest, TypingTabAndTheDefaultButton) {
  HWND owner = Top();
  HWND dlg = Modeless(owner);
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen[0].msg, static_cast<UINT>(WM_INITDIALOG));
  EXPECT_EQ(seen[0].id, 11);  // the first tab stop
  EXPECT_EQ(GetFocus(), GetDlgItem(dlg, 11));
  EXPECT_EQ(SendMessage(dlg, DM_GETDEFID, 0, 0), static_cast<LRESULT>(MAKELONG(IDOK, DC_HASDEFID)));
  // Controls sit where their dialog units map to, by the template's font.
  RECT units{50, 5, 150, 17};
  ASSERT_TRUE(MapDialogRect(dlg, &units));
  RECT r;
  GetWindowRect(GetDlgItem(dlg, 11), &r);
  POINT origin{0, 0};
  ClientToScreen(dlg, &origin);
  EXPECT_EQ(r.left - origin.x, units.left);
  EXPECT_EQ(r.bottom - origin.y, units.bottom);
  EXPECT_GT(units.right - units.left, 100);  // a base width above 4 pixels

  Type(dlg, "ab");
  EXPECT_EQ(Text(dlg, 11), "ab");
  Tab(dlg);
  EXPECT_EQ(GetFocus(), GetDlgItem(dlg, 13));
  std::vector<UINT> first = Codes(11);
  EXPECT_EQ(first, (std::vector<UINT>{EN_SETFOCUS, EN_CHANGE, EN_CHANGE, EN_KILLFOCUS}));
  ASSERT_FALSE(Codes(13).empty());
  EXPECT_EQ(Codes(13).front(), static_cast<UINT>(EN_SETFOCUS));
  Type(dlg, "x1y");  // an upper-case edit
  EXPECT_EQ(Text(dlg, 13), "X1Y");

  // Shift+Tab goes back and selects the whole text, which typing replaces.
  Tab(dlg, true);
  EXPECT_EQ(GetFocus(), GetDlgItem(dlg, 11));
  Type(dlg, "z");
  EXPECT_EQ(Text(dlg, 11), "z");

  // Tab order: check boxes, the radio group as one stop, our own class, then
  // the multi-line edit; the scroll bar and the labels have no tab stop.
  std::vector<int> order;
  for (int i = 0; i < 7; ++i) {
    Tab(dlg);
    order.push_back(GetDlgCtrlID(GetFocus()));
  }
  EXPECT_EQ(order, (std::vector<int>{13, 14, 15, 17, 19, 23, IDOK}));

  Press(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
  Pump(dlg);
  EXPECT_TRUE(Commanded(IDOK));
  Press(Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b"));
  Pump(dlg);
  EXPECT_TRUE(Commanded(IDCANCEL));
  EXPECT_TRUE(IsWindow(owner));
}

TEST_F(DialogTest, DefaultLookFollowsTheFocusedPushButton) {
  HWND dlg = Modeless();
  HWND ok = GetDlgItem(dlg, IDOK), cancel = GetDlgItem(dlg, IDCANCEL);
  auto isDefault = [](HWND b) { return (GetWindowLong(b, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON; };
  EXPECT_TRUE(isDefault(ok));
  SetFocus(cancel);
  EXPECT_TRUE(isDefault(cancel));
  EXPECT_FALSE(isDefault(ok));
  EXPECT_TRUE(static_cast<QPushButton*>(WndGet(cancel)->native)->isDefault());
  Press(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
  Pump(dlg);
  EXPECT_TRUE(Commanded(IDCANCEL));
  EXPECT_FALSE(Commanded(IDOK));

  // Back in an edit, Enter is the default id's again; DM_SETDEFID moves it.
  Tab(dlg);  // to Help
  SendMessage(dlg, WM_NEXTDLGCTL, GetDlgItem(dlg, 11), TRUE);
  EXPECT_TRUE(isDefault(ok));
  EXPECT_FALSE(isDefault(cancel));
  SendMessage(dlg, DM_SETDEFID, 20, 0);
  EXPECT_TRUE(isDefault(GetDlgItem(dlg, 20)));
  EXPECT_FALSE(isDefault(ok));
  seen.clear();
  Press(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
  Pump(dlg);
  EXPECT_TRUE(Commanded(20));
  // A disabled default button is not pressed.
  EnableWindow(GetDlgItem(dlg, 20), FALSE);
  seen.clear();
  Press(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
  Pump(dlg);
  EXPECT_TRUE(Codes(20).empty());
}

TEST_F(DialogTest, MnemonicsChecksAndRadioGroups) {
  HWND dlg = Modeless();
  // A label's mnemonic goes to the control after it.
  Alt(dlg, 'c');
  EXPECT_EQ(GetFocus(), GetDlgItem(dlg, 13));
  // An automatic check box toggles itself; a plain one only reports the click.
  Alt(dlg, 'a');
  EXPECT_EQ(IsDlgButtonChecked(dlg, 14), static_cast<UINT>(BST_CHECKED));
  EXPECT_TRUE(Commanded(14));
  Alt(dlg, 'm');
  EXPECT_TRUE(Commanded(15));
  EXPECT_EQ(IsDlgButtonChecked(dlg, 15), static_cast<UINT>(BST_UNCHECKED));
  // The same through the mouse on the toolkit's check box.
  HWND manual = GetDlgItem(dlg, 15);
  QWidget* box = WndGet(manual)->native;
  Mouse(manual, QEvent::MouseButtonPress, 5, 5, Qt::LeftButton, Qt::LeftButton, box);
  Mouse(manual, QEvent::MouseButtonRelease, 5, 5, Qt::LeftButton, Qt::NoButton, box);
  Pump(dlg);
  EXPECT_EQ(Codes(15).size(), 2u);
  EXPECT_EQ(IsDlgButtonChecked(dlg, 15), static_cast<UINT>(BST_UNCHECKED));
  EXPECT_EQ(GetFocus(), manual);
  CheckDlgButton(dlg, 15, BST_CHECKED);
  EXPECT_EQ(IsDlgButtonChecked(dlg, 15), static_cast<UINT>(BST_CHECKED));
  // Space on the focused automatic box toggles it back.
  SetFocus(GetDlgItem(dlg, 14));
  Press(Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
  Pump(dlg);
  EXPECT_EQ(IsDlgButtonChecked(dlg, 14), static_cast<UINT>(BST_UNCHECKED));

  // The focus is on a check box, which wants no characters: a letter alone
  // is a mnemonic. Automatic radio buttons clear the rest of their group.
  Type(dlg, "l");
  EXPECT_EQ(IsDlgButtonChecked(dlg, 18), static_cast<UINT>(BST_CHECKED));
  EXPECT_EQ(IsDlgButtonChecked(dlg, 17), static_cast<UINT>(BST_UNCHECKED));
  Press(Qt::Key_Up);
  Pump(dlg);
  EXPECT_EQ(GetFocus(), GetDlgItem(dlg, 17));
  EXPECT_EQ(IsDlgButtonChecked(dlg, 17), static_cast<UINT>(BST_CHECKED));
  EXPECT_EQ(IsDlgButtonChecked(dlg, 18), static_cast<UINT>(BST_UNCHECKED));
  CheckRadioButton(dlg, 17, 18, 18);
  EXPECT_EQ(IsDlgButtonChecked(dlg, 17), static_cast<UINT>(BST_UNCHECKED));
  EXPECT_EQ(IsDlgButtonChecked(dlg, 18), static_cast<UINT>(BST_CHECKED));

  // A control moved out of the visible part still answers its mnemonic; a
  // hidden or disabled one does not, and a push button is pressed at once.
  MoveWindow(GetDlgItem(dlg, 10), -500, 5, 40, 10, TRUE);
  Alt(dlg, 'n');
  EXPECT_EQ(GetFocus(), GetDlgItem(dlg, 11));
  ShowWindow(GetDlgItem(dlg, 12), SW_HIDE);
  Alt(dlg, 'c');
  EXPECT_EQ(GetFocus(), GetDlgItem(dlg, 11));
  Alt(dlg, 'h');
  EXPECT_TRUE(Commanded(20));
  EXPECT_EQ(GetFocus(), GetDlgItem(dlg, 11));
}

TEST_F(DialogTest, EditLimitSelectionUndoAndClipboard) {
  HWND dlg = Modeless();
  HWND edit = GetDlgItem(dlg, 11);
  SendMessage(edit, EM_LIMITTEXT, 3, 0);
  Type(dlg, "abcd");
  EXPECT_EQ(Text(dlg, 11), "abc");
  EXPECT_TRUE(Commanded(11, EN_MAXTEXT));
  // The limit is for typing: the program may set a longer text.
  SetDlgItemText(dlg, 11, "longer text");
  EXPECT_EQ(Text(dlg, 11), "longer text");
  EXPECT_EQ(GetWindowTextLength(edit), 11);

  SendMessage(edit, EM_SETSEL, 2, 6);
  DWORD a = 0, b = 0;
  SendMessage(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
  EXPECT_EQ(a, 2u);
  EXPECT_EQ(b, 6u);
  SendMessage(edit, WM_COPY, 0, 0);
  SendMessage(edit, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>("\xE9"));  // e acute
  EXPECT_EQ(Text(dlg, 11), "lo\xE9 text");
  EXPECT_TRUE(SendMessage(edit, EM_CANUNDO, 0, 0));
  SendMessage(edit, WM_UNDO, 0, 0);
  EXPECT_EQ(Text(dlg, 11), "longer text");

  // Paste into the multi-line edit, whose line ends count as CR LF.
  HWND notes = GetDlgItem(dlg, 23);
  SetWindowText(notes, "one\r\ntwo");
  EXPECT_TRUE(Codes(23).empty());  // a multi-line text set by the program is no change
  EXPECT_TRUE(Commanded(11, EN_CHANGE));
  EXPECT_EQ(GetWindowTextLength(notes), 8);
  EXPECT_EQ(SendMessage(notes, EM_GETLINECOUNT, 0, 0), 2);
  EXPECT_EQ(SendMessage(notes, EM_LINEINDEX, 1, 0), 5);
  SendMessage(notes, EM_SETSEL, 5, 5);
  SendMessage(notes, WM_PASTE, 0, 0);
  EXPECT_EQ(Text(dlg, 23), "one\r\nngertwo");
  // Ctrl+C and Ctrl+V typed: characters 3 and 22 reach the edit as WM_CHAR.
  SetFocus(notes);
  SendMessage(notes, EM_SETSEL, 0, 3);
  Press(Qt::Key_C, Qt::ControlModifier);
  Pump(dlg);
  SetFocus(edit);
  SendMessage(edit, EM_SETSEL, 0, -1);
  Press(Qt::Key_V, Qt::ControlModifier);
  Pump(dlg);
  EXPECT_EQ(Text(dlg, 11), "one");
}

// A subclass procedure sees the edit's characters first: it eats digits and
// turns 'a' into 'b'; what it passes on is inserted.
WNDPROC g_editProc = nullptr;
LRESULT FilterProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_CHAR && wp >= '0' && wp <= '9') return 0;
  if (msg == WM_CHAR && wp == 'a') wp = 'b';
  return CallWindowProc(g_editProc, h, msg, wp, lp);
}

TEST_F(DialogTest, SubclassedEditEatsAndChangesCharacters) {
  HWND dlg = Modeless();
  HWND edit = GetDlgItem(dlg, 11);
  g_editProc = reinterpret_cast<WNDPROC>(SetWindowLongPtr(edit, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&FilterProc)));
  ASSERT_NE(g_editProc, nullptr);
  Type(dlg, "a1c2a");
  EXPECT_EQ(Text(dlg, 11), "bcb");
  // Keys that make no character still reach the widget: Home, then Delete.
  Press(Qt::Key_Home);
  Press(Qt::Key_Delete);
  Pump(dlg);
  EXPECT_EQ(Text(dlg, 11), "cb");
}

TEST_F(DialogTest, ModalDialogEndsFromTheKeyboard) {
  HWND owner = Top();
  SetFocus(owner);
  std::vector<std::function<void(HWND)>> steps;
  size_t next = 0;
  bool ownerDisabled = false;
  // Each step runs from a timer, after the input of the step before it.
  onMessage = [&](HWND dlg, UINT msg, WPARAM wp, LPARAM) {
    if (msg == WM_INITDIALOG) SetTimer(dlg, 1, 1, nullptr);
    if (msg == WM_TIMER && next < steps.size()) steps[next++](dlg);
    if (msg == WM_COMMAND && CommandId(wp) == IDOK) {
      BOOL ok = FALSE;
      UINT v = GetDlgItemInt(dlg, 11, &ok, TRUE);
      EndDialog(dlg, ok ? static_cast<LRESULT>(v) : -2);
      return true;
    }
    return false;
  };
  auto key = [](int k, const char* text) {
    return [k, text](HWND) { Press(k, Qt::NoModifier, QString::fromLatin1(text)); };
  };
  steps = {[&](HWND) { ownerDisabled = !IsWindowEnabled(owner); }, key(Qt::Key_4, "4"), key(Qt::Key_2, "2"),
           key(Qt::Key_Return, "\r")};
  LRESULT r = DialogBoxIndirectParam(0, block_.data(), block_.size(), owner, &DlgProc, 0);
  EXPECT_EQ(r, 42);
  EXPECT_TRUE(ownerDisabled);
  EXPECT_TRUE(IsWindowEnabled(owner));
  EXPECT_EQ(GetActiveWindow(), owner);
  EXPECT_EQ(FindWindow(kDialogClass, nullptr), 0);

  // Esc ends it through IDCANCEL, which the default handling turns into
  // nothing: the procedure ends it itself.
  next = 0;
  steps = {key(Qt::Key_Escape, "\x1b")};
  onMessage = [&](HWND dlg, UINT msg, WPARAM wp, LPARAM) {
    if (msg == WM_INITDIALOG) SetTimer(dlg, 1, 1, nullptr);
    if (msg == WM_TIMER && next < steps.size()) steps[next++](dlg);
    if (msg == WM_COMMAND && CommandId(wp) == IDCANCEL) EndDialog(dlg, IDCANCEL);
    return false;
  };
  EXPECT_EQ(DialogBoxIndirectParam(0, block_.data(), block_.size(), owner, &DlgProc, 0), IDCANCEL);
  // Alt+F4 in the focused edit closes the dialog the same way: WM_CLOSE is IDCANCEL.
  next = 0;
  steps = {[](HWND) { Press(Qt::Key_F4, Qt::AltModifier); }};
  EXPECT_EQ(DialogBoxIndirectParam(0, block_.data(), block_.size(), owner, &DlgProc, 0), IDCANCEL);
  EXPECT_TRUE(IsWindow(owner));
  // A control of a class nobody registered fails the whole dialog.
  const char unknown[] = "1 DIALOG 0, 0, 50, 50\nBEGIN\n  CONTROL \"\", 5, \"NoSuchClass\", 0, 1, 1, 9, 9\nEND\n";
  std::vector<uint8_t> bad = CompileTemplate(unknown);
  size_t windows = WndAll().size();
  EXPECT_EQ(DialogBoxIndirectParam(0, bad.data(), bad.size(), owner, &DlgProc, 0), -1);
  Drain();
  EXPECT_EQ(WndAll().size(), windows);
  EXPECT_TRUE(IsWindowEnabled(owner));
  // A template that is not one, and a missing resource.
  EXPECT_EQ(DialogBoxIndirectParam(0, block_.data(), 10, owner, &DlgProc, 0), -1);
  EXPECT_EQ(DialogBox(0, MAKEINTRESOURCE(9999), owner, &DlgProc), -1);
}

TEST_F(DialogTest, ModelessDialogBesideItsDisabledOwner) {
  HWND owner = Top();
  HWND dlg = Modeless(owner);
  EXPECT_EQ(GetParent(dlg), owner);
  EnableWindow(owner, FALSE);
  // The dialog's controls still take input while the owner is disabled.
  HWND cancel = GetDlgItem(dlg, IDCANCEL);
  QWidget* button = WndGet(cancel)->native;
  Mouse(cancel, QEvent::MouseButtonPress, 5, 5, Qt::LeftButton, Qt::LeftButton, button);
  Mouse(cancel, QEvent::MouseButtonRelease, 5, 5, Qt::LeftButton, Qt::NoButton, button);
  Pump(dlg);
  EXPECT_TRUE(Commanded(IDCANCEL));
  EnableWindow(owner, TRUE);
  // Messages for other windows pass by the dialog.
  PostMessage(owner, WM_USER + 5, 0, 0);
  MSG m;
  ASSERT_TRUE(PeekMessage(&m, 0, 0, 0, PM_REMOVE));
  EXPECT_FALSE(IsDialogMessage(dlg, &m));
  // Destroying the owner takes the dialog with it.
  DestroyWindow(owner);
  EXPECT_FALSE(IsWindow(dlg));
}

TEST_F(DialogTest, EditStylesRefuseWhatTheyMust) {
  HWND dlg = Modeless();
  HWND edit = GetDlgItem(dlg, 11);
  SetWindowText(edit, "fixed");
  SendMessage(edit, EM_SETREADONLY, TRUE, 0);
  SendMessage(edit, EM_SETSEL, 0, -1);
  Type(dlg, "x");
  Press(Qt::Key_Delete);
  Pump(dlg);
  SendMessage(edit, WM_CLEAR, 0, 0);
  EXPECT_EQ(Text(dlg, 11), "fixed");
  // A password's text never reaches the clipboard.
  SendMessage(edit, EM_SETREADONLY, FALSE, 0);
  SendMessage(edit, EM_SETPASSWORDCHAR, '*', 0);
  ASSERT_TRUE(OpenClipboard(dlg));
  EmptyClipboard();
  CloseClipboard();
  SendMessage(edit, EM_SETSEL, 0, -1);
  SendMessage(edit, WM_COPY, 0, 0);
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT));
  // A program that sends keys (a grid forwarding them) moves the caret too.
  SendMessage(edit, EM_SETSEL, 0, 0);
  SendMessage(edit, WM_KEYDOWN, VK_END, 0);
  SendMessage(edit, WM_CHAR, '!', 0);
  EXPECT_EQ(Text(dlg, 11), "fixed!");
}

TEST_F(DialogTest, ThreeStateBoxesAndManualButtons) {
  const char script[] = R"(
1 DIALOG 0, 0, 100, 60
STYLE WS_POPUP | WS_VISIBLE
BEGIN
  AUTO3STATE "&Auto", 1, 5, 5, 60, 10
  STATE3 "&Plain", 2, 5, 20, 60, 10
  RADIOBUTTON "&Radio", 3, 5, 35, 60, 10
END
)";
  std::vector<uint8_t> block = CompileTemplate(script);
  HWND dlg = CreateDialogIndirectParam(0, block.data(), block.size(), 0, &DlgProc, 0);
  ASSERT_NE(dlg, 0);
  std::vector<UINT> states;
  for (int i = 0; i < 3; ++i) {
    SendDlgItemMessage(dlg, 1, BM_CLICK, 0, 0);
    states.push_back(IsDlgButtonChecked(dlg, 1));
  }
  EXPECT_EQ(states, (std::vector<UINT>{BST_CHECKED, BST_INDETERMINATE, BST_UNCHECKED}));
  SendDlgItemMessage(dlg, 2, BM_CLICK, 0, 0);
  SendDlgItemMessage(dlg, 3, BM_CLICK, 0, 0);
  EXPECT_EQ(IsDlgButtonChecked(dlg, 2), static_cast<UINT>(BST_UNCHECKED));
  EXPECT_EQ(IsDlgButtonChecked(dlg, 3), static_cast<UINT>(BST_UNCHECKED));
  EXPECT_TRUE(Commanded(2));
  EXPECT_TRUE(Commanded(3));
  CheckDlgButton(dlg, 2, BST_INDETERMINATE);
  EXPECT_EQ(IsDlgButtonChecked(dlg, 2), static_cast<UINT>(BST_INDETERMINATE));
  CheckDlgButton(dlg, 3, BST_INDETERMINATE);  // two states only: checked
  EXPECT_EQ(IsDlgButtonChecked(dlg, 3), static_cast<UINT>(BST_CHECKED));
  DestroyWindow(dlg);
}

// A copy of the EDIT class with a procedure of its own, as the grid's
// in-cell editor is made: what the procedure passes on works as an edit.
WNDPROC g_baseEdit = nullptr;
std::vector<UINT> g_superSeen;
LRESULT SuperProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_GETDLGCODE) return DLGC_WANTALLKEYS;
  if (msg == WM_CHAR) g_superSeen.push_back(static_cast<UINT>(wp));
  return CallWindowProc(g_baseEdit, h, msg, wp, lp);
}

TEST_F(DialogTest, SuperclassOfEditWorksAsAnEdit) {
  WNDCLASS wc{};  // the built-in classes exist from the start
  ASSERT_TRUE(GetClassInfo(0, "Edit", &wc));
  g_baseEdit = wc.lpfnWndProc;
  wc.lpfnWndProc = &SuperProc;
  wc.lpszClassName = "TestSuperEdit";
  RegisterClass(&wc);
  HWND top = Top();
  HWND ed = CreateWindow("TestSuperEdit", "start", WS_CHILD | ES_AUTOHSCROLL | ES_WANTRETURN, 5, 5, 120, 20, top,
                         static_cast<HMENU>(98), 0, nullptr);
  ASSERT_NE(ed, 0);
  ASSERT_NE(WndGet(ed)->native, nullptr);
  ShowWindow(ed, SW_SHOW);
  SetFocus(ed);
  SendMessage(ed, EM_SETSEL, 0, -1);
  g_superSeen.clear();
  Press(Qt::Key_Q, Qt::NoModifier, QStringLiteral("q"));
  Drain();
  SendMessage(ed, WM_CHAR, 'r', 0);  // forwarded by its owner
  char text[32];
  GetWindowText(ed, text, sizeof text);
  EXPECT_STREQ(text, "qr");
  EXPECT_EQ(g_superSeen, (std::vector<UINT>{'q', 'r'}));
  // Its notifications reach its parent.
  size_t changes = 0;
  for (const Logged& l : log)
    if (l.hwnd == top && l.msg == WM_COMMAND && CommandCode(l.lParam) == EN_CHANGE && CommandId(l.wParam) == 98)
      ++changes;
  EXPECT_EQ(changes, 2u);
}

TEST_F(DialogTest, QuitEndsAModalDialogAndReachesTheOuterLoop) {
  onMessage = [](HWND dlg, UINT msg, WPARAM, LPARAM) {
    if (msg == WM_INITDIALOG) PostQuitMessage(7);
    return false;
  };
  EXPECT_EQ(DialogBoxIndirectParam(0, block_.data(), block_.size(), 0, &DlgProc, 0), IDCANCEL);
  EXPECT_EQ(FindWindow(kDialogClass, nullptr), 0);
  MSG m;
  ASSERT_TRUE(PeekMessage(&m, 0, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_QUIT));
  EXPECT_EQ(m.wParam, 7u);
}

// Dark pixels of a window's image, by column.
std::vector<int> DarkColumns(HWND h) {
  const QImage& img = WndGet(h)->surface->image;
  std::vector<int> cols(static_cast<size_t>(img.width()), 0);
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (qGray(img.pixel(x, y)) < 96) ++cols[static_cast<size_t>(x)];
  return cols;
}

TEST_F(DialogTest, StaticTextIsDrawnWithItsAlignmentAndPrefix) {
  const char script[] = R"(
1 DIALOG 0, 0, 120, 60
STYLE WS_POPUP | WS_VISIBLE
FONT 8, "MS Sans Serif"
BEGIN
  LTEXT "&Name", 1, 0, 0, 100, 10
  LTEXT "Name", 2, 0, 12, 100, 10
  RTEXT "Name", 3, 0, 24, 100, 10
  LTEXT "&Name", 4, 0, 36, 100, 10, SS_NOPREFIX
END
)";
  std::vector<uint8_t> block = CompileTemplate(script);
  HWND dlg = CreateDialogIndirectParam(0, block.data(), block.size(), 0, &DlgProc, 0);
  ASSERT_NE(dlg, 0);
  Pump(dlg);
  auto total = [](const std::vector<int>& c) { return std::accumulate(c.begin(), c.end(), 0); };
  auto first = [](const std::vector<int>& c) {
    return std::find_if(c.begin(), c.end(), [](int n) { return n; }) - c.begin();
  };
  auto last = [](const std::vector<int>& c) {
    return c.rend() - std::find_if(c.rbegin(), c.rend(), [](int n) { return n; });
  };
  std::vector<int> prefixed = DarkColumns(GetDlgItem(dlg, 1)), plain = DarkColumns(GetDlgItem(dlg, 2)),
                   right = DarkColumns(GetDlgItem(dlg, 3)), literal = DarkColumns(GetDlgItem(dlg, 4));
  ASSERT_GT(total(plain), 0);
  // The underline under N adds pixels, the text does not move.
  EXPECT_GT(total(prefixed), total(plain));
  EXPECT_EQ(last(prefixed), last(plain));
  EXPECT_GT(first(right), first(plain) + 40);
  // Without the prefix rule the '&' is drawn and pushes the text right.
  EXPECT_GT(last(literal), last(plain) + 3);
  DestroyWindow(dlg);
}

TEST_F(DialogTest, ChildDialogIsAPaneOfItsWindow) {
  const char script[] = R"(
1 DIALOG 0, 0, 120, 40
STYLE WS_CHILD | WS_VISIBLE
FONT 8, "MS Sans Serif"
BEGIN
  LTEXT "&Length:", 1, 2, 2, 30, 10
  EDITTEXT 2, 40, 2, 60, 12
  PUSHBUTTON "&Go", 3, 40, 20, 30, 14
END
)";
  std::vector<uint8_t> block = CompileTemplate(script);
  HWND top = Top();
  HWND pane = CreateDialogIndirectParam(0, block.data(), block.size(), top, &DlgProc, 0);
  ASSERT_NE(pane, 0);
  EXPECT_TRUE(IsChild(top, pane));
  EXPECT_EQ(GetFocus(), GetDlgItem(pane, 2));
  Type(pane, "12");
  Alt(pane, 'g');
  EXPECT_TRUE(Commanded(3));
  EXPECT_EQ(Text(pane, 2), "12");
  Tab(pane);
  EXPECT_EQ(GetFocus(), GetDlgItem(pane, 3));
}

struct IntCase {
  const char* text;
  BOOL isSigned;
  UINT value;
  BOOL ok;
};

TEST_F(DialogTest, GetDlgItemIntReadsOnlyWholeNumbers) {
  HWND dlg = Modeless();
  const IntCase cases[] = {
      {"42", TRUE, 42, TRUE},
      {" -7 ", TRUE, static_cast<UINT>(-7), TRUE},
      {"-7", FALSE, 0, FALSE},
      {"", TRUE, 0, FALSE},
      {"12x", TRUE, 0, FALSE},
      {"4294967295", FALSE, 4294967295u, TRUE},
      {"4294967296", FALSE, 0, FALSE},
      {"2147483648", TRUE, 0, FALSE},
      {"-2147483648", TRUE, 0x80000000u, TRUE},
  };
  for (const IntCase& c : cases) {
    SetDlgItemText(dlg, 11, c.text);
    BOOL ok = 2;
    EXPECT_EQ(GetDlgItemInt(dlg, 11, &ok, c.isSigned), c.value) << c.text;
    EXPECT_EQ(ok, c.ok) << c.text;
  }
  SetDlgItemInt(dlg, 13, static_cast<UINT>(-15), TRUE);
  EXPECT_EQ(Text(dlg, 13), "-15");
}

TEST_F(DialogTest, ScrollBarControlKeepsItsPosition) {
  HWND dlg = Modeless();
  HWND bar = GetDlgItem(dlg, 21);
  SendMessage(bar, SBM_SETRANGE, 0, 10);
  SendMessage(bar, SBM_SETPOS, 4, TRUE);
  EXPECT_EQ(SendMessage(bar, SBM_SETPOS, 20, TRUE), 4);
  EXPECT_EQ(GetScrollPos(bar, SB_CTL), 10);  // clamped
  SetScrollPos(bar, SB_CTL, 4, TRUE);
  int lo = -1, hi = -1;
  EXPECT_TRUE(GetScrollRange(bar, SB_CTL, &lo, &hi));
  EXPECT_EQ(hi, 10);
  auto* qbar = static_cast<QAbstractSlider*>(WndGet(bar)->native);
  std::vector<Logged> scrolls;
  onMessage = [&](HWND, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_HSCROLL) scrolls.push_back({ScrollBarControl(lp), msg, wp, lp});
    return false;
  };
  qbar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  EXPECT_EQ(qbar->value(), 4);  // back where the program left it
  Pump(dlg);
  ASSERT_EQ(scrolls.size(), 1u);
  EXPECT_EQ(scrolls[0].hwnd, bar);
  EXPECT_EQ(scrolls[0].wParam, static_cast<WPARAM>(SB_LINEDOWN));
}

TEST_F(WindowTest, ClipboardCarriesTextAndPrivateFormats) {
  HWND h = Top();
  UINT item = RegisterClipboardFormat("TarvikItem");
  EXPECT_GE(item, 0xC000u);
  EXPECT_EQ(RegisterClipboardFormat("tarvikitem"), item);
  EXPECT_EQ(SetClipboardData(CF_TEXT, 0), 0);  // not open

  ASSERT_TRUE(OpenClipboard(h));
  EXPECT_FALSE(OpenClipboard(Top()));  // held by another window
  EXPECT_TRUE(EmptyClipboard());
  const char text[] = "caf\xE9 \x80\r\nnext";
  HGLOBAL t = GlobalAlloc(GMEM_MOVEABLE, sizeof text);
  memcpy(GlobalLock(t), text, sizeof text);
  GlobalUnlock(t);
  const unsigned char record[5] = {1, 0, 2, 0xFF, 0};
  HGLOBAL r = GlobalAlloc(GHND | GMEM_SHARE, sizeof record);
  memcpy(GlobalLock(r), record, sizeof record);
  GlobalUnlock(r);
  EXPECT_EQ(SetClipboardData(CF_TEXT, t), t);
  EXPECT_EQ(SetClipboardData(item, r), r);
  EXPECT_TRUE(CloseClipboard());

  // Other programs see UTF-8 text and the MIME type.
  const QMimeData* mime = QApplication::clipboard()->mimeData();
  ASSERT_NE(mime, nullptr);
  EXPECT_EQ(mime->text(), QString::fromUtf8("caf\xC3\xA9 \xE2\x82\xAC\nnext"));
  EXPECT_EQ(mime->data("application/x-tarvik-item"), QByteArray(reinterpret_cast<const char*>(record), 5));
  EXPECT_TRUE(IsClipboardFormatAvailable(item));

  // What another program puts there comes back as Windows-1252 with CR LF.
  auto* foreign = new QMimeData();
  foreign->setText(QString::fromUtf8("na\xC3\xAFve\r\n\xE2\x98\x83\xF0\x9F\x98\x80"));
  QApplication::clipboard()->setMimeData(foreign);
  EXPECT_FALSE(IsClipboardFormatAvailable(item));
  ASSERT_TRUE(OpenClipboard(h));
  HGLOBAL got = GetClipboardData(CF_TEXT);
  ASSERT_NE(got, 0);
  EXPECT_STREQ(static_cast<const char*>(GlobalLock(got)), "na\xEFve\r\n??");  // one '?' a character
  GlobalUnlock(got);
  EXPECT_EQ(GetClipboardData(item), 0);
  EXPECT_TRUE(CloseClipboard());
}

TEST(GlobalMemory, BlocksBehindHandles) {
  long live = MemLiveBlocks();
  HGLOBAL g = GlobalAlloc(GHND, 10);
  ASSERT_NE(g, 0);
  EXPECT_EQ(GlobalSize(g), 10u);
  auto* p = static_cast<unsigned char*>(GlobalLock(g));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p[9], 0);  // zeroed
  p[0] = 7;
  EXPECT_EQ(GlobalFlags(g) & GMEM_LOCKCOUNT, 1u);
  EXPECT_FALSE(GlobalUnlock(g));
  ASSERT_EQ(GlobalReAlloc(g, 5000, GMEM_MOVEABLE | GMEM_ZEROINIT), g);
  p = static_cast<unsigned char*>(GlobalLock(g));
  EXPECT_EQ(p[0], 7);
  EXPECT_EQ(p[4999], 0);
  GlobalUnlock(g);
  EXPECT_EQ(GlobalFree(g), 0);
  // A freed handle is refused everywhere.
  EXPECT_EQ(GlobalLock(g), nullptr);
  EXPECT_EQ(GlobalSize(g), 0u);
  EXPECT_EQ(GlobalFree(g), g);
  // Local blocks are a table of their own.
  HLOCAL l = LocalAlloc(LPTR, 4);
  EXPECT_NE(LocalLock(l), nullptr);
  EXPECT_EQ(GlobalSize(l), 0u);
  EXPECT_EQ(LocalFree(l), 0);
  // Out of memory: 0, the old block kept, nothing leaked.
  g = GlobalAlloc(GMEM_MOVEABLE, 8);
  MemFailAfter(0);
  EXPECT_EQ(GlobalAlloc(GMEM_MOVEABLE, 8), 0);
  EXPECT_EQ(GlobalReAlloc(g, 100, GMEM_MOVEABLE), 0);
  MemFailOff();
  EXPECT_EQ(GlobalSize(g), 8u);
  GlobalFree(g);
  EXPECT_EQ(MemLiveBlocks(), live);
}

}  // namespace
