// Printer contexts over the toolkit's printer: creation from a printer name
// and a device mode, the document and page calls, the abort procedure, and
// fonts measured on the printer.
//
// Page 1 begins when the document does (the toolkit's painter opens on the
// first page); each later StartPage asks the printer for a new page. The
// painter stays open until EndDoc or AbortDoc.
#include "platform/ui/printer_dc.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "platform/os/text.h"
#include "platform/ui/control_common.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/print.h"

// Gives a drawing context a QPrinter to paint on and carries it through a print document. MakeDc
// hangs a PrinterJob on the context, StartDoc opens the surface's painter on the printer,
// StartPage and EndPage track the page, and EndDoc or AbortDoc closes the painter. The job's flags
// decide what is accepted: the page and end calls give SP_ERROR unless docOpen is set.
// PrinterDcDelete comes last, since it aborts an open document and deletes the job.
struct PrinterJob {
  std::unique_ptr<QPrinter> printer;
  bool info = false;    // an information context: measures only
  bool pdf = false;     // the built-in PDF printer
  bool toFile = false;  // output "FILE:"
  // Empty when the document goes to a print queue; AbortDoc chooses by this between cancelling the
  // print run and removing the file.
  QString path;         // the file being written, when the output is a file
  bool docOpen = false;
  bool pageOpen = false;
  int pagesBegun = 0;
  ABORTPROC abort = nullptr;
  // Set while the abort procedure runs, so that a page or drawing call made inside it does not
  // enter it again.
  bool inAbort = false;
  // Stays set from the moment the abort procedure returns zero until the next StartDoc.
  bool aborted = false;
  QElapsedTimer sinceAbort;
  // The fonts selected so far, measured on the printer, by the handle of
  // the font they stand for (and that font's object, which a handle reused
  // after a delete would not share).
  struct Twin {
    const GdiFont* source;
    std::unique_ptr<GdiFont> font;
  };
  // Declared after printer, so the twins, whose metrics were built on it, are destroyed before it.
  std::map<HGDIOBJ, Twin> fonts;
};

namespace {

// How often drawing calls give the abort procedure its turn.
constexpr int kAbortIntervalMs = 30;
// Raised only once a painter has opened, so job numbers start at 1 and a failed StartDoc uses none
// up.
int g_jobs = 0;

QString SystemDefaultQueue() {
  QPrinterInfo info = QPrinterInfo::defaultPrinter();
  return info.isNull() ? QString() : info.printerName();
}

// Asked for on each call and not kept, so PrinterName checks its index against a list that may
// differ from the one PrinterCount saw.
QStringList Queues() { return QPrinterInfo::availablePrinterNames(); }

// The paper of a new job when the device mode names none: the locale's.
QPageSize::PageSizeId LocalePaper() {
  // Applied to the PDF printer only; the printer of a queue keeps the paper it was created with.
  return QLocale::system().measurementSystem() == QLocale::ImperialUSSystem ? QPageSize::Letter : QPageSize::A4;
}

// A code not listed here becomes A4; it is not refused.
QPageSize::PageSizeId PaperOf(short code) {
  switch (code) {
    case DMPAPER_LETTER:
      return QPageSize::Letter;
    case DMPAPER_LEGAL:
      return QPageSize::Legal;
    case DMPAPER_EXECUTIVE:
      return QPageSize::Executive;
    case DMPAPER_A3:
      return QPageSize::A3;
    case DMPAPER_A5:
      return QPageSize::A5;
    default:
      return QPageSize::A4;
  }
}

// The inverse of PaperOf for the sizes both list. Other sizes are reported as A4, so a queue set
// to B5 gives DMPAPER_A4.
short PaperCode(QPageSize::PageSizeId id) {
  switch (id) {
    case QPageSize::Letter:
      return DMPAPER_LETTER;
    case QPageSize::Legal:
      return DMPAPER_LEGAL;
    case QPageSize::Executive:
      return DMPAPER_EXECUTIVE;
    case QPageSize::A3:
      return DMPAPER_A3;
    case QPageSize::A5:
      return DMPAPER_A5;
    default:
      return DMPAPER_A4;
  }
}

bool IsPdfName(const char* device) { return TextCompareNoCase(device, kPdfPrinterName) == 0; }

// A printer for `device` set up by `mode`; null when there is no such printer.
std::unique_ptr<QPrinter> MakePrinter(const char* device, const DEVMODE* mode, bool* pdf) {
  // A null and an empty name both stand for the default printer.
  std::string name = device && *device ? device : "";
  if (name.empty()) {
    char def[CCHDEVICENAME * 4];
    PrinterDefault(def, sizeof def);
    name = def;
  }
  std::unique_ptr<QPrinter> p;
  *pdf = IsPdfName(name.c_str());
  if (*pdf) {
    p = std::make_unique<QPrinter>(QPrinter::HighResolution);
    p->setOutputFormat(QPrinter::PdfFormat);
    // One inch of the page is now 600 device pixels, which LOGPIXELSX and LOGPIXELSY report.
    p->setResolution(600);
    p->setPageSize(QPageSize(LocalePaper()));
    p->setFullPage(false);
    // Without margins the page rectangle is the whole paper: Letter, 8.5 by 11 inches, gives 5100
    // by 6600 pixels.
    p->setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
  } else {
    QPrinterInfo info = QPrinterInfo::printerInfo(CtlToQt(name.c_str()));
    // No queue has this name; MakeDc passes the failure on as a 0 handle.
    if (info.isNull()) return nullptr;
    p = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    p->setFullPage(false);
  }
  // Only members whose bit is set in dmFields count; the rest of the record may hold anything.
  if (mode) {
    if (mode->dmFields & DM_PAPERSIZE) p->setPageSize(QPageSize(PaperOf(mode->dmPaperSize)));
    if (mode->dmFields & DM_ORIENTATION)
      p->setPageOrientation(mode->dmOrientation == DMORIENT_LANDSCAPE ? QPageLayout::Landscape : QPageLayout::Portrait);
    // A count of zero or less is passed over and the printer keeps its own.
    if ((mode->dmFields & DM_COPIES) && mode->dmCopies > 0) p->setCopyCount(mode->dmCopies);
    if (mode->dmFields & DM_COLLATE) p->setCollateCopies(mode->dmCollate != 0);
  }
  return p;
}

HDC MakeDc(LPCSTR device, LPCSTR output, const DEVMODE* mode, bool info) {
  UiStart();
  auto job = std::make_unique<PrinterJob>();
  job->printer = MakePrinter(device, mode, &job->pdf);
  if (!job->printer) return 0;
  job->info = info;
  job->toFile = output && TextCompareNoCase(output, kPrintFilePort) == 0;
  auto* d = new GdiDc();
  // The single pixel only gives the context a surface; output goes to the printer once StartDoc
  // opens the painter on it.
  d->surface = SurfaceCreate(1, 1, false, 0xFFFFFFFFu);
  d->surface->device = job->printer.get();
  QRect page = job->printer->pageRect(QPrinter::DevicePixel).toRect();
  d->bounds = QRect(0, 0, page.width(), page.height());
  d->st.pen = GetStockObject(BLACK_PEN);
  d->st.brush = GetStockObject(WHITE_BRUSH);
  d->st.font = GetStockObject(SYSTEM_FONT);
  // Counts this context as a user of each stock object; PrinterDcDelete takes the counts back.
  for (HGDIOBJ h : {d->st.pen, d->st.brush, d->st.font})
    if (GdiObj* o = GdiGet(h)) ++o->selected;
  // From here the context owns the job through a plain pointer, which PrinterDcDelete deletes.
  d->printer = job.release();
  return GdiAdd(d);
}

// Null both for an unknown handle and for a context without a printer. In the second case out
// still receives the context, so callers test the job and not the context.
PrinterJob* JobOf(HDC hdc, GdiDc** out = nullptr) {
  GdiDc* d = GdiGetDc(hdc);
  if (out) *out = d;
  return d ? d->printer : nullptr;
}

void CallAbort(HDC hdc, PrinterJob* job) {
  if (!job->abort || job->inAbort || job->aborted) return;
  job->inAbort = true;
  BOOL go = job->abort(hdc, 0);
  job->inAbort = false;
  if (!go) job->aborted = true;
  // Restarted after the procedure returns, so the time spent inside it does not count towards the
  // next interval.
  job->sinceAbort.restart();
}

// Asks for the name of the file a document writes; false when cancelled.
bool AskFileName(QString* out) {
  char name[1024] = "";
  OPENFILENAME ofn{};
  ofn.lStructSize = sizeof ofn;
  // Pairs of label and pattern, each ended by a null character; the literal's own terminator adds
  // the empty string that closes the list.
  ofn.lpstrFilter = "PDF files (*.pdf)\0*.pdf\0All (*.*)\0*.*\0";
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = name;
  ofn.nMaxFile = sizeof name;
  ofn.lpstrTitle = "Print to File";
  ofn.lpstrDefExt = "pdf";
  ofn.Flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST;
  // An empty name counts as cancelled, and StartDoc answers SP_USERABORT to both.
  if (!GetSaveFileName(&ofn) || !name[0]) return false;
  *out = CtlToQt(name);
  return true;
}

// Ends the painter if it is active and clears the surface's marks of applied state, because a
// painter begun later starts with its default pen and font. It may be called after the painter has
// ended, as EndDoc does.
void EndPainter(GdiDc* d) {
  Surface* s = d->surface.get();
  if (s->painter.isActive()) s->painter.end();
  s->deviceOpen = false;
  s->stateOwner = nullptr;
  s->fontVersion = 0;
  s->penSet = false;
}

}  // namespace

// The first argument is ignored; the device name alone picks the printer.
HDC CreateDC(LPCSTR, LPCSTR device, LPCSTR output, const DEVMODE* mode) { return MakeDc(device, output, mode, false); }
HDC CreateIC(LPCSTR, LPCSTR device, LPCSTR output, const DEVMODE* mode) { return MakeDc(device, output, mode, true); }

int StartDoc(HDC hdc, const DOCINFO* doc) {
  GdiDc* d = nullptr;
  PrinterJob* job = JobOf(hdc, &d);
  if (!job || job->info || job->docOpen) return SP_ERROR;
  QString path;
  // A file named by the caller wins and no question is asked. Otherwise the PDF printer, or a
  // context created for the file port, asks for a name.
  if (doc && doc->lpszOutput && doc->lpszOutput[0] && TextCompareNoCase(doc->lpszOutput, kPrintFilePort) != 0)
    path = CtlToQt(doc->lpszOutput);
  else if ((job->pdf || job->toFile) && !AskFileName(&path))
    return SP_USERABORT;
  // With a path, even the printer of a queue writes a PDF file.
  if (!path.isEmpty()) {
    job->printer->setOutputFormat(QPrinter::PdfFormat);
    job->printer->setOutputFileName(path);
  }
  job->path = path;
  job->printer->setDocName(doc && doc->lpszDocName ? CtlToQt(doc->lpszDocName) : QString());
  job->printer->setCreator(QStringLiteral("Tarvik"));
  Surface* s = d->surface.get();
  SurfaceFlush(s);
  s->deviceOpen = true;
  // When this fails docOpen is still false, so StartDoc can be tried again on the same context.
  if (!s->painter.begin(job->printer.get())) {
    s->deviceOpen = false;
    return SP_ERROR;
  }
  s->stateOwner = nullptr;
  s->fontVersion = 0;
  s->penSet = false;
  job->docOpen = true;
  job->pageOpen = false;
  job->pagesBegun = 0;
  job->aborted = false;
  // Drawing calls now leave the abort procedure alone for 30 ms; StartPage and EndPage call it
  // whatever the clock says.
  job->sinceAbort.start();
  return ++g_jobs;
}

int StartPage(HDC hdc) {
  PrinterJob* job = JobOf(hdc);
  if (!job || !job->docOpen) return SP_ERROR;
  // Asked before newPage, so a refusal leaves no further page begun.
  CallAbort(hdc, job);
  if (job->aborted) return SP_APPABORT;
  if (job->pageOpen) return 1;
  // For a document of three pages newPage runs twice, with pagesBegun at 1 and at 2.
  if (job->pagesBegun > 0 && !job->printer->newPage()) return SP_ERROR;
  ++job->pagesBegun;
  job->pageOpen = true;
  return 1;
}

// Only marks the page as closed. The printer moves on at the next StartPage, so no blank page
// follows the last one.
int EndPage(HDC hdc) {
  PrinterJob* job = JobOf(hdc);
  if (!job || !job->docOpen) return SP_ERROR;
  job->pageOpen = false;
  CallAbort(hdc, job);
  return job->aborted ? SP_APPABORT : 1;
}

int EndDoc(HDC hdc) {
  GdiDc* d = nullptr;
  PrinterJob* job = JobOf(hdc, &d);
  if (!job || !job->docOpen) return SP_ERROR;
  // The result must be taken here, since EndPainter does not report one.
  bool ok = d->surface->painter.isActive() && d->surface->painter.end();
  EndPainter(d);
  job->docOpen = false;
  job->pageOpen = false;
  return ok ? 1 : SP_ERROR;
}

int AbortDoc(HDC hdc) {
  GdiDc* d = nullptr;
  PrinterJob* job = JobOf(hdc, &d);
  if (!job || !job->docOpen) return SP_ERROR;
  // Comes while the painter is still active, because ending the painter would complete the print
  // run.
  if (job->path.isEmpty()) job->printer->abort();
  EndPainter(d);
  job->docOpen = false;
  job->pageOpen = false;
  // Removed after the painter has closed, since ending it finishes writing the file.
  if (!job->path.isEmpty()) QFile::remove(job->path);
  return 1;
}

// A null procedure turns the calls off. It may be set before or during a document.
int SetAbortProc(HDC hdc, ABORTPROC proc) {
  PrinterJob* job = JobOf(hdc);
  if (!job) return SP_ERROR;
  job->abort = proc;
  job->sinceAbort.start();
  return 1;
}

// Takes printer contexts only, as it reads d->printer unchecked. A drawing call 20 ms after the
// last turn returns at once; one at 30 ms runs the procedure.
void PrinterPoll(GdiDc* d) {
  PrinterJob* job = d->printer;
  if (!job->abort || !job->docOpen || job->inAbort) return;
  if (job->sinceAbort.isValid() && job->sinceAbort.elapsed() < kAbortIntervalMs) return;
  CallAbort(d->handle, job);
}

BOOL PrinterDcDelete(HDC hdc) {
  GdiDc* d = nullptr;
  PrinterJob* job = JobOf(hdc, &d);
  if (!job) return FALSE;
  if (job->docOpen) AbortDoc(hdc);
  EndPainter(d);
  auto unselect = [](HGDIOBJ h) {
    if (GdiObj* o = GdiGet(h); o && o->selected > 0) --o->selected;
  };
  for (HGDIOBJ h : {d->st.pen, d->st.brush, d->st.font, d->st.bitmap}) unselect(h);
  // Saved states hold counts of their own on the objects selected in them.
  for (const DcState& s : d->saved)
    for (HGDIOBJ h : {s.pen, s.brush, s.font, s.bitmap}) unselect(h);
  // The printer dies with the job, so the surface must let go of it first.
  d->surface->device = nullptr;
  delete job;
  d->printer = nullptr;
  GdiFree(hdc);
  return TRUE;
}

GdiFont* DcFont(GdiDc* d) {
  GdiFont* base = FontResolve(d->st.font);
  PrinterJob* job = d->printer;
  if (!job) return base;
  // A new handle gets an empty entry here, which the test below then fills.
  PrinterJob::Twin& twin = job->fonts[base->handle];
  if (!twin.font || twin.source != base) {
    auto f = std::make_unique<GdiFont>();
    f->lf = base->lf;
    f->font = QFont(base->font, job->printer.get());
    f->metrics.emplace(f->font, job->printer.get());
    FontTextMetricFill(f->lf, f->font, *f->metrics, base->font.pixelSize(), &f->tm);
    twin.source = base;
    twin.font = std::move(f);
  }
  return twin.font.get();
}

int PrinterDeviceCaps(GdiDc* d, int index) {
  QPrinter* p = d->printer->printer.get();
  switch (index) {
    case TECHNOLOGY:
      return DT_RASPRINTER;
    case HORZRES:
      return d->bounds.width();
    case VERTRES:
      return d->bounds.height();
    case HORZSIZE:
      // The cast drops the fraction: a printable width of 215.9 mm is reported as 215.
      return static_cast<int>(p->pageRect(QPrinter::Millimeter).width());
    case VERTSIZE:
      return static_cast<int>(p->pageRect(QPrinter::Millimeter).height());
    case LOGPIXELSX:
    case LOGPIXELSY:
      return p->resolution();
    case BITSPIXEL:
      return 24;
    case PLANES:
      return 1;
    case NUMCOLORS:
    case NUMBRUSHES:
    case NUMPENS:
      return -1;
    case ASPECTX:
    case ASPECTY:
      return p->resolution();
    case ASPECTXY:
      // The diagonal of a square of that many dots: 600 gives 848.
      return static_cast<int>(p->resolution() * 1.41421356);
    case RASTERCAPS:
      // Copies of bitmaps only: no raster operations on the page.
      return RC_BITBLT | RC_STRETCHBLT;
    case LINECAPS:
      return LC_POLYLINE | LC_WIDE | LC_STYLED | LC_INTERIORS;
    case COLORRES:
      return 24;
    case DRIVERVERSION:
      return 0x300;
    default:
      return 0;
  }
}

// ---------------------------------------------------------------------------
// Printers

int PrinterCount() {
  UiStart();
  // The PDF printer is counted after the queues, so the result is at least 1.
  return static_cast<int>(Queues().size()) + 1;
}

BOOL PrinterName(int index, LPSTR out, int size) {
  UiStart();
  if (!out || size <= 0) return FALSE;
  QStringList queues = Queues();
  // An index equal to the number of queues is valid: with two queues, 0 and 1 name them, 2 is the
  // PDF printer and 3 fails.
  if (index < 0 || index > queues.size()) return FALSE;
  std::string name = index < queues.size() ? CtlFromQt(queues[index]) : std::string(kPdfPrinterName);
  TextCopy(out, static_cast<size_t>(size), name.c_str());
  return TRUE;
}

BOOL PrinterDefault(LPSTR out, int size) {
  UiStart();
  if (!out || size <= 0) return FALSE;
  QString queue = SystemDefaultQueue();
  std::string name = queue.isEmpty() ? std::string(kPdfPrinterName) : CtlFromQt(queue);
  TextCopy(out, static_cast<size_t>(size), name.c_str());
  return TRUE;
}

// Creates a printer just to read its paper and orientation; copies and collation are fixed values,
// not read from it.
BOOL PrinterDefaultMode(LPCSTR device, DEVMODE* out) {
  if (!out) return FALSE;
  bool pdf = false;
  std::unique_ptr<QPrinter> p = MakePrinter(device, nullptr, &pdf);
  if (!p) return FALSE;
  *out = DEVMODE{};
  std::string name = device && *device ? device : "";
  if (name.empty()) {
    char def[CCHDEVICENAME * 4];
    PrinterDefault(def, sizeof def);
    name = def;
  }
  TextCopy(out->dmDeviceName, sizeof out->dmDeviceName, name.c_str());
  out->dmSize = sizeof(DEVMODE);
  out->dmSpecVersion = 0x300;
  out->dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_COPIES | DM_PRINTQUALITY | DM_COLLATE;
  out->dmOrientation = p->pageLayout().orientation() == QPageLayout::Landscape ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
  out->dmPaperSize = PaperCode(p->pageLayout().pageSize().id());
  out->dmCopies = 1;
  out->dmPrintQuality = DMRES_HIGH;
  out->dmCollate = 0;
  return TRUE;
}
