// The BUTTON class: push buttons, check boxes, three-state boxes and radio
// buttons over the toolkit's buttons; group boxes drawn by us.
//
// The toolkit never changes a check state by itself: a click asks
// ButtonAutoToggle, which toggles only the automatic kinds, and automatic
// radio buttons clear the others of their WS_GROUP range (the toolkit's
// exclusivity is off: groups are not the toolkit's parents). Mnemonics make
// no toolkit shortcut; the dialog manager handles them.
#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <unordered_map>

#include "platform/ui/control_common.h"
#include "platform/ui/controls.h"
#include "platform/ui/gdi.h"
#include "platform/ui/input_queue.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/ui_internal.h"
#include "platform/ui/wnd.h"

namespace {

// Runs the windows whose messages reach ButtonProc. WM_NCCREATE has MakeWidget choose a toolkit
// widget by style, or none for a group box, which WM_PAINT then draws through PaintGroupBox. The
// check state lives in a map keyed by window, and ShowCheck copies it one way onto the widget. A
// click runs nextCheckState first, so the new state is stored before the parent gets BN_CLICKED.
// WM_NCDESTROY drops the map entry.
struct ButtonState {
  UINT check = BST_UNCHECKED;
};
// The map is allocated once and not destroyed at exit, so a late message can still reach it.
// Indexing with a new window makes an entry that starts unchecked.
std::unordered_map<HWND, ButtonState>& States() {
  static auto& m = *new std::unordered_map<HWND, ButtonState>();
  return m;
}

// Read from the window style at each call, so a type changed by BM_SETSTYLE counts from the next
// message on.
DWORD Kind(HWND h) { return static_cast<DWORD>(GetWindowLong(h, GWL_STYLE)) & BS_TYPEMASK; }
bool IsPush(DWORD k) { return k == BS_PUSHBUTTON || k == BS_DEFPUSHBUTTON || k == BS_PUSHBOX || k == BS_USERBUTTON; }
bool IsRadio(DWORD k) { return k == BS_RADIOBUTTON || k == BS_AUTORADIOBUTTON; }
bool IsCheck(DWORD k) { return k == BS_CHECKBOX || k == BS_AUTOCHECKBOX || k == BS_3STATE || k == BS_AUTO3STATE; }

void ButtonAutoToggle(HWND h);

// Overrides the toolkit's step to the next check state, which would otherwise change the widget
// without the map knowing. Holds the window handle rather than a pointer to its state.
template <typename Base>
class ButtonWidget : public Base {
 public:
  explicit ButtonWidget(HWND h) : hwnd_(h) {}

 protected:
  void nextCheckState() override { ButtonAutoToggle(hwnd_); }

 private:
  HWND hwnd_;
};

// Shows the check state on the widget without signals.
void ShowCheck(HWND h) {
  QWidget* widget = CtlWidget(h);
  UINT check = States()[h].check;
  if (auto* box = dynamic_cast<QCheckBox*>(widget)) {
    QSignalBlocker block(box);
    box->setCheckState(check == BST_CHECKED         ? Qt::Checked
                       : check == BST_INDETERMINATE ? Qt::PartiallyChecked
                                                    : Qt::Unchecked);
  } else if (auto* radio = dynamic_cast<QRadioButton*>(widget)) {
    QSignalBlocker block(radio);
    radio->setChecked(check == BST_CHECKED);
  }
}

// Both BM_SETCHECK and the automatic toggles store their state here. Kinds without a check mark
// ignore the call.
void SetCheck(HWND h, UINT check) {
  DWORD k = Kind(h);
  if (!IsCheck(k) && !IsRadio(k)) return;
  // A two-state box or a radio button cannot show the third state and takes it as checked. The
  // next line does the same for numbers out of range: 5 is stored as BST_CHECKED.
  if (check == BST_INDETERMINATE && k != BS_3STATE && k != BS_AUTO3STATE) check = BST_CHECKED;
  States()[h].check = check > BST_INDETERMINATE ? BST_CHECKED : check;
  ShowCheck(h);
}

// The siblings of a control in its WS_GROUP range, in template order.
std::vector<HWND> GroupOf(HWND h) {
  std::vector<HWND> all;
  HWND parent = GetParent(h);
  for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) all.push_back(c);
  size_t at = 0;
  while (at < all.size() && all[at] != h) ++at;
  if (at == all.size()) return {h};
  size_t first = at;
  while (first > 0 && !(GetWindowLong(all[first], GWL_STYLE) & WS_GROUP)) --first;
  size_t last = at + 1;
  while (last < all.size() && !(GetWindowLong(all[last], GWL_STYLE) & WS_GROUP)) ++last;
  return std::vector<HWND>(all.begin() + static_cast<long>(first), all.begin() + static_cast<long>(last));
}

void ButtonAutoToggle(HWND h) {
  switch (Kind(h)) {
    case BS_AUTOCHECKBOX:
      SetCheck(h, States()[h].check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED);
      break;
    case BS_AUTO3STATE:
      // Goes round 0, 1, 2, 0: unchecked, checked, indeterminate, unchecked.
      SetCheck(h, (States()[h].check + 1) % 3);
      break;
    case BS_AUTORADIOBUTTON:
      // The range may hold other kinds of control, so its members are asked through WM_GETDLGCODE
      // whether they are radio buttons. The others are cleared by message, which lets their own
      // procedures store and show the change.
      for (HWND other : GroupOf(h))
        if (other != h && (SendMessage(other, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON))
          SendMessage(other, BM_SETCHECK, BST_UNCHECKED, 0);
      SetCheck(h, BST_CHECKED);
      break;
    default:
      // Plain check boxes and radio buttons change only when told.
      ShowCheck(h);
      break;
  }
}

void ShowText(HWND h) {
  auto* button = dynamic_cast<QAbstractButton*>(CtlWidget(h));
  if (!button) return;
  char text[512];
  GetWindowText(h, text, sizeof text);
  button->setText(CtlToQt(text));
  // Must follow setText, which makes a shortcut from the '&' each time it is called.
  button->setShortcut(QKeySequence());  // '&' marks a mnemonic of ours, never a toolkit shortcut
}

void MakeWidget(HWND h) {
  if (CtlWidget(h)) return;
  DWORD k = Kind(h);
  QAbstractButton* b = nullptr;
  if (IsPush(k)) {
    auto* push = new ButtonWidget<QPushButton>(h);
    // Otherwise the toolkit could make a focused button the default one by itself; here the style
    // alone decides.
    push->setAutoDefault(false);
    push->setDefault(k == BS_DEFPUSHBUTTON);
    b = push;
  } else if (IsCheck(k)) {
    auto* box = new ButtonWidget<QCheckBox>(h);
    box->setTristate(k == BS_3STATE || k == BS_AUTO3STATE);
    b = box;
  } else if (IsRadio(k)) {
    auto* radio = new ButtonWidget<QRadioButton>(h);
    radio->setAutoExclusive(false);
    b = radio;
  }
  if (!b) return;  // group boxes and the rest are drawn by us
  // Laying the widget out right to left moves the mark to the right of its text.
  if (GetWindowLong(h, GWL_STYLE) & BS_LEFTTEXT) b->setLayoutDirection(Qt::RightToLeft);
  // The handle is checked again because a toggle sends messages to other controls before this
  // signal, and their handlers may destroy the window.
  QObject::connect(b, &QAbstractButton::clicked, [h] {
    if (IsWindow(h)) CtlNotify(h, BN_CLICKED);
  });
  CtlAttach(h, b);
}

void PaintGroupBox(HWND h) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(h, &ps);
  RECT r;
  GetClientRect(h, &r);
  HBRUSH brush = CtlColor(h, dc, CTLCOLOR_BTN);
  FillRect(dc, &r, brush);
  // The font has to be selected before the metrics are read, as the frame and the caption are both
  // placed by its height.
  if (HFONT font = static_cast<HFONT>(SendMessage(h, WM_GETFONT, 0, 0))) SelectObject(dc, font);
  TEXTMETRIC tm;
  GetTextMetrics(dc, &tm);
  // The top edge runs through the middle of the caption: with a text height of 16 the frame starts
  // 8 pixels down.
  int top = tm.tmHeight / 2;
  RECT frame{r.left, r.top + top, r.right, r.bottom};
  // Two one-pixel frames, offset by one pixel, make the line look engraved.
  RECT shadow{frame.left, frame.top, frame.right - 1, frame.bottom - 1};
  RECT light{frame.left + 1, frame.top + 1, frame.right, frame.bottom};
  FrameRect(dc, &light, GetSysColorBrush(COLOR_BTNHIGHLIGHT));
  FrameRect(dc, &shadow, GetSysColorBrush(COLOR_BTNSHADOW));
  char text[256];
  int n = GetWindowText(h, text, sizeof text);
  if (n > 0) {
    RECT tr{r.left + 8, r.top, r.right - 8, r.top + tm.tmHeight};
    RECT calc = tr;
    DrawText(dc, text, n, &calc, DT_SINGLELINE | DT_CALCRECT);
    // The gap in the frame is as wide as the text plus 2 pixels on both sides, but stops 8 pixels
    // before the right edge. In a box 100 wide with a text of 40, the text starts at 8 and the gap
    // covers 6 to 50.
    tr.right = std::min(tr.right, calc.right + 2);
    tr.left -= 2;
    FillRect(dc, &tr, brush);
    tr.left += 2;
    SetBkMode(dc, TRANSPARENT);
    if (!IsWindowEnabled(h)) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    DrawText(dc, text, n, &tr, DT_SINGLELINE | DT_LEFT);
  }
  EndPaint(h, &ps);
}

LRESULT ButtonProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_NCCREATE: {
      // The default handling goes first, since ShowText reads the caption back from the window.
      LRESULT r = DefWindowProc(h, msg, wp, lp);
      MakeWidget(h);
      ShowText(h);
      return r;
    }
    case WM_NCDESTROY:
      // Handles can be used again; a new window must not inherit the old check state.
      States().erase(h);
      return DefWindowProc(h, msg, wp, lp);
    case WM_SETTEXT: {
      LRESULT r = DefWindowProc(h, msg, wp, lp);
      ShowText(h);
      InvalidateRect(h, nullptr, TRUE);
      return r;
    }
    case WM_SETFONT:
      CtlApplyFont(CtlWidget(h), static_cast<HFONT>(wp));
      return DefWindowProc(h, msg, wp, lp);
    case WM_ENABLE:
      // The caption of a group box is drawn gray while disabled, so it has to be painted anew.
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    case WM_GETDLGCODE: {
      DWORD k = Kind(h);
      if (k == BS_GROUPBOX) return DLGC_STATIC;
      // Tested before IsPush, which also accepts the default push button.
      if (k == BS_DEFPUSHBUTTON) return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
      if (IsPush(k)) return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
      if (IsRadio(k)) return DLGC_BUTTON | DLGC_RADIOBUTTON;
      return DLGC_BUTTON;
    }
    case BM_GETCHECK:
      return States()[h].check;
    case BM_SETCHECK:
      SetCheck(h, static_cast<UINT>(wp));
      return 0;
    case BM_GETSTATE: {
      auto* b = dynamic_cast<QAbstractButton*>(CtlWidget(h));
      // The check state takes the low two bits and the flags go above it: a checked button with
      // the focus gives 1 | 8 = 9.
      UINT s = States()[h].check;
      if (b && b->isDown()) s |= BST_PUSHED;
      if (GetFocus() == h) s |= BST_FOCUS;
      return s;
    }
    case BM_SETSTATE:
      // Changes the pressed look alone; no click is reported to the parent.
      if (auto* b = dynamic_cast<QAbstractButton*>(CtlWidget(h))) b->setDown(wp != 0);
      return 0;
    case BM_SETSTYLE: {
      Wnd* w = WndGet(h);
      DWORD k = static_cast<DWORD>(wp) & BS_TYPEMASK;
      // Replaces the type bits and keeps the rest of the style. The low word of lParam says
      // whether to redraw.
      w->style = (w->style & ~BS_TYPEMASK) | k;
      if (auto* push = dynamic_cast<QPushButton*>(CtlWidget(h))) push->setDefault(k == BS_DEFPUSHBUTTON);
      if (LOWORD(static_cast<uintptr_t>(lp))) InvalidateRect(h, nullptr, TRUE);
      return 0;
    }
    case BM_CLICK:
      // Takes the same path as a mouse click: the state changes first, then BN_CLICKED is sent.
      if (auto* b = dynamic_cast<QAbstractButton*>(CtlWidget(h)); b && IsWindowEnabled(h)) b->click();
      return 0;
    case WM_PAINT:
      if (!CtlWidget(h)) {
        PaintGroupBox(h);
        return 0;
      }
      return DefWindowProc(h, msg, wp, lp);
    case WM_ERASEBKGND: {
      // Under the widget's transparent parts the parent's colour shows.
      RECT r;
      GetClientRect(h, &r);
      FillRect(static_cast<HDC>(wp), &r, CtlColor(h, static_cast<HDC>(wp), CTLCOLOR_BTN));
      return 1;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      // The focus moves before the press is handled, so the parent hears of the focus change ahead
      // of any click.
      if (Kind(h) != BS_GROUPBOX && GetFocus() != h && IsWindow(h)) SetFocus(h);
      return DefWindowProc(h, msg, wp, lp);
    case WM_KEYDOWN:
    case WM_KEYUP:
      // Space presses the button; every other key is the dialog's.
      if (wp == VK_SPACE) return DefWindowProc(h, msg, wp, lp);
      return 0;
    case WM_SETFOCUS:
      DlgControlFocused(h);
      return 0;
    default:
      return DefWindowProc(h, msg, wp, lp);
  }
}

}  // namespace

// The procedure of the BUTTON class, for the registration of the controls.
WNDPROC ButtonClassProc() { return &ButtonProc; }
