// Printer contexts and the print setup dialog of the window layer, on the
// built-in PDF printer: device capabilities, what a page refuses, documents
// begun, ended and aborted, device modes, and the setup dialog's choice.
#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>

#include "platform/ui/combobox.h"
#include "platform/ui/dialog.h"
#include "platform/ui/gdi.h"
#include "platform/ui/global_memory.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/print.h"
#include "platform/ui/window.h"
#include "support/temp_dir.h"

namespace {

// The tests open contexts on the PDF printer and judge them by return codes, reported capabilities
// and the file left on disk. A completed document runs from CreateDC through StartDoc, StartPage,
// drawing, EndPage and EndDoc to DeleteDC, and other tests break that order on purpose. FileSize
// supplies the disk evidence: a byte count, or -1 when stat fails, so a missing file differs from
// an empty one. The setup dialog test writes no document; it carries the mode and names handles
// from one PrintDlg call into the next.
long FileSize(const std::string& path) {
  struct stat st{};
  return stat(path.c_str(), &st) == 0 ? static_cast<long>(st.st_size) : -1;
}

// GoogleTest builds a new fixture for each test, so the UI layer is started before every body.
class PrinterDcTest : public testing::Test {
 protected:
  void SetUp() override { UiStart(); }
  TempDir dir_;
};

TEST_F(PrinterDcTest, PdfPrinterAt600DotsWithRasterOperationsRefused) {
  HDC dc = CreateDC(nullptr, kPdfPrinterName, nullptr, nullptr);
  ASSERT_NE(dc, 0);
  EXPECT_EQ(GetDeviceCaps(dc, TECHNOLOGY), DT_RASPRINTER);
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 600);
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 600);
  EXPECT_NE(GetDeviceCaps(dc, LINECAPS), LC_NONE);
  int w = GetDeviceCaps(dc, HORZRES), h = GetDeviceCaps(dc, VERTRES);
  EXPECT_GT(h, w) << "portrait";
  EXPECT_GT(w, 4000);
  std::string pdf = dir_.File("page.pdf");
  DOCINFO doc{sizeof(DOCINFO), "Test", pdf.c_str()};
  ASSERT_GT(StartDoc(dc, &doc), 0);
  // The refused second call must leave the first document open, since the StartPage below still
  // has to return 1.
  EXPECT_EQ(StartDoc(dc, &doc), SP_ERROR) << "one document at a time";
  ASSERT_EQ(StartPage(dc), 1);
  EXPECT_EQ(GetPixel(dc, 10, 10), CLR_INVALID);
  RECT r{0, 0, 100, 100};
  EXPECT_FALSE(InvertRect(dc, &r));
  EXPECT_FALSE(PatBlt(dc, 0, 0, 10, 10, DSTINVERT));
  // The source here is the printer context itself. The same SRCCOPY from a memory context succeeds
  // below.
  EXPECT_FALSE(BitBlt(dc, 0, 0, 10, 10, dc, 0, 0, SRCCOPY)) << "a page gives no pixels";
  HDC mem = CreateCompatibleDC(0);
  HBITMAP bm = CreateBitmap(8, 8, 1, 32, nullptr);
  HGDIOBJ oldBm = SelectObject(mem, bm);
  EXPECT_TRUE(BitBlt(dc, 100, 100, 8, 8, mem, 0, 0, SRCCOPY)) << "copies of bitmaps are fine";
  // SRCINVERT combines source and destination, so it would need the page's pixels back.
  EXPECT_FALSE(BitBlt(dc, 100, 100, 8, 8, mem, 0, 0, SRCINVERT));
  // The bitmap has to leave the context before it is deleted.
  SelectObject(mem, oldBm);
  DeleteObject(bm);
  DeleteDC(mem);
  // A negative height asks for a character height in device units: 83 * 72 / 600 is about 10
  // points.
  HFONT font = CreateFont(-83, 0, 0, 0, 700, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
  HGDIOBJ old = SelectObject(dc, font);
  TEXTMETRIC tm{};
  ASSERT_TRUE(GetTextMetrics(dc, &tm));
  EXPECT_GE(tm.tmHeight, 83) << "measured at the printer's size";
  EXPECT_TRUE(TextOut(dc, 300, 300, "Estimate", 8));
  EXPECT_TRUE(MoveToEx(dc, 300, 500, nullptr));
  EXPECT_TRUE(LineTo(dc, 3000, 500));
  EXPECT_EQ(EndPage(dc), 1);
  // This second page gets no EndPage, and EndDoc must still succeed.
  EXPECT_EQ(StartPage(dc), 1);
  EXPECT_EQ(EndDoc(dc), 1);
  SelectObject(dc, old);
  DeleteObject(font);
  EXPECT_TRUE(DeleteDC(dc));
  EXPECT_GT(FileSize(pdf), 500);
}

TEST_F(PrinterDcTest, AbortDocAndDeleteLeaveNoFile) {
  // The first pass aborts explicitly; the second deletes the context while its document is still
  // open.
  for (bool viaDelete : {false, true}) {
    HDC dc = CreateDC(nullptr, kPdfPrinterName, nullptr, nullptr);
    std::string pdf = dir_.File(viaDelete ? "deleted.pdf" : "aborted.pdf");
    DOCINFO doc{sizeof(DOCINFO), "Test", pdf.c_str()};
    ASSERT_GT(StartDoc(dc, &doc), 0);
    TextOut(dc, 300, 300, "x", 1);
    if (!viaDelete) EXPECT_EQ(AbortDoc(dc), 1);
    EXPECT_TRUE(DeleteDC(dc));
    EXPECT_EQ(FileSize(pdf), -1) << viaDelete;
  }
}

TEST_F(PrinterDcTest, FailuresAreReported) {
  EXPECT_EQ(CreateDC(nullptr, "No Such Printer", nullptr, nullptr), 0);
  HDC ic = CreateIC(nullptr, kPdfPrinterName, nullptr, nullptr);
  ASSERT_NE(ic, 0);
  std::string icPdf = dir_.File("ic.pdf");
  DOCINFO doc{sizeof(DOCINFO), "Test", icPdf.c_str()};
  EXPECT_EQ(StartDoc(ic, &doc), SP_ERROR) << "an information context only measures";
  DeleteDC(ic);
  HDC dc = CreateDC(nullptr, kPdfPrinterName, nullptr, nullptr);
  // The subdirectory is not created, so the output file cannot be opened there.
  std::string bad = dir_.File("missing-dir/x.pdf");
  DOCINFO badDoc{sizeof(DOCINFO), "Test", bad.c_str()};
  EXPECT_EQ(StartDoc(dc, &badDoc), SP_ERROR);
  // The failed StartDoc left no document, so no page can begin.
  EXPECT_EQ(StartPage(dc), SP_ERROR);
  DeleteDC(dc);
}

TEST_F(PrinterDcTest, AbortProcedureStopsTheJob) {
  HDC dc = CreateDC(nullptr, kPdfPrinterName, nullptr, nullptr);
  // Static because a lambda passed as a plain function pointer cannot capture locals; the reset
  // below covers repeated runs in one process.
  static int calls = 0;
  calls = 0;
  // The first call tests 1 < 2 and lets the job continue; the second tests 2 < 2 and stops it.
  SetAbortProc(dc, [](HDC, int) -> BOOL { return ++calls < 2; });
  std::string abortPdf = dir_.File("abort.pdf");
  DOCINFO doc{sizeof(DOCINFO), "Test", abortPdf.c_str()};
  ASSERT_GT(StartDoc(dc, &doc), 0);
  EXPECT_EQ(StartPage(dc), 1);
  EXPECT_EQ(EndPage(dc), SP_APPABORT);
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(EndDoc(dc), 1) << "the pages begun are kept";
  DeleteDC(dc);
  EXPECT_GT(FileSize(dir_.File("abort.pdf")), 0);
}

TEST_F(PrinterDcTest, LandscapeModeSwapsThePage) {
  DEVMODE mode{};
  // Starting from the printer's defaults leaves only orientation and paper size changed.
  ASSERT_TRUE(PrinterDefaultMode(kPdfPrinterName, &mode));
  EXPECT_STREQ(mode.dmDeviceName, kPdfPrinterName);
  mode.dmOrientation = DMORIENT_LANDSCAPE;
  mode.dmPaperSize = DMPAPER_LETTER;
  HDC dc = CreateDC(nullptr, kPdfPrinterName, nullptr, &mode);
  ASSERT_NE(dc, 0);
  EXPECT_GT(GetDeviceCaps(dc, HORZRES), GetDeviceCaps(dc, VERTRES));
  EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 6600) << "11 inches at 600 dpi";
  DeleteDC(dc);
}

// The setup dialog: a timer on the owner picks landscape and A5 and presses OK.
TEST_F(PrinterDcTest, SetupDialogKeepsTheChoiceInTheDeviceMode) {
  HWND owner = CreateWindow("STATIC", "owner", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, 0, 0, 0, nullptr);
  // Set before PrintDlg, which does not return until the dialog closes; the dialog's own message
  // loop delivers the ticks.
  SetTimer(owner, 1, 10, [](HWND hwnd, UINT, UINT id, DWORD) {
    HWND dlg = FindWindow(nullptr, "Print Setup");
    // A tick before the dialog exists leaves the timer running for another try.
    if (!dlg) return;
    KillTimer(hwnd, id);
    // In the setup dialog this radio pair stands for orientation: the selection id yields
    // landscape, as checked below.
    CheckRadioButton(dlg, kPrintAllId, kPrintSelectionId, kPrintSelectionId);
    HWND paper = GetDlgItem(dlg, kPrintPaperId);
    LRESULT a5 = SendMessage(paper, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("A5"));
    SendMessage(paper, CB_SETCURSEL, static_cast<WPARAM>(a5), 0);
    // Posted rather than sent, so the callback returns before the dialog handles OK.
    PostMessage(dlg, WM_COMMAND, IDOK, 0);
  });
  PRINTDLG pd{};
  pd.lStructSize = sizeof pd;
  pd.hwndOwner = owner;
  pd.Flags = PD_PRINTSETUP;
  ASSERT_TRUE(PrintDlg(&pd));
  ASSERT_NE(pd.hDevMode, 0);
  ASSERT_NE(pd.hDevNames, 0);
  auto* mode = static_cast<DEVMODE*>(GlobalLock(pd.hDevMode));
  EXPECT_EQ(mode->dmOrientation, DMORIENT_LANDSCAPE);
  EXPECT_EQ(mode->dmPaperSize, DMPAPER_A5);
  GlobalUnlock(pd.hDevMode);
  auto* names = static_cast<const char*>(GlobalLock(pd.hDevNames));
  DEVNAMES dn;
  // The name's offset counts from the start of the locked block, so the string is read before the
  // unlock.
  memcpy(&dn, names, sizeof dn);
  EXPECT_STREQ(names + dn.wDeviceOffset, kPdfPrinterName);
  GlobalUnlock(pd.hDevNames);
  // The next print dialog starts from it and hands out a context of it.
  pd.Flags = PD_RETURNDEFAULT | PD_RETURNDC;
  // The timer is gone and nothing could press OK, but PD_RETURNDEFAULT shows no dialog.
  ASSERT_TRUE(PrintDlg(&pd));
  ASSERT_NE(pd.hDC, 0);
  EXPECT_GT(GetDeviceCaps(pd.hDC, HORZRES), GetDeviceCaps(pd.hDC, VERTRES));
  // The caller owns the returned context and both global handles.
  DeleteDC(pd.hDC);
  GlobalFree(pd.hDevMode);
  GlobalFree(pd.hDevNames);
  DestroyWindow(owner);
}

}  // namespace
