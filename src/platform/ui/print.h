// Printing: printer device contexts over the toolkit's print support, the
// document and page calls with the abort procedure, and the print and print
// setup dialogs.
//
// A printer context draws at the printer's resolution (600 dpi for the
// built-in "PDF file" printer) with (0, 0) at the printable corner. Text,
// lines, fills, fonts, clipping and copies of memory bitmaps work on it;
// raster operations and pixel reads are refused. Fonts are measured through
// the printer. An information context (CreateIC) measures only.
//
// The printers are the system's print queues (when it has any) and "PDF
// file", which writes a PDF and is the default when there is no queue.
// Output to "FILE:" (Print to File) is a PDF too. A document whose output is
// a file and whose DOCINFO names none asks for the name with the save dialog
// titled "Print to File".
#pragma once

#include <cstddef>

#include "platform/ui/gdi.h"
#include "platform/ui/window.h"

// clang-format off
constexpr int CCHDEVICENAME = 32;
// GetDeviceCaps: line capabilities.
enum : int { LINECAPS = 30 };
enum : int { LC_NONE = 0, LC_POLYLINE = 2, LC_MARKER = 4, LC_POLYMARKER = 8, LC_WIDE = 16, LC_STYLED = 32,
             LC_WIDESTYLED = 64, LC_INTERIORS = 128 };
// Device mode fields and values.
enum : DWORD { DM_ORIENTATION = 0x0001, DM_PAPERSIZE = 0x0002, DM_COPIES = 0x0100, DM_PRINTQUALITY = 0x0400,
               DM_COLLATE = 0x8000 };
enum : short { DMORIENT_PORTRAIT = 1, DMORIENT_LANDSCAPE = 2 };
enum : short { DMPAPER_LETTER = 1, DMPAPER_LEGAL = 5, DMPAPER_EXECUTIVE = 7, DMPAPER_A3 = 8, DMPAPER_A4 = 9,
               DMPAPER_A5 = 11 };
enum : short { DMRES_DRAFT = -1, DMRES_LOW = -2, DMRES_MEDIUM = -3, DMRES_HIGH = -4 };
// Spooler results.
enum : int { SP_ERROR = -1, SP_APPABORT = -2, SP_USERABORT = -3, SP_OUTOFDISK = -4, SP_OUTOFMEMORY = -5 };
// Print dialog flags.
enum : DWORD {
  PD_ALLPAGES = 0x0, PD_SELECTION = 0x1, PD_PAGENUMS = 0x2, PD_NOSELECTION = 0x4, PD_NOPAGENUMS = 0x8,
  PD_COLLATE = 0x10, PD_PRINTTOFILE = 0x20, PD_PRINTSETUP = 0x40, PD_NOWARNING = 0x80, PD_RETURNDC = 0x100,
  PD_RETURNIC = 0x200, PD_RETURNDEFAULT = 0x400, PD_SHOWHELP = 0x800, PD_ENABLEPRINTHOOK = 0x1000,
  PD_ENABLESETUPHOOK = 0x2000, PD_ENABLEPRINTTEMPLATE = 0x4000, PD_ENABLESETUPTEMPLATE = 0x8000,
  PD_USEDEVMODECOPIES = 0x40000, PD_DISABLEPRINTTOFILE = 0x80000, PD_HIDEPRINTTOFILE = 0x100000,
};
// The controls of the print and print setup templates that the dialog itself
// handles; a template may add its own, which the caller's hook handles.
enum : int {
  kPrintSetupId = 0x400,     // "&Setup..."
  kPrintHelpId = 0x40E,      // "&Help"
  kPrintToFileId = 0x410,    // "Print to Fi&le"
  kPrintCollateId = 0x411,   // "Collate Cop&ies"
  kPrintAllId = 0x420,       // "&All"; in the setup dialog "Po&rtrait"
  kPrintSelectionId = 0x421, // "S&election"; in the setup dialog "&Landscape"
  kPrintRangeId = 0x422,     // the third range button ("&Pages")
  kPrintPrinterTextId = 0x440,  // the printer's name
  kPrintFromLabelId = 0x441, kPrintToLabelId = 0x442,
  kPrintQualityId = 0x470,   // "Print &Quality:" list
  kPrintPaperId = 0x471,     // setup: paper size list
  kPrintPrinterListId = 0x473,  // setup: the printers
  kPrintFromId = 0x480, kPrintToId = 0x481, kPrintCopiesId = 0x482,
};
// CommDlgExtendedError codes of the print dialog.
enum : DWORD { PDERR_CREATEICFAILURE = 0x100A, PDERR_NODEFAULTPRN = 0x1008, PDERR_PRINTERNOTFOUND = 0x100B };
// clang-format on

// The built-in printer that writes PDF files.
inline constexpr char kPdfPrinterName[] = "PDF file";
// The output name of a print to file.
inline constexpr char kPrintFilePort[] = "FILE:";

// A printer's settings, kept by programs between jobs (a device-mode block).
struct DEVMODE {
  char dmDeviceName[CCHDEVICENAME];  //  0  the printer
  WORD dmSpecVersion;                // 32
  WORD dmDriverVersion;              // 34
  WORD dmSize;                       // 36  sizeof(DEVMODE)
  WORD dmDriverExtra;                // 38  0
  DWORD dmFields;                    // 40  DM_... bits of the fields set
  short dmOrientation;               // 44  DMORIENT_...
  short dmPaperSize;                 // 46  DMPAPER_...
  short dmCopies;                    // 48
  short dmPrintQuality;              // 50  DMRES_... or dots per inch
  short dmCollate;                   // 52  1 collated
  short dmReserved;                  // 54  0
};
static_assert(sizeof(DEVMODE) == 56 && offsetof(DEVMODE, dmFields) == 40 && offsetof(DEVMODE, dmCollate) == 52);

// The names of a printer: offsets of three NUL-terminated texts that follow
// the block (driver, device, output port), and DN_DEFAULTPRN for the default.
struct DEVNAMES {
  WORD wDriverOffset;
  WORD wDeviceOffset;
  WORD wOutputOffset;
  WORD wDefault;
};
constexpr WORD DN_DEFAULTPRN = 1;

struct DOCINFO {
  int cbSize;
  LPCSTR lpszDocName;
  LPCSTR lpszOutput;  // a file to write; null asks when the output is a file
};
// Called by the spooler calls and, every few tens of milliseconds, by drawing
// calls on the printer; FALSE aborts the job.
using ABORTPROC = BOOL (*)(HDC hdc, int error);
// A print dialog hook: gets the dialog's messages first (WM_INITDIALOG with
// the PRINTDLG); non-zero means handled.
using PRINTHOOKPROC = LRESULT (*)(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam);

struct PRINTDLG {
  DWORD lStructSize;
  HWND hwndOwner;
  HGLOBAL hDevMode;   // in and out: a DEVMODE block (made when 0)
  HGLOBAL hDevNames;  // in and out: a DEVNAMES block (made when 0)
  HDC hDC;            // out, with PD_RETURNDC or PD_RETURNIC
  DWORD Flags;
  WORD nFromPage, nToPage, nMinPage, nMaxPage;
  WORD nCopies;
  HINSTANCE hInstance;
  LPARAM lCustData;
  PRINTHOOKPROC lpfnPrintHook;
  PRINTHOOKPROC lpfnSetupHook;
  LPCSTR lpPrintTemplateName;
  LPCSTR lpSetupTemplateName;
};

// Printer contexts. `device` names a printer (null or empty: the default);
// `output` "FILE:" prints to a file; `mode` may be null (the printer's
// defaults). 0 when there is no such printer.
HDC CreateDC(LPCSTR driver, LPCSTR device, LPCSTR output, const DEVMODE* mode);
HDC CreateIC(LPCSTR driver, LPCSTR device, LPCSTR output, const DEVMODE* mode);
// DeleteDC (gdi.h) frees a printer context too, aborting an unfinished document.

// Documents: a positive job number, or an SP_ code (SP_USERABORT when the
// file name was not given). The first page begins with the document.
int StartDoc(HDC hdc, const DOCINFO* doc);
int StartPage(HDC hdc);
int EndPage(HDC hdc);  // SP_APPABORT once the abort procedure said stop
int EndDoc(HDC hdc);
// Ends the document and removes what it wrote.
int AbortDoc(HDC hdc);
int SetAbortProc(HDC hdc, ABORTPROC proc);

// The printers: the system's queues, then "PDF file". The default is the
// system's default queue, else "PDF file".
int PrinterCount();
BOOL PrinterName(int index, LPSTR out, int size);
BOOL PrinterDefault(LPSTR out, int size);
// A printer's default settings.
BOOL PrinterDefaultMode(LPCSTR device, DEVMODE* out);

// The print dialog (PD_PRINTSETUP: the print setup dialog) from the caller's
// template (PD_ENABLEPRINTTEMPLATE) or the layer's own. FALSE for Cancel and
// for failures, which CommDlgExtendedError tells apart.
BOOL PrintDlg(PRINTDLG* pd);
