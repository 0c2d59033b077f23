/*
 * Builds a modal font dialog in memory, runs it and writes the choice into the caller's
 * CHOOSEFONT. ChooseFont keeps a FontRun on its stack and passes its address to WM_INITDIALOG,
 * where FontProc stores it in DWL_USER for the messages that follow. Fill loads the boxes and sets
 * the starting choice, ShowSample remakes the sample font when a choice changes, and Accept checks
 * the size before it writes any result. After Cancel the caller's structure is as it was.
 */
#include "platform/ui/font_dialog.h"

#include <QFontDatabase>
#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/os/text.h"
#include "platform/ui/combobox.h"
#include "platform/ui/control_common.h"
#include "platform/ui/dialog.h"
#include "platform/ui/dialog_block.h"
#include "platform/ui/gdi.h"
#include "platform/ui/message_box.h"
#include "platform/ui/message_queue.h"

namespace {

// The index doubles as a pair of bits, 1 for bold and 2 for italic, so the order must not change
// and the style box must not sort.
const char* const kStyles[] = {"Regular", "Bold", "Italic", "Bold Italic"};
const int kSizes[] = {6, 7, 8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 32, 36, 40, 48, 56, 64, 72};

struct FontRun {
  CHOOSEFONT* cf;
  int minSize, maxSize;
  // Owned by the run: ShowSample replaces it and ChooseFont deletes the last one.
  HFONT sample = 0;
};

// Rounds to the nearest point and ignores the sign: -13 gives (936 + 48) / 96 = 10.
int PointsFromHeight(LONG height) {
  if (height == 0) return 10;
  return std::max(1, static_cast<int>((std::labs(height) * 72 + 48) / 96));
}
// The inverse, rounded to the nearest pixel: 10 points give 996 / 72 = 13, so -13. Pixels are
// finer than points here, so a size survives the round trip.
LONG HeightFromPoints(int points) { return -static_cast<LONG>((points * 96 + 36) / 72); }

std::string ItemText(HWND dlg, int id) {
  char buf[128];
  GetDlgItemText(dlg, id, buf, sizeof buf);
  return buf;
}

// The size box's number, 0 when it holds none.
int SizeOf(HWND dlg) {
  std::string t = ItemText(dlg, kFontSizeId);
  char* end = nullptr;
  long v = strtol(t.c_str(), &end, 10);
  while (end && *end == ' ') ++end;
  // Blanks around the number are accepted, other trailing text is not: "12 " gives 12, while
  // "12pt" and "1000" give 0.
  return t.empty() || !end || *end || v <= 0 || v > 999 ? 0 : static_cast<int>(v);
}

void ShowSample(HWND dlg, FontRun* run) {
  int style = static_cast<int>(SendDlgItemMessage(dlg, kFontStyleId, CB_GETCURSEL, 0, 0));
  int size = SizeOf(dlg);
  // While the box is empty or half typed, the last good sample stays.
  if (size <= 0) return;
  std::string face = ItemText(dlg, kFontFaceId);
  // The sample is capped at 40 points, whatever size is chosen.
  HFONT f = CreateFont(HeightFromPoints(std::min(size, 40)), 0, 0, 0, (style & 1) ? FW_BOLD : FW_NORMAL,
                       (style & 2) ? 1 : 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, face.c_str());
  if (!f) return;
  // The control gets the new font before the old one is deleted, so it is not left with a dead
  // handle.
  SendDlgItemMessage(dlg, kFontSampleId, WM_SETFONT, f, TRUE);
  if (run->sample) DeleteObject(run->sample);
  run->sample = f;
}

void Fill(HWND dlg, FontRun* run) {
  CHOOSEFONT* cf = run->cf;
  bool fixedOnly = (cf->Flags & CF_FIXEDPITCHONLY) != 0;
  for (const QString& family : QFontDatabase::families(QFontDatabase::Latin)) {
    if (fixedOnly && !QFontDatabase::isFixedPitch(family)) continue;
    std::string name = CtlFromQt(family);
    if (name.size() >= 32 || name.find('?') != std::string::npos) continue;  // must fit LOGFONT
    SendDlgItemMessage(dlg, kFontFaceId, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
  }
  for (const char* s : kStyles) SendDlgItemMessage(dlg, kFontStyleId, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
  std::vector<int> sizes;
  for (int s : kSizes)
    if (s >= run->minSize && s <= run->maxSize) sizes.push_back(s);
  // Both limits are always offered: 13..15 lists 13, 14, 15, and the default range adds 1 and 999
  // to the ends. Equal limits give a single entry.
  if (sizes.empty() || sizes.front() != run->minSize) sizes.insert(sizes.begin(), run->minSize);
  if (sizes.back() != run->maxSize) sizes.push_back(run->maxSize);
  for (int s : sizes) {
    char t[8];
    snprintf(t, sizeof t, "%d", s);
    SendDlgItemMessage(dlg, kFontSizeId, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
  }
  // Three digits match the 999 that SizeOf accepts at most.
  SendDlgItemMessage(dlg, kFontSizeId, CB_LIMITTEXT, 3, 0);

  // Start from the caller's font, else the dialog font's face at 10 points.
  const LOGFONT* lf = (cf->Flags & CF_INITTOLOGFONTSTRUCT) && cf->lpLogFont ? cf->lpLogFont : nullptr;
  const char* face = lf && lf->lfFaceName[0] ? lf->lfFaceName : "Liberation Sans";
  LRESULT at =
      SendDlgItemMessage(dlg, kFontFaceId, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(face));
  // A face that is not in the list falls back to the first entry.
  SendDlgItemMessage(dlg, kFontFaceId, CB_SETCURSEL, at >= 0 ? static_cast<WPARAM>(at) : 0, 0);
  int style = lf ? ((lf->lfWeight >= FW_BOLD ? 1 : 0) | (lf->lfItalic ? 2 : 0)) : 0;
  SendDlgItemMessage(dlg, kFontStyleId, CB_SETCURSEL, static_cast<WPARAM>(style), 0);
  // Clamped so that the dialog opens with a size Accept will take.
  int size = std::clamp(lf ? PointsFromHeight(lf->lfHeight) : 10, run->minSize, run->maxSize);
  SetDlgItemInt(dlg, kFontSizeId, static_cast<UINT>(size), FALSE);
  // Comes last because the sample is made from all three boxes.
  ShowSample(dlg, run);
}

bool Accept(HWND dlg, FontRun* run) {
  int size = SizeOf(dlg);
  // The lower limit is at least 1, so the 0 that SizeOf gives for bad input is refused here too.
  if (size < run->minSize || size > run->maxSize) {
    char text[96];
    snprintf(text, sizeof text, "Size must be between %d and %d points.", run->minSize, run->maxSize);
    MessageBox(dlg, text, "Font", MB_OK | MB_ICONEXCLAMATION);
    SetFocus(GetDlgItem(dlg, kFontSizeId));
    // An end of 0xFFFF selects the whole text, ready to be typed over.
    SendDlgItemMessage(dlg, kFontSizeId, CB_SETEDITSEL, 0, MAKELPARAM(0, 0xFFFF));
    return false;
  }
  CHOOSEFONT* cf = run->cf;
  // With no selection the index is negative and counts as Regular.
  int style = std::max(0, static_cast<int>(SendDlgItemMessage(dlg, kFontStyleId, CB_GETCURSEL, 0, 0)));
  // The LOGFONT is optional. It is cleared first, so an old width, angle or underline does not
  // survive.
  if (LOGFONT* lf = cf->lpLogFont) {
    *lf = LOGFONT{};
    lf->lfHeight = HeightFromPoints(size);
    lf->lfWeight = (style & 1) ? FW_BOLD : FW_NORMAL;
    lf->lfItalic = (style & 2) ? 1 : 0;
    lf->lfCharSet = ANSI_CHARSET;
    TextCopy(lf->lfFaceName, sizeof lf->lfFaceName, ItemText(dlg, kFontFaceId).c_str());
  }
  cf->iPointSize = size * 10;
  // Italic alone also carries REGULAR_FONTTYPE. The printer type needs CF_PRINTERFONTS without
  // CF_SCREENFONTS; CF_BOTH gives the screen type.
  cf->nFontType = static_cast<WORD>(
      ((style & 1) ? BOLD_FONTTYPE : REGULAR_FONTTYPE) | ((style & 2) ? ITALIC_FONTTYPE : 0) |
      ((cf->Flags & CF_PRINTERFONTS) && !(cf->Flags & CF_SCREENFONTS) ? PRINTER_FONTTYPE : SCREEN_FONTTYPE));
  // The caller's style buffer must have room for 32 bytes.
  if ((cf->Flags & CF_USESTYLE) && cf->lpszStyle) TextCopy(cf->lpszStyle, 32, kStyles[style & 3]);
  return true;
}

LRESULT FontProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  auto* run = reinterpret_cast<FontRun*>(GetWindowLongPtr(dlg, DWL_USER));
  switch (msg) {
    case WM_INITDIALOG:
      // Stored before Fill, so that a command arriving while the boxes are filled finds the run.
      // Fill is given lp because the local pointer was read before this.
      SetWindowLongPtr(dlg, DWL_USER, lp);
      Fill(dlg, reinterpret_cast<FontRun*>(lp));
      return TRUE;
    case WM_COMMAND: {
      if (!run) return FALSE;
      UINT id = CommandId(wp), code = CommandCode(lp);
      if (id == IDOK) {
        if (Accept(dlg, run)) EndDialog(dlg, IDOK);
        return TRUE;
      }
      if (id == IDCANCEL) {
        EndDialog(dlg, IDCANCEL);
        return TRUE;
      }
      if (code == CBN_SELCHANGE || code == CBN_EDITCHANGE) ShowSample(dlg, run);
      return TRUE;
    }
    default:
      return FALSE;
  }
}

}  // namespace

BOOL ChooseFont(CHOOSEFONT* cf) {
  // The caller must set lStructSize, or the call fails before anything is shown.
  if (!cf || cf->lStructSize != sizeof(CHOOSEFONT)) return FALSE;
  UiStart();
  FontRun run{cf, 1, 999};
  if (cf->Flags & CF_LIMITSIZE) {
    run.minSize = std::max(1, cf->nSizeMin);
    // The upper limit is raised to the lower one if needed: 12 and 8 become 12..12.
    run.maxSize = std::max(run.minSize, cf->nSizeMax);
  }
  DlgBlock b(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER | WS_VISIBLE, 0, 20, 20, 240,
             132, "Font", 8, "MS Sans Serif");
  constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
  // Each label stands directly before its box, since a label's mnemonic moves the focus to the
  // next control that can take it.
  b.Add("STATIC", "&Font:", -1, kChild | SS_LEFT, 6, 6, 100, 9);
  b.Add("COMBOBOX", "", kFontFaceId, kChild | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_SORT | CBS_HASSTRINGS, 6,
        16, 110, 100);
  b.Add("STATIC", "Font st&yle:", -1, kChild | SS_LEFT, 122, 6, 60, 9);
  b.Add("COMBOBOX", "", kFontStyleId, kChild | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 122, 16, 60, 60);
  b.Add("STATIC", "&Size:", -1, kChild | SS_LEFT, 188, 6, 40, 9);
  b.Add("COMBOBOX", "", kFontSizeId, kChild | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN, 188, 16, 44, 90);
  b.Add("BUTTON", "Sample", -1, kChild | BS_GROUPBOX, 6, 40, 226, 64);
  b.Add("STATIC", "AaBbYyZz", kFontSampleId, kChild | SS_CENTER | SS_NOPREFIX, 12, 52, 214, 48);
  b.Add("BUTTON", "OK", IDOK, kChild | WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON, 136, 112, 44, 14);
  b.Add("BUTTON", "Cancel", IDCANCEL, kChild | WS_TABSTOP, 188, 112, 44, 14);
  std::vector<uint8_t> bytes = b.Build();
  LRESULT r =
      DialogBoxIndirectParam(0, bytes.data(), bytes.size(), cf->hwndOwner, &FontProc, reinterpret_cast<LPARAM>(&run));
  // Deleted only after the dialog has ended, when no control shows it any more.
  if (run.sample) DeleteObject(run.sample);
  return r == IDOK ? TRUE : FALSE;
}
