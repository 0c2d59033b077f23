// The print pipeline: the dialog, the job's start, lines, rules and page
// breaks, the page header, the status dialog with Cancel, and the end.
//
// Geometry. Everything is in printer pixels: the left and top margins from
// the settings (inches x pixels per inch); the bottom margin equals the top
// one; lines, rules, the right-aligned header texts and Fit to Page share one
// right edge, the page width minus the left margin, so the margins are
// symmetric. Lines and rules use the same column boxes (print_layout.h).
#include "reports/print_job.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "estimate/choose_file.h"
#include "estimate/estimate_file_hooks.h"
#include "platform/os/file.h"
#include "platform/os/local_time.h"
#include "platform/os/tick.h"
#include "platform/ui/dialog.h"
#include "platform/ui/font_dialog.h"
#include "platform/ui/gdi.h"
#include "platform/ui/global_memory.h"
#include "platform/ui/message_box.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/print.h"
#include "shell/settings.h"

namespace {

void QuietCover(void*, PrintContext*) {}
void QuietShown(void*, HWND) {}

// The printer chosen by the print or print setup dialog, kept for the run.
HGLOBAL g_devMode = 0;
HGLOBAL g_devNames = 0;
// The job being printed (one at a time) and its abort state.
PrintContext* g_job = nullptr;
// Set by Cancel, by closing the status dialog or by WM_QUIT. It is global because the abort
// procedure is not given a PrintContext; PrintLine copies it into pc->aborted, where the caller
// can read it.
bool g_aborted = false;

// An open text file is what marks a text job; such a job has no device.
bool IsText(const PrintContext* pc) { return pc->textFile != nullptr; }

int32_t RightEnd(const PrintContext* pc) { return pc->pageWidth - pc->leftMargin; }

void DateText(char* out, size_t size) {
  LocalTime t{};
  LocalTimeBreak(TimeNow(), &t);
  LocalTimeShortDate(t, out, size);
}

// ---- The status dialog and the abort procedure --------------------------------------------------------------------

void StatusClose(bool cancelled) {
  if (!g_job) return;
  if (cancelled) g_aborted = true;
  // Enabled before the dialog is destroyed, so that the owner can take the activation back.
  if (g_job->owner) EnableWindow(g_job->owner, TRUE);
  if (g_job->statusDialog) {
    HWND dlg = g_job->statusDialog;
    // Forgotten before DestroyWindow, so a call that comes back here during it finds no dialog.
    g_job->statusDialog = 0;
    DestroyWindow(dlg);
  }
}

LRESULT StatusProc(HWND dlg, UINT msg, WPARAM w, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG:
      SetFocus(GetDlgItem(dlg, IDCANCEL));
      return FALSE;
    case WM_COMMAND:
      if (LOWORD(w) == IDCANCEL) {
        // Cancelling closes the dialog but leaves the job in place: PrintLine then returns 0, and
        // PrintEnd still has to release the job.
        StatusClose(true);
        return TRUE;
      }
      return FALSE;
    case WM_CLOSE:
      StatusClose(true);
      return TRUE;
  }
  return FALSE;
}

// Keeps the status dialog and the other windows alive between spooler
// calls; answers "continue" while the job is not cancelled.
BOOL AbortProc(HDC, int) {
  MSG msg;
  while (!g_aborted && PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      // The session ends: stop the job and leave the quit to the outer loop.
      g_aborted = true;
      PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    HWND status = g_job ? g_job->statusDialog : 0;
    if (!status || !IsDialogMessage(status, &msg)) {
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
  }
  return !g_aborted;
}

// ---- The print dialog ---------------------------------------------------------------------------------------------

const char* RangeLabel(int32_t kind) {
  switch (kind) {
    case kPrintRangeFormulas:
      return "For&mula Codes";
    case kPrintRangeAssemblies:
      return "Asse&mbly Codes";
    default:
      return "&Minor Sections";
  }
}

// The ASCII choice needs both a caller that allows text and a checked print-to-file box. Its own
// check mark is left alone, so a disabled box may still be checked, and IDOK tests all three
// conditions again.
void AsciiEnable(HWND dlg, const PrintContext* pc) {
  bool on = pc->textAllowed && IsDlgButtonChecked(dlg, kPrintToFileId);
  EnableWindow(GetDlgItem(dlg, kPrintAsciiId), on ? TRUE : FALSE);
}

LRESULT PrintHook(HWND dlg, UINT msg, WPARAM w, LPARAM) {
  // The job comes from g_job, not from the dialog's parameter, so PrintStart must set it before
  // opening the dialog. Returning 0 leaves a message to the dialog's own handling.
  PrintContext* pc = g_job;
  if (!pc) return 0;
  if (msg == WM_INITDIALOG) {
    if (pc->title[0]) SetWindowText(dlg, pc->title);  // else the template's "Print"
    bool ranged = pc->rangeKind != kPrintRangeNone;
    SetDlgItemText(dlg, kPrintRangeId, RangeLabel(pc->rangeKind));
    for (int id : {kPrintRangeId, kPrintFromId, kPrintToId, kPrintFromLabelId, kPrintToLabelId})
      EnableWindow(GetDlgItem(dlg, id), ranged ? TRUE : FALSE);
    SetDlgItemText(dlg, kPrintFromId, "");
    SetDlgItemText(dlg, kPrintToId, "");
    CheckDlgButton(dlg, kPrintFitId, pc->fitToPage ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(dlg, kPrintCoverId, pc->coverSheet && ranged ? BST_CHECKED : BST_UNCHECKED);
    EnableWindow(GetDlgItem(dlg, kPrintCoverId), ranged ? TRUE : FALSE);
    CheckDlgButton(dlg, kPrintToFileId, pc->printToFile ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(dlg, kPrintAsciiId, pc->textFormat ? BST_CHECKED : BST_UNCHECKED);
    AsciiEnable(dlg, pc);
    g_hookPrintDialogShown(dlg);
    return 0;
  }
  if (msg != WM_COMMAND) return 0;
  switch (LOWORD(w)) {
    case kPrintToFileId:
      AsciiEnable(dlg, pc);
      return 0;
    case IDOK: {
      if (IsDlgButtonChecked(dlg, kPrintAllId)) {
        pc->rangeFrom = 0;
        pc->rangeTo = kPrintRangeAllTo;
      } else {
        BOOL ok = FALSE;
        // GetDlgItemInt yields 0 for empty or unreadable text, and a negative number is raised to
        // 0, so a range of -5 to 120 becomes 0 to 120.
        int from = static_cast<int>(GetDlgItemInt(dlg, kPrintFromId, &ok, TRUE));
        int to = static_cast<int>(GetDlgItemInt(dlg, kPrintToId, &ok, TRUE));
        pc->rangeFrom = std::max(from, 0);
        pc->rangeTo = std::max(to, 0);
      }
      pc->selection = IsDlgButtonChecked(dlg, kPrintSelectionId) ? 1 : 0;
      // Cleared, so the dialog does not take the codes for page numbers.
      SetDlgItemText(dlg, kPrintFromId, "");
      SetDlgItemText(dlg, kPrintToId, "");
      pc->fitToPage = IsDlgButtonChecked(dlg, kPrintFitId) ? 1 : 0;
      // A job without ranges has this box disabled and shown unchecked. Its coverSheet then stays
      // as the caller set it, because PrintStart uses that value to print a cover sheet alone.
      if (IsWindowEnabled(GetDlgItem(dlg, kPrintCoverId)))
        pc->coverSheet = IsDlgButtonChecked(dlg, kPrintCoverId) ? 1 : 0;
      pc->printToFile = IsDlgButtonChecked(dlg, kPrintToFileId) ? 1 : 0;
      pc->textFormat = pc->printToFile && pc->textAllowed && IsDlgButtonChecked(dlg, kPrintAsciiId) ? 1 : 0;
      return 0;  // the dialog goes on with its own OK
    }
  }
  return 0;
}

// ---- Paper --------------------------------------------------------------------------------------------------------

HFONT PrintFontMake(HDC dc, int height) {
  const Settings* s = SettingsCurrent();
  const SettingsFont& f = s->printFont;
  return CreateFont(height, 0, 0, 0, f.weight, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, f.face[0] ? f.face : "Arial");
}

// Selects `font` and measures the metrics the lines use. False when the
// font cannot be selected.
bool FontUse(PrintContext* pc, HFONT font) {
  HGDIOBJ old = SelectObject(pc->device, font);
  if (!old) return false;
  // Remembered on the first call and not replaced later: it is the font the context came with,
  // which JobRelease selects back before the context goes.
  if (!pc->oldFont) pc->oldFont = old;
  SIZE o{};
  GetTextExtentPoint(pc->device, "O", 1, &o);
  TEXTMETRIC tm{};
  GetTextMetrics(pc->device, &tm);
  // This and lineHeight are kept at 1 or more: the first is used as a divisor, and the second has
  // to move the print position on.
  pc->charWidth = std::max<int32_t>(1, o.cx);
  pc->textHeight = tm.tmHeight;
  pc->lineHeight = std::max<int32_t>(1, tm.tmHeight + tm.tmExternalLeading);
  return true;
}

// Fit to Page: scales the font so the widths fill the space between the
// margins; the "O" of the result is at most the target width.
bool FitToPage(PrintContext* pc, int height) {
  int32_t total = PrintWidthTotal(pc->widths, pc->columns);
  // `target` is the number of pixels allowed for one unit of width. Page width 2400, margin 150
  // and widths adding up to 100 give 2100 / 100 = 21. With height -42 and an "O" 30 pixels wide,
  // the first try is -42 * 21 / 30, cut to -29. An "O" narrower than the target makes the font
  // grow in the same way.
  int32_t target = std::max<int32_t>(1, (pc->pageWidth - 2 * pc->leftMargin) / total);
  int64_t scaled = static_cast<int64_t>(height) * target / std::max<int32_t>(1, pc->charWidth);
  int h = static_cast<int>(std::clamp<int64_t>(scaled, -32767, -1));
  // Glyph widths do not scale exactly with the height, so the real font is measured and made a
  // pixel smaller while it is too wide. The loop is bounded at 64 tries, and it stops at -1
  // because height 0 would mean a default size.
  for (int step = 0; step < 64; ++step) {
    HFONT font = PrintFontMake(pc->device, h);
    if (!font) return false;
    HFONT prev = pc->font;
    if (!FontUse(pc, font)) {
      DeleteObject(font);
      return false;
    }
    pc->font = font;
    // Deleted after the new font is selected, since a font still selected in a context must not be
    // deleted.
    if (prev) DeleteObject(prev);
    if (pc->charWidth <= target || h >= -1) break;
    ++h;  // one pixel smaller (heights are negative)
  }
  return true;
}

bool CanDrawLines(const PrintContext* pc) { return GetDeviceCaps(pc->device, LINECAPS) != LC_NONE; }

// One pixel for each 300 dots per inch: 2 at 600, and never less than 1, as on a 96-dpi device.
int32_t PenWidth(const PrintContext* pc) { return std::max(1, GetDeviceCaps(pc->device, LOGPIXELSY) / 300); }

void HLine(const PrintContext* pc, int32_t x0, int32_t x1, int32_t y) {
  HPEN pen = CreatePen(PS_SOLID, PenWidth(pc), 0);
  HGDIOBJ old = SelectObject(pc->device, pen);
  MoveToEx(pc->device, x0, y, nullptr);
  LineTo(pc->device, x1, y);
  SelectObject(pc->device, old);
  DeleteObject(pen);
}

// A row of `c` characters from x0 to x1 on the current line, for devices
// that cannot draw lines.
void CharRule(const PrintContext* pc, int32_t x0, int32_t x1, char c) {
  int n = std::max(0, (x1 - x0) / std::max<int32_t>(1, pc->charWidth));
  std::string row(static_cast<size_t>(n), c);
  SetTextAlign(pc->device, TA_LEFT | TA_TOP);
  TextOut(pc->device, x0, pc->linePos, row.c_str(), static_cast<int>(row.size()));
}

// Draws the fields of `line` on the current line.
void DrawFields(PrintContext* pc, const char* line) {
  PrintField fields[kPrintMaxColumns];
  int n = PrintFieldsSplit(line, fields);
  PrintBox boxes[kPrintMaxColumns];
  int columns = std::clamp(pc->columns, 0, kPrintMaxColumns);
  PrintColumnBoxes(pc->widths, columns, pc->charWidth, pc->leftMargin, RightEnd(pc), boxes);
  SetBkMode(pc->device, TRANSPARENT);
  for (int k = 0; k < std::min(n, columns); ++k) {
    const PrintBox& b = boxes[k];
    // A zero width hides the column's field. Text too long for its box is clipped at the edge of
    // the box, not wrapped onto another line.
    if (pc->widths[k] == 0 || b.right <= b.left || fields[k].length == 0) continue;
    RECT box{b.left, pc->linePos, b.right, pc->linePos + pc->lineHeight};
    if (b.rightAligned) {
      SetTextAlign(pc->device, TA_RIGHT | TA_TOP);
      ExtTextOut(pc->device, b.right - 1, pc->linePos, ETO_CLIPPED, &box, fields[k].text,
                 static_cast<UINT>(fields[k].length), nullptr);
    } else {
      SetTextAlign(pc->device, TA_LEFT | TA_TOP);
      ExtTextOut(pc->device, b.left + 1, pc->linePos, ETO_CLIPPED, &box, fields[k].text,
                 static_cast<UINT>(fields[k].length), nullptr);
    }
  }
  SetTextAlign(pc->device, TA_LEFT | TA_TOP);
}

// Begins the next page when this line would reach the bottom margin.
bool PageBreak(PrintContext* pc) {
  // With page height 3000, margin 150 and line height 50, a line at 2750 still fits, since 2800 is
  // below 2850; at 2800 a new page starts. False means that the device refused the page change,
  // and the callers then mark the job aborted.
  if (pc->linePos + pc->lineHeight < pc->pageHeight - pc->topMargin) return true;
  ++pc->pageCount;
  pc->linePos = pc->topMargin;
  if (EndPage(pc->device) < 0 || StartPage(pc->device) < 0) return false;
  // Selected again because a new page can start with the context's default attributes.
  SelectObject(pc->device, pc->font);
  if (pc->rangeKind != kPrintRangeNone) PrintPageHeader(pc);
  return true;
}

void JobRelease(PrintContext* pc) {
  // The order matters: the old font goes back into the context, the context is deleted, and then
  // our font, by now selected nowhere. Handles are zeroed so that a second call does not free them
  // again. The status dialog is closed while g_job is still set, because StatusClose works through
  // it.
  if (pc->device) {
    if (pc->oldFont) SelectObject(pc->device, pc->oldFont);
    DeleteDC(pc->device);
    pc->device = 0;
  }
  if (pc->font) {
    DeleteObject(pc->font);
    pc->font = 0;
  }
  pc->oldFont = 0;
  if (g_job == pc) {
    StatusClose(false);
    g_job = nullptr;
  }
}

// ---- Text files ---------------------------------------------------------------------------------------------------

bool TextWrite(PrintContext* pc, const std::string& text) {
  if (FileWrite(pc->textFile, text.data(), text.size()) == kFileOk) return true;
  // The failure stays on the job, so later PrintLine calls write nothing; TextStart relies on this
  // when it ignores the result.
  pc->aborted = 1;
  return false;
}

uintptr_t TextStart(HWND owner, PrintContext* pc) {
  char name[1024] = "";
  Code c = ChooseFile(static_cast<uintptr_t>(owner), true, name, sizeof name, kFilterText, kPrintToFileTitle);
  if (c == 0 || !name[0]) return 0;
  if (c == kChooseExists &&
      g_hookEstimateAsk(static_cast<uintptr_t>(owner), 20, name, MB_YESNO | MB_DEFBUTTON2) != kAnswerYes)
    return 0;
  OsFile* f = nullptr;
  if (FileOpen(name, OF_CREATE | OF_READWRITE, &f) != kFileOk) return 0;
  pc->textFile = f;
  pc->device = 0;
  if (pc->coverSheet) g_hookPrintCoverSheet(pc);
  if (pc->rangeKind != kPrintRangeNone) {
    char date[32];
    DateText(date, sizeof date);
    std::string text;
    PrintTextHeader(pc->title, date, pc->subtitle, pc->pageNumbers != 0, pc->widths, pc->columns, pc->header, &text);
    TextWrite(pc, text);
  }
  return reinterpret_cast<uintptr_t>(f);
}

}  // namespace

Hook<void(PrintContext* pc)> g_hookPrintCoverSheet("PrintCoverSheet", &QuietCover);
Hook<void(HWND dlg)> g_hookPrintDialogShown("PrintDialogShown", &QuietShown);
Hook<void(HWND dlg)> g_hookPrintStatusShown("PrintStatusShown", &QuietShown);

// Takes six lines from the current position: title and date, subtitle and page number, an empty
// line, a rule, the column labels and a double rule. With top margin 150 and line height 50, the
// first data line is at 450. pageCount holds the finished pages, so the number shown is one more.
void PrintPageHeader(PrintContext* pc) {
  HDC dc = pc->device;
  int32_t right = RightEnd(pc);
  char date[32];
  DateText(date, sizeof date);
  SetBkMode(dc, TRANSPARENT);
  SetTextAlign(dc, TA_LEFT | TA_TOP);
  TextOut(dc, pc->leftMargin, pc->linePos, pc->title, static_cast<int>(strlen(pc->title)));
  SetTextAlign(dc, TA_RIGHT | TA_TOP);
  TextOut(dc, right, pc->linePos, date, static_cast<int>(strlen(date)));
  pc->linePos += pc->lineHeight;
  SetTextAlign(dc, TA_LEFT | TA_TOP);
  TextOut(dc, pc->leftMargin, pc->linePos, pc->subtitle, static_cast<int>(strlen(pc->subtitle)));
  if (pc->pageNumbers) {
    char page[32];
    snprintf(page, sizeof page, "Page %d", pc->pageCount + 1);
    SetTextAlign(dc, TA_RIGHT | TA_TOP);
    TextOut(dc, right, pc->linePos, page, static_cast<int>(strlen(page)));
  }
  pc->linePos += pc->lineHeight;
  // An empty line, then a single rule across the page.
  pc->linePos += pc->lineHeight;
  int32_t mid = pc->linePos + pc->lineHeight / 2;
  if (CanDrawLines(pc))
    HLine(pc, pc->leftMargin, right, mid);
  else
    CharRule(pc, pc->leftMargin, right, '-');
  pc->linePos += pc->lineHeight;
  DrawFields(pc, pc->header);
  pc->linePos += pc->lineHeight;
  // The double rule under the column labels.
  mid = pc->linePos + pc->lineHeight / 2;
  int32_t tenth = pc->lineHeight / 10, px = PenWidth(pc);
  if (CanDrawLines(pc)) {
    // Three strokes one pen width apart make the heavy upper bar, and a single stroke makes the
    // lower one. With line height 50 and pen width 2 they lie at -7, -5, -3 and +5 from the
    // middle.
    for (int32_t y : {mid - tenth - px, mid - tenth, mid - tenth + px, mid + tenth})
      HLine(pc, pc->leftMargin, right, y);
  } else {
    CharRule(pc, pc->leftMargin, right, '=');
  }
  pc->linePos += pc->lineHeight;
  SetTextAlign(dc, TA_LEFT | TA_TOP);
}

uintptr_t PrintStart(HWND owner, PrintContext* pc) {
  // One job at a time: while g_job is set, another start is refused with 0 before its PrintContext
  // is touched.
  if (!pc || g_job) return 0;
  pc->columns = std::clamp(pc->columns, 0, kPrintMaxColumns);
  pc->aborted = 0;
  pc->owner = owner;
  // PrintHook reads g_job, so it is set before PrintDlg opens. Every path below that gives up with
  // 0 clears it again, or no later job could start.
  g_job = pc;
  g_aborted = false;

  // 1. The dialog.
  PRINTDLG pd{};
  pd.lStructSize = sizeof pd;
  pd.hwndOwner = owner;
  pd.hDevMode = g_devMode;
  pd.hDevNames = g_devNames;
  pd.Flags =
      PD_RETURNDC | PD_NOPAGENUMS | PD_USEDEVMODECOPIES | PD_ENABLEPRINTHOOK | PD_ENABLEPRINTTEMPLATE | PD_SHOWHELP;
  pd.nCopies = 1;
  pd.lpfnPrintHook = &PrintHook;
  pd.lpPrintTemplateName = MAKEINTRESOURCE(100);
  pd.lCustData = reinterpret_cast<LPARAM>(pc);
  BOOL chosen = PrintDlg(&pd);
  // Taken back even after Cancel, since the dialog may have replaced the handles it was given.
  g_devMode = pd.hDevMode;
  g_devNames = pd.hDevNames;
  if (!chosen) {
    g_job = nullptr;
    return 0;
  }
  pc->device = pd.hDC;

  // 2. A text file.
  if (pc->printToFile && pc->textFormat) {
    // A text file needs no printer, so the context made for PD_RETURNDC is dropped at once. On
    // success g_job stays set until PrintEnd.
    DeleteDC(pc->device);
    pc->device = 0;
    uintptr_t f = TextStart(owner, pc);
    if (!f) g_job = nullptr;
    return f;
  }
  if (!pc->device) {
    g_job = nullptr;
    return 0;
  }

  // 3. Paper: margins, the print font and its metrics.
  HDC dc = pc->device;
  const Settings* s = SettingsCurrent();
  int dpiX = GetDeviceCaps(dc, LOGPIXELSX), dpiY = GetDeviceCaps(dc, LOGPIXELSY);
  pc->pageWidth = GetDeviceCaps(dc, HORZRES);
  pc->pageHeight = GetDeviceCaps(dc, VERTRES);
  pc->leftMargin = static_cast<int32_t>(s->marginLeft * dpiX);
  pc->topMargin = static_cast<int32_t>(s->marginTop * dpiY);
  int points = s->printFont.pointSize > 0 ? s->printFont.pointSize : 10;
  // A point is 1/72 inch: 10 points at 600 dpi give 600 * 10 / 72 = 83, so the height is -83. The
  // minus sign asks for character height without internal leading.
  int height = -(dpiY * points / 72);
  pc->font = PrintFontMake(dc, height);
  if (!pc->font || !FontUse(pc, pc->font)) {
    JobRelease(pc);
    return 0;
  }
  pc->linePos = pc->topMargin;
  // 4. Fit to Page.
  if (pc->fitToPage && !FitToPage(pc, height)) {
    JobRelease(pc);
    return 0;
  }
  // 5. The abort procedure, the status dialog, the owner disabled.
  SetAbortProc(dc, &AbortProc);
  pc->statusDialog = CreateDialogParam(0, MAKEINTRESOURCE(4), owner, &StatusProc, 0);
  if (pc->statusDialog) {
    SetDlgItemText(pc->statusDialog, kPrintStatusTitleId, pc->title);
    ShowWindow(pc->statusDialog, SW_SHOW);
    SetFocus(GetDlgItem(pc->statusDialog, IDCANCEL));
    g_hookPrintStatusShown(pc->statusDialog);
  }
  if (owner) EnableWindow(owner, FALSE);
  // 6. The document.
  DOCINFO doc{};
  doc.cbSize = sizeof doc;
  doc.lpszDocName = pc->title;
  if (StartDoc(dc, &doc) <= 0) {
    JobRelease(pc);
    return 0;
  }
  // 7. The cover sheet, a page of its own.
  if (pc->coverSheet) {
    StartPage(dc);
    // For a cover sheet alone the page is still open on return, and PrintEnd ends it.
    g_hookPrintCoverSheet(pc);
    // A job without a page header is the cover sheet itself: no empty page after it.
    if (pc->rangeKind == kPrintRangeNone) return static_cast<uintptr_t>(dc);
    EndPage(dc);
    // The hook may have changed the font and the line position, so both are set again for the
    // first page.
    SelectObject(dc, pc->font);
    pc->linePos = pc->topMargin;
  }
  // 8. The first page and its header.
  StartPage(dc);
  if (pc->rangeKind != kPrintRangeNone) PrintPageHeader(pc);
  return static_cast<uintptr_t>(dc);
}

int PrintLine(PrintContext* pc, const char* line) {
  if (!pc) return 0;
  if (IsText(pc)) {
    if (pc->aborted) return 0;
    std::string text;
    PrintTextLine(pc->widths, pc->columns, line, &text);
    if (!TextWrite(pc, text)) return 0;
    ++pc->lineCount;
    return 1;
  }
  if (!pc->device) return 0;
  if (g_aborted || pc->aborted) {
    pc->aborted = 1;
    return 0;
  }
  if (!PageBreak(pc)) {
    pc->aborted = 1;
    return 0;
  }
  DrawFields(pc, line ? line : "");
  ++pc->lineCount;
  if (pc->statusDialog) {
    char text[64];
    snprintf(text, sizeof text, "Sending Line %ld", static_cast<long>(pc->lineCount));
    SetDlgItemText(pc->statusDialog, kPrintStatusLineId, text);
  }
  pc->linePos += pc->lineHeight;
  // Catches a cancel that came while the line was being sent. The line has been drawn and counted
  // by then, so a 0 does not always mean that it is missing.
  if (g_aborted) {
    pc->aborted = 1;
    return 0;
  }
  return 1;
}

// A rule uses up a whole line and may start a new page, header included. The position moves on
// even when PrintRuleSpan finds nothing to draw, and lineCount is not raised. Text files get no
// rules.
void PrintRule(PrintContext* pc, int first, int last) {
  if (!pc || IsText(pc) || !pc->device || pc->aborted) return;
  if (!PageBreak(pc)) {
    pc->aborted = 1;
    return;
  }
  PrintBox boxes[kPrintMaxColumns];
  int columns = std::clamp(pc->columns, 0, kPrintMaxColumns);
  PrintColumnBoxes(pc->widths, columns, pc->charWidth, pc->leftMargin, RightEnd(pc), boxes);
  int32_t x0 = 0, x1 = 0;
  if (PrintRuleSpan(boxes, columns, first, last, &x0, &x1)) {
    if (CanDrawLines(pc))
      HLine(pc, x0, x1, pc->linePos + pc->lineHeight / 2);
    else
      CharRule(pc, x0, x1, '-');
  }
  pc->linePos += pc->lineHeight;
}

void PrintEnd(PrintContext* pc) {
  if (!pc) return;
  if (IsText(pc)) {
    // A failed commit shows up in pc->aborted, so the caller has to read that after this call. The
    // file is closed either way.
    if (FileCommit(pc->textFile) != kFileOk) pc->aborted = 1;
    FileClose(pc->textFile);
    pc->textFile = nullptr;
    if (g_job == pc) g_job = nullptr;
    return;
  }
  // JobRelease zeroes the device of a paper job that has ended or failed to start, so nothing is
  // left to do for it here.
  if (!pc->device) return;
  HWND owner = pc->owner;
  EndPage(pc->device);
  EndDoc(pc->device);
  JobRelease(pc);
  if (owner) {
    EnableWindow(owner, TRUE);
    SetFocus(owner);
  }
}

Code PrintSetupRun(HWND owner) {
  PRINTDLG pd{};
  pd.lStructSize = sizeof pd;
  pd.hwndOwner = owner;
  pd.hDevMode = g_devMode;
  pd.hDevNames = g_devNames;
  pd.Flags = PD_PRINTSETUP;
  // The answer is not looked at: Cancel also returns kDone, and the handles are stored for the
  // next print dialog.
  PrintDlg(&pd);
  g_devMode = pd.hDevMode;
  g_devNames = pd.hDevNames;
  return kDone;
}

Code PrintFontChoose(HWND owner) {
  char device[CCHDEVICENAME] = "";
  if (g_devMode)
    if (const auto* mode = static_cast<const DEVMODE*>(GlobalLock(g_devMode))) {
      memcpy(device, mode->dmDeviceName, sizeof device);
      // A name that fills the whole field would have no terminator, so the last byte is forced to
      // be one.
      device[sizeof device - 1] = '\0';
      GlobalUnlock(g_devMode);
    }
  HDC ic = CreateIC(nullptr, device, nullptr, nullptr);
  Settings* s = SettingsCurrent();
  LOGFONT lf{};
  int points = s->printFont.pointSize > 0 ? s->printFont.pointSize : 10;
  // Uses a fixed 96 dpi, not the printer's resolution: 10 points give 96 * 10 / 72 = 13, so the
  // height is -13.
  lf.lfHeight = -(96 * points / 72);
  lf.lfWeight = s->printFont.weight;
  lf.lfCharSet = ANSI_CHARSET;
  memcpy(lf.lfFaceName, s->printFont.face, std::min(sizeof lf.lfFaceName, sizeof s->printFont.face));
  lf.lfFaceName[sizeof lf.lfFaceName - 1] = '\0';
  CHOOSEFONT cf{};
  cf.lStructSize = sizeof cf;
  cf.hwndOwner = owner;
  cf.hDC = ic;
  cf.lpLogFont = &lf;
  // iPointSize counts tenths of a point: 12 points go in as 120, and an answer of 125 is stored as
  // 12.
  cf.iPointSize = points * 10;
  cf.Flags = CF_BOTH | CF_INITTOLOGFONTSTRUCT;
  BOOL chosen = ChooseFont(&cf);
  if (ic) DeleteDC(ic);
  // Cancel returns 2 before the settings are written.
  if (!chosen) return 2;
  memcpy(s->printFont.face, lf.lfFaceName, std::min(sizeof lf.lfFaceName, sizeof s->printFont.face));
  s->printFont.face[sizeof s->printFont.face - 1] = '\0';
  // PrintStart does not use this height; it works out its own from pointSize and the printer's
  // resolution.
  s->printFont.height = lf.lfHeight;
  s->printFont.width = lf.lfWidth;
  s->printFont.weight = lf.lfWeight;
  s->printFont.pointSize = cf.iPointSize / 10;
  return kDone;
}
