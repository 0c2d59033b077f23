// Message boxes: a dialog template made for the text and buttons, run by the
// dialog manager's modal loop. The icon is drawn by the box's procedure.
#include "platform/ui/message_box.h"

#include <QApplication>
#include <algorithm>
#include <vector>

#include "platform/ui/dialog_block.h"
#include "platform/ui/gdi.h"
#include "platform/ui/message_queue.h"

namespace {

// Turns a text, a caption and a style word into a modal dialog and returns the id of the button
// that closed it. MessageBox measures the text on a memory DC, lays the box out in dialog units,
// and hands the finished template to DialogBoxIndirectParam together with a BoxRun on its own
// stack. BoxProc stores that pointer in the dialog at WM_INITDIALOG, and the later command and
// paint messages read the style back through it. The beep is separate and goes through a
// replaceable hook.
void DefaultBeep(void*, UINT) { QApplication::beep(); }

constexpr int kIconId = 0x7FF0;  // the dialog slot that holds the style
constexpr const char* kFace = "MS Sans Serif";
constexpr int kPoint = 8;

struct Button {
  int id;
  const char* text;
};

std::vector<Button> Buttons(UINT type) {
  switch (type) {
    case MB_OKCANCEL:
      return {{IDOK, "OK"}, {IDCANCEL, "Cancel"}};
    case MB_ABORTRETRYIGNORE:
      return {{IDABORT, "&Abort"}, {IDRETRY, "&Retry"}, {IDIGNORE, "&Ignore"}};
    case MB_YESNOCANCEL:
      return {{IDYES, "&Yes"}, {IDNO, "&No"}, {IDCANCEL, "Cancel"}};
    case MB_YESNO:
      return {{IDYES, "&Yes"}, {IDNO, "&No"}};
    case MB_RETRYCANCEL:
      return {{IDRETRY, "&Retry"}, {IDCANCEL, "Cancel"}};
    default:
      return {{IDOK, "OK"}};
  }
}

// The answer to Esc, the close box and WM_QUIT: Cancel where there is one.
int CancelAnswer(UINT type) {
  switch (type) {
    case MB_OK:
      return IDOK;
    case MB_OKCANCEL:
    case MB_YESNOCANCEL:
    case MB_RETRYCANCEL:
      return IDCANCEL;
    default:
      return 0;  // Yes/No, Abort/Retry/Ignore: Esc does nothing
  }
}

// Lives on MessageBox's stack, which outlasts the box because the modal call returns only after it
// has ended. `def` is a button id, not an index.
struct BoxRun {
  UINT style;
  int def;
};

void DrawIcon(HDC dc, UINT icon, int x, int y, int size) {
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
  COLORREF fill = icon == MB_ICONHAND ? RGB(200, 0, 0) : icon == MB_ICONEXCLAMATION ? RGB(255, 210, 0) : RGB(0, 0, 190);
  HBRUSH brush = CreateSolidBrush(fill);
  HGDIOBJ oldBrush = SelectObject(dc, brush);
  const char* mark = "i";
  if (icon == MB_ICONEXCLAMATION) {
    POINT tri[3] = {{x + size / 2, y}, {x + size - 1, y + size - 1}, {x, y + size - 1}};
    Polygon(dc, tri, 3);
    mark = "!";
  } else {
    Ellipse(dc, x, y, x + size, y + size);
    mark = icon == MB_ICONHAND ? "X" : icon == MB_ICONQUESTION ? "?" : "i";
  }
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, icon == MB_ICONEXCLAMATION ? RGB(0, 0, 0) : RGB(255, 255, 255));
  RECT r{x, y + (icon == MB_ICONEXCLAMATION ? size / 6 : 0), x + size, y + size};
  DrawText(dc, mark, 1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  DeleteObject(brush);
}

LRESULT BoxProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_INITDIALOG: {
      auto* run = reinterpret_cast<BoxRun*>(lp);
      SetWindowLongPtr(dlg, DWL_USER, lp);
      SendMessage(dlg, DM_SETDEFID, static_cast<WPARAM>(run->def), 0);
      // The focus goes to the default button once the box is shown.
      if (HWND b = GetDlgItem(dlg, run->def)) {
        SetFocus(b);
        PostMessage(dlg, WM_NEXTDLGCTL, b, TRUE);
      }
      return FALSE;
    }
    case WM_COMMAND: {
      auto* run = reinterpret_cast<BoxRun*>(GetWindowLongPtr(dlg, DWL_USER));
      int id = static_cast<int>(CommandId(wp));
      if (!run) return FALSE;
      // IDCANCEL can arrive although the box has no such button. It then becomes IDOK in an
      // OK-only box and 0 in a Yes/No box, and the next test ignores 0, so that box stays open.
      if (id == IDCANCEL && !GetDlgItem(dlg, IDCANCEL)) id = CancelAnswer(run->style & MB_TYPEMASK);
      if (id && GetDlgItem(dlg, id)) EndDialog(dlg, id);
      return TRUE;
    }
    case WM_PAINT: {
      auto* run = reinterpret_cast<BoxRun*>(GetWindowLongPtr(dlg, DWL_USER));
      UINT icon = run ? run->style & MB_ICONMASK : 0;
      HWND place = GetDlgItem(dlg, kIconId);
      // Leave before BeginPaint, which would validate the update region although nothing was drawn
      // here.
      if (!icon || !place) return FALSE;
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(dlg, &ps);
      RECT r;
      // The icon's control is created without WS_VISIBLE and only marks a place. Its rectangle is
      // in screen coordinates, so it is converted before drawing on the dialog's DC.
      GetWindowRect(place, &r);
      POINT at{r.left, r.top};
      ScreenToClient(dlg, &at);
      DrawIcon(dc, icon, at.x, at.y, std::min(r.right - r.left, r.bottom - r.top));
      EndPaint(dlg, &ps);
      return TRUE;
    }
    default:
      return FALSE;
  }
}

// Base units of the boxes' font, as the dialog manager computes them.
void Units(HDC dc, int* bx, int* by) {
  static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  SIZE size{};
  // The width of 52 letters divided by 26 is twice the average letter; adding 1 and halving rounds
  // it, so 338 pixels give 13 and then 7. The lower bound of 1 keeps MessageBox's unit conversions
  // from dividing by zero.
  GetTextExtentPoint(dc, kLetters, 52, &size);
  TEXTMETRIC tm{};
  GetTextMetrics(dc, &tm);
  *bx = std::max(1, static_cast<int>((size.cx / 26 + 1) / 2));
  *by = std::max(1, static_cast<int>(tm.tmHeight));
}

BOOL DisableOthers(HWND h, LPARAM lp) {
  auto* list = reinterpret_cast<std::vector<HWND>*>(lp);
  // Only windows found enabled are recorded, so one that the program had disabled itself is still
  // disabled after the box closes.
  if (IsWindowEnabled(h)) {
    list->push_back(h);
    EnableWindow(h, FALSE);
  }
  return TRUE;
}

}  // namespace

Hook<void(UINT type)> g_hookMessageBeep("MessageBeep", &DefaultBeep);

void MessageBeep(UINT type) { g_hookMessageBeep(type); }

int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT style) {
  UiStart();
  if (owner && !IsWindow(owner)) owner = 0;
  UINT type = style & MB_TYPEMASK;
  if (type > MB_RETRYCANCEL) type = MB_OK;
  std::vector<Button> buttons = Buttons(type);
  UINT icon = style & MB_ICONMASK;
  if (icon > MB_ICONASTERISK) icon = 0;
  // The default button counts from 0 and is capped at the last one: MB_DEFBUTTON3 gives 2, which
  // in a Yes/No box becomes 1, the No button.
  size_t defIndex = std::min<size_t>((style & MB_DEFMASK) >> 8, buttons.size() - 1);

  // Measure the text in the boxes' font.
  HFONT font = CreateFont(-(kPoint * 96 + 36) / 72, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, kFace);
  HDC dc = CreateCompatibleDC(0);
  HGDIOBJ old = SelectObject(dc, font ? font : GetStockObject(SYSTEM_FONT));
  int bx, by;
  Units(dc, &bx, &by);
  RECT tr{0, 0, std::max(200, GetSystemMetrics(SM_CXSCREEN) / 2), 0};
  const char* body = text ? text : "";
  DrawText(dc, body, -1, &tr, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
  SelectObject(dc, old);
  DeleteDC(dc);
  if (font) DeleteObject(font);

  // Everything below in dialog units.
  auto ux = [bx](int px) { return (px * 4 + bx - 1) / bx; };
  // Both conversions round up so that the text is not cut off: with `by` 13, 27 pixels give (216 +
  // 12) / 13 = 17 units, where plain division gives 16.
  auto uy = [by](int py) { return (py * 8 + by - 1) / by; };
  const int margin = 8, bw = 40, bh = 14, gap = 6, iconSize = 22;
  int textX = icon ? margin + iconSize + 8 : margin;
  int textW = std::max(ux(tr.right - tr.left) + 2, 8);
  int textH = std::max(uy(tr.bottom - tr.top), icon ? iconSize : 8);
  int buttonsW = static_cast<int>(buttons.size()) * bw + (static_cast<int>(buttons.size()) - 1) * gap;
  int cx = std::max(textX + textW + margin, buttonsW + 2 * margin);
  int buttonsY = margin + textH + 10;
  int cy = buttonsY + bh + margin;

  DWORD dlgStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER | DS_SETFONT | WS_VISIBLE;
  DWORD exStyle = WS_EX_DLGMODALFRAME;
  bool systemModal = (style & MB_MODEMASK) == MB_SYSTEMMODAL;
  if (systemModal) {
    dlgStyle |= DS_SYSMODAL;
    exStyle |= WS_EX_TOPMOST;
  }
  DlgBlock block(dlgStyle, exStyle, 0, 0, cx, cy, caption ? caption : "Error", kPoint, kFace);
  if (icon) block.Add("STATIC", "", kIconId, WS_CHILD | SS_LEFT, margin, margin, iconSize, iconSize);
  block.Add("STATIC", body, -1, WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, textX, margin, textW, textH);
  int x = (cx - buttonsW) / 2;
  for (size_t i = 0; i < buttons.size(); ++i) {
    DWORD bs = (i == defIndex ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON) | WS_CHILD | WS_VISIBLE | WS_TABSTOP;
    if (i == 0) bs |= WS_GROUP;
    block.Add("BUTTON", buttons[i].text, buttons[i].id, bs, x, buttonsY, bw, bh);
    x += bw + gap;
  }
  std::vector<uint8_t> bytes = block.Build();

  std::vector<HWND> disabled;
  // This runs before the box is created, so the box itself is not among the windows disabled.
  if ((style & MB_MODEMASK) != MB_APPLMODAL) EnumWindows(&DisableOthers, reinterpret_cast<LPARAM>(&disabled));
  BoxRun run{style, buttons[defIndex].id};
  LRESULT r = DialogBoxIndirectParam(0, bytes.data(), bytes.size(), owner, &BoxProc, reinterpret_cast<LPARAM>(&run));
  for (HWND h : disabled)
    if (IsWindow(h)) EnableWindow(h, TRUE);
  // BoxProc does not end a box without a Cancel button with IDCANCEL, so that result did not come
  // from a button. The last button stands in: No, or Ignore.
  if (r == IDCANCEL && !CancelAnswer(type)) r = buttons.back().id;  // ended by WM_QUIT
  return r < 0 ? 0 : static_cast<int>(r);
}
