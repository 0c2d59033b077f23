// The line printer behind every report: the print dialog with the program's
// options, the printer with the print font and margins, pages with a
// repeated header, rules, the "Printing Status" dialog with Cancel, and the
// same lines as a tab-separated text file.
//
// A report fills a PrintContext (zeroed), calls PrintStart, hands over its
// lines with PrintLine (stopping when it answers 0) and PrintRule, and ends
// with PrintEnd, also after a Cancel: the pages begun are kept.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/os/code.h"
#include "platform/os/hook.h"
#include "platform/ui/win_types.h"
#include "reports/print_layout.h"

struct OsFile;

// The program's controls of print dialog 100 (the rest are the window
// layer's). Do not renumber: the template uses them.
inline constexpr int kPrintAsciiId = 1200;  // "ASCII File Format"
inline constexpr int kPrintFitId = 1201;    // "Fit to &Page"
inline constexpr int kPrintCoverId = 1202;  // "Print Co&ver Sheet"
// The status dialog's texts: the line count and the report's title.
inline constexpr int kPrintStatusLineId = 400;
inline constexpr int kPrintStatusTitleId = 401;

// Range kinds: what the third range button of the dialog chooses.
inline constexpr int32_t kPrintRangeEstimate = 0;    // "&Minor Sections"
inline constexpr int32_t kPrintRangeNone = 1;        // no page header, no cover sheet
inline constexpr int32_t kPrintRangeFormulas = 2;    // "For&mula Codes"
inline constexpr int32_t kPrintRangeAssemblies = 3;  // "Asse&mbly Codes"
inline constexpr int32_t kPrintRangeAllTo = INT32_MAX;

struct PrintContext {
  // Set by the report before PrintStart.
  char title[128];  // also the document's name and the dialog's caption
  char subtitle[132];  // at most 130 characters
  char header[1024];                 // tab-separated column labels
  int32_t pageNumbers;               // print "Page %d" on the second header line
  int16_t widths[kPrintMaxColumns];  // characters; negative right-aligned, 0 not in text files
  int32_t columns;
  int32_t textAllowed;  // the report can be written as a text file
  int32_t rangeKind;    // kPrintRange...
  // Options: the report's initial choice, the dialog's final one.
  int32_t fitToPage;
  int32_t coverSheet;
  int32_t printToFile;
  int32_t textFormat;
  int32_t selection;           // "S&election" was chosen
  int32_t rangeFrom, rangeTo;  // "&All": 0 and kPrintRangeAllTo
  // The job, kept by the pipeline.
  int32_t aborted;
  HDC device;
  OsFile* textFile;               // null when printing on paper
  int32_t pageWidth, pageHeight;  // pixels
  int32_t leftMargin, topMargin;  // pixels
  int32_t charWidth, textHeight, lineHeight;
  int32_t linePos;    // the top of the next line
  int32_t pageCount;  // pages ended so far
  int32_t lineCount;  // lines printed (the status dialog shows it)
  HWND statusDialog;
  HWND owner;  // disabled during the job
  HFONT font;
  HGDIOBJ oldFont;
  void* coverInfo;  // the estimate information the cover sheet prints (the reports' own)
};

// Shows the print dialog and starts the job. Returns the printer context or,
// for a text file, the file handle as a number; 0 when cancelled or failed
// (a printer or a font that cannot be made, a file that cannot be created),
// in which case nothing was written and nothing needs ending.
uintptr_t PrintStart(HWND owner, PrintContext* pc);
// Prints one tab-separated line. 1; 0 when the job was cancelled or a page
// could not be started (or a text file could not be written).
int PrintLine(PrintContext* pc, const char* line);
// A horizontal line across columns first..last (from 1) on the current
// line, which is then used up. Paper only.
void PrintRule(PrintContext* pc, int first, int last);
// Ends the job (also after Cancel) and re-enables the owner.
void PrintEnd(PrintContext* pc);
// Prints the page header at the current position (after a page is begun).
void PrintPageHeader(PrintContext* pc);

// "P&rint Setup..." and "&Print Font...": the printer and its settings, and
// the print font, kept for the rest of the run (the font in the settings).
Code PrintSetupRun(HWND owner);
Code PrintFontChoose(HWND owner);

// The cover sheet: called after the document starts when the cover flag is
// set, with a page begun; it draws on pc->device (or writes to
// pc->textFile). The reports fill it; the default prints nothing.
extern Hook<void(PrintContext* pc)> g_hookPrintCoverSheet;
// Called with the print dialog made ready (before the user sees it), and
// with the status dialog once it shows; for tests and demos.
extern Hook<void(HWND dlg)> g_hookPrintDialogShown;
extern Hook<void(HWND dlg)> g_hookPrintStatusShown;
