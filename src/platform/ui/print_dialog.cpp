// The print and print setup dialogs: templates from the resources (the
// caller's, or the layer's "PRINTDLG" and "PRINTSETUP"), the standard
// controls handled here, everything else left to the caller's hook, which
// sees every message first. The chosen printer and its settings come back
// in the device-mode and device-names blocks, which the caller keeps.
#include <cstring>
#include <string>

#include "platform/os/text.h"
#include "platform/ui/combobox.h"
#include "platform/ui/dialog.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/global_memory.h"
#include "platform/ui/message_box.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/print.h"

namespace {

// Lives on PrintDlg's stack for the whole modal call; both dialog procedures reach it through
// DWL_USER. Choices collect in `mode` here and reach the caller's blocks only after the outer
// dialog ends with IDOK, so a cancelled dialog leaves those blocks as they were.
struct PrintDlgState {
  PRINTDLG* pd;
  DEVMODE mode;  // the printer chosen so far and its settings
  // Selects which hook CallHook uses. RunSetup switches it on around its dialog.
  bool setup;    // the print setup dialog
};

// clang-format off
struct Quality { const char* text; short value; };
// PrintInit adds the rows in this order and PrintRead uses the selected index directly as a row
// number, so the list control must keep the order in which rows were added.
constexpr Quality kQualities[] = {{"High", DMRES_HIGH}, {"Medium", DMRES_MEDIUM}, {"Low", DMRES_LOW},
                                  {"Draft", DMRES_DRAFT}};
struct Paper { const char* text; short code; };
// As with kQualities, SetupRead turns the list index straight back into a row, so the order here
// and in the list must agree.
constexpr Paper kPapers[] = {{"Letter", DMPAPER_LETTER}, {"Legal", DMPAPER_LEGAL}, {"Executive", DMPAPER_EXECUTIVE},
                             {"A3", DMPAPER_A3}, {"A4", DMPAPER_A4}, {"A5", DMPAPER_A5}};
// clang-format on

// The device mode of the blocks the caller passed, else the default printer's.
bool ModeFromBlocks(const PRINTDLG* pd, DEVMODE* out) {
  // The size test comes before the copy because the handle is the caller's: a block shorter than a
  // DEVMODE is ignored and the default printer is used.
  if (pd->hDevMode && GlobalSize(pd->hDevMode) >= sizeof(DEVMODE)) {
    if (const void* p = GlobalLock(pd->hDevMode)) {
      memcpy(out, p, sizeof(DEVMODE));
      GlobalUnlock(pd->hDevMode);
      // The name came from outside and may fill all 32 bytes; ending it here keeps the string
      // calls below inside the array.
      out->dmDeviceName[CCHDEVICENAME - 1] = '\0';
      // A printer that has gone since falls back to the default one.
      DEVMODE check{};
      // Only the success of the lookup matters. `check` is dropped, so `out` keeps the caller's
      // own paper, orientation and copies, not the printer's defaults.
      if (PrinterDefaultMode(out->dmDeviceName, &check)) return true;
    }
  }
  return PrinterDefaultMode(nullptr, out) != FALSE;
}

// Writes the device-mode and device-names blocks for `mode` (output port
// "FILE:" when printing to a file). False when out of memory.
bool BlocksStore(PRINTDLG* pd, const DEVMODE& mode, bool toFile) {
  // GHND gives zeroed, movable memory. A block the caller passed is reused in place, and one too
  // small for a DEVMODE is refused, not grown, unlike the names block below.
  if (!pd->hDevMode) pd->hDevMode = GlobalAlloc(GHND, sizeof(DEVMODE));
  if (!pd->hDevMode || GlobalSize(pd->hDevMode) < sizeof(DEVMODE)) return false;
  if (void* p = GlobalLock(pd->hDevMode)) {
    memcpy(p, &mode, sizeof mode);
    GlobalUnlock(pd->hDevMode);
  }
  const char* driver = TextCompareNoCase(mode.dmDeviceName, kPdfPrinterName) == 0 ? "PDF" : "CUPS";
  const char* port = toFile ? kPrintFilePort : "";
  size_t nd = strlen(driver) + 1, nv = strlen(mode.dmDeviceName) + 1, np = strlen(port) + 1;
  // Each length includes its NUL. For "PDF file" printed to a file: 8 for the struct, 4 for "PDF",
  // 9 for the device and 6 for "FILE:", 27 bytes in all, with offsets 8, 12 and 21.
  size_t size = sizeof(DEVNAMES) + nd + nv + np;
  if (!pd->hDevNames)
    pd->hDevNames = GlobalAlloc(GHND, size);
  else if (GlobalSize(pd->hDevNames) < size)
    pd->hDevNames = GlobalReAlloc(pd->hDevNames, size, GMEM_MOVEABLE);
  if (!pd->hDevNames) return false;
  // Locked only after any reallocation, since growing a movable block may move it and may change
  // its handle.
  auto* p = static_cast<char*>(GlobalLock(pd->hDevNames));
  if (!p) return false;
  char def[CCHDEVICENAME * 4];
  PrinterDefault(def, sizeof def);
  DEVNAMES dn{};
  dn.wDriverOffset = sizeof(DEVNAMES);
  dn.wDeviceOffset = static_cast<WORD>(dn.wDriverOffset + nd);
  dn.wOutputOffset = static_cast<WORD>(dn.wDeviceOffset + nv);
  dn.wDefault = strcmp(def, mode.dmDeviceName) == 0 ? DN_DEFAULTPRN : 0;
  memcpy(p, &dn, sizeof dn);
  memcpy(p + dn.wDriverOffset, driver, nd);
  memcpy(p + dn.wDeviceOffset, mode.dmDeviceName, nv);
  memcpy(p + dn.wOutputOffset, port, np);
  GlobalUnlock(pd->hDevNames);
  return true;
}

// Fills hDC as the flags ask. With neither flag set it succeeds and leaves hDC at 0; with both
// set, PD_RETURNDC wins. The caller owns the context that comes back.
bool MakeContext(PRINTDLG* pd, const DEVMODE& mode, bool toFile) {
  pd->hDC = 0;
  if (!(pd->Flags & (PD_RETURNDC | PD_RETURNIC))) return true;
  const char* port = toFile ? kPrintFilePort : nullptr;
  pd->hDC = (pd->Flags & PD_RETURNDC) ? CreateDC(nullptr, mode.dmDeviceName, port, &mode)
                                      : CreateIC(nullptr, mode.dmDeviceName, port, &mode);
  if (!pd->hDC) CommDlgErrorSet(PDERR_CREATEICFAILURE);
  return pd->hDC != 0;
}

// Null until WM_INITDIALOG has stored the pointer; both procedures test for that, because a dialog
// can get messages earlier.
PrintDlgState* StateOf(HWND dlg) { return reinterpret_cast<PrintDlgState*>(GetWindowLongPtr(dlg, DWL_USER)); }

void ShowPrinter(HWND dlg, const DEVMODE& mode) { SetDlgItemText(dlg, kPrintPrinterTextId, mode.dmDeviceName); }

// A hook runs only when both its flag and its pointer are set. Zero means "not handled", and so
// does having no hook, so the callers then go on with their own handling.
LRESULT CallHook(HWND dlg, PrintDlgState* st, UINT msg, WPARAM w, LPARAM l) {
  PRINTDLG* pd = st->pd;
  if (st->setup) {
    if ((pd->Flags & PD_ENABLESETUPHOOK) && pd->lpfnSetupHook) return pd->lpfnSetupHook(dlg, msg, w, l);
  } else if ((pd->Flags & PD_ENABLEPRINTHOOK) && pd->lpfnPrintHook) {
    return pd->lpfnPrintHook(dlg, msg, w, l);
  }
  return 0;
}

// ---- The print setup dialog ---------------------------------------------------------------------------------------

void SetupInit(HWND dlg, PrintDlgState* st) {
  HWND list = GetDlgItem(dlg, kPrintPrinterListId);
  int count = PrinterCount();
  for (int i = 0; i < count; ++i) {
    char name[256];
    if (!PrinterName(i, name, sizeof name)) continue;
    // Selects by the position the list returns, not by `i`, because a printer whose name could not
    // be read is skipped and the two can then differ.
    LRESULT at = SendMessage(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
    if (strcmp(name, st->mode.dmDeviceName) == 0) SendMessage(list, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
  }
  HWND paper = GetDlgItem(dlg, kPrintPaperId);
  for (const Paper& p : kPapers) {
    LRESULT at = SendMessage(paper, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(p.text));
    // A paper size outside the table selects nothing. SetupRead then gets a negative index and
    // leaves dmPaperSize alone.
    if (p.code == st->mode.dmPaperSize) SendMessage(paper, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
  }
  // The setup template reuses the print dialog's range button ids: kPrintAllId is portrait and
  // kPrintSelectionId landscape.
  CheckRadioButton(dlg, kPrintAllId, kPrintSelectionId,
                   st->mode.dmOrientation == DMORIENT_LANDSCAPE ? kPrintSelectionId : kPrintAllId);
}

// Called only for OK. The printer is handled first because a new one replaces the whole mode;
// paper and orientation from the dialog are then written over its defaults. In the other order
// they would be lost.
void SetupRead(HWND dlg, PrintDlgState* st) {
  HWND list = GetDlgItem(dlg, kPrintPrinterListId);
  LRESULT sel = SendMessage(list, CB_GETCURSEL, 0, 0);
  char name[256] = "";
  if (sel >= 0) SendMessage(list, CB_GETLBTEXT, static_cast<WPARAM>(sel), reinterpret_cast<LPARAM>(name));
  if (name[0] && strcmp(name, st->mode.dmDeviceName) != 0) {
    DEVMODE next{};
    if (PrinterDefaultMode(name, &next)) {
      // This dialog has no controls of its own for copies and collation, so they carry over from
      // the previous printer. Print quality becomes the new printer's default.
      next.dmCopies = st->mode.dmCopies;
      next.dmCollate = st->mode.dmCollate;
      st->mode = next;
    }
  }
  LRESULT paper = SendDlgItemMessage(dlg, kPrintPaperId, CB_GETCURSEL, 0, 0);
  if (paper >= 0 && paper < static_cast<LRESULT>(std::size(kPapers))) st->mode.dmPaperSize = kPapers[paper].code;
  st->mode.dmOrientation = IsDlgButtonChecked(dlg, kPrintSelectionId) ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
}

LRESULT SetupProc(HWND dlg, UINT msg, WPARAM w, LPARAM l) {
  if (msg == WM_INITDIALOG) {
    auto* st = reinterpret_cast<PrintDlgState*>(l);
    // Stored before the controls are filled, so that notifications sent meanwhile already find the
    // state.
    SetWindowLongPtr(dlg, DWL_USER, l);
    SetupInit(dlg, st);
    if (!(st->pd->Flags & PD_SHOWHELP))
      if (HWND help = GetDlgItem(dlg, kPrintHelpId)) ShowWindow(help, SW_HIDE);
    // The hook runs after SetupInit, so it can change the filled controls. It gets the PRINTDLG as
    // lParam, not the internal state.
    LRESULT r = CallHook(dlg, st, msg, w, reinterpret_cast<LPARAM>(st->pd));
    return r ? r : TRUE;
  }
  PrintDlgState* st = StateOf(dlg);
  if (!st) return FALSE;
  if (CallHook(dlg, st, msg, w, l)) return TRUE;
  if (msg == WM_COMMAND) {
    switch (LOWORD(w)) {
      case IDOK:
        SetupRead(dlg, st);
        EndDialog(dlg, IDOK);
        return TRUE;
      case IDCANCEL:
        EndDialog(dlg, IDCANCEL);
        return TRUE;
    }
  }
  return FALSE;
}

// Returns the DialogBoxParam result: IDOK, IDCANCEL, -1 when the dialog could not be made, or
// whatever a hook ended it with.
LRESULT RunSetup(HWND owner, PrintDlgState* st) {
  const PRINTDLG* pd = st->pd;
  LPCSTR name =
      (pd->Flags & PD_ENABLESETUPTEMPLATE) && pd->lpSetupTemplateName ? pd->lpSetupTemplateName : "PRINTSETUP";
  // The setup dialog can open from inside the print dialog. Restoring the old value makes CallHook
  // use the print hook again afterwards.
  bool wasSetup = st->setup;
  st->setup = true;
  LRESULT r = DialogBoxParam(pd->hInstance, name, owner, &SetupProc, reinterpret_cast<LPARAM>(st));
  st->setup = wasSetup;
  return r;
}

// ---- The print dialog ---------------------------------------------------------------------------------------------

void PrintInit(HWND dlg, PrintDlgState* st) {
  PRINTDLG* pd = st->pd;
  ShowPrinter(dlg, st->mode);
  HWND quality = GetDlgItem(dlg, kPrintQualityId);
  for (const Quality& q : kQualities) {
    LRESULT at = SendMessage(quality, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(q.text));
    if (q.value == st->mode.dmPrintQuality) SendMessage(quality, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
  }
  // dmPrintQuality may hold dots per inch. A value of 600 matches no row, so "High" is selected,
  // and OK then stores DMRES_HIGH in place of 600.
  if (SendMessage(quality, CB_GETCURSEL, 0, 0) < 0) SendMessage(quality, CB_SETCURSEL, 0, 0);
  // Reads the count from the place PrintRead will write it to. Zero or less shows as 1, which
  // passes the check there.
  int copies = (pd->Flags & PD_USEDEVMODECOPIES) ? st->mode.dmCopies : pd->nCopies;
  SetDlgItemInt(dlg, kPrintCopiesId, static_cast<UINT>(copies > 0 ? copies : 1), FALSE);
  // Page numbers win when both range flags are set.
  int range = (pd->Flags & PD_PAGENUMS) ? kPrintRangeId : (pd->Flags & PD_SELECTION) ? kPrintSelectionId : kPrintAllId;
  CheckRadioButton(dlg, kPrintAllId, kPrintRangeId, range);
  if (pd->Flags & PD_NOSELECTION) EnableWindow(GetDlgItem(dlg, kPrintSelectionId), FALSE);
  if (pd->Flags & PD_NOPAGENUMS) {
    for (int id : {kPrintRangeId, kPrintFromId, kPrintToId, kPrintFromLabelId, kPrintToLabelId})
      EnableWindow(GetDlgItem(dlg, id), FALSE);
  } else {
    SetDlgItemInt(dlg, kPrintFromId, pd->nFromPage, FALSE);
    SetDlgItemInt(dlg, kPrintToId, pd->nToPage, FALSE);
  }
  CheckDlgButton(dlg, kPrintToFileId, (pd->Flags & PD_PRINTTOFILE) ? BST_CHECKED : BST_UNCHECKED);
  if (pd->Flags & PD_DISABLEPRINTTOFILE) EnableWindow(GetDlgItem(dlg, kPrintToFileId), FALSE);
  if (pd->Flags & PD_HIDEPRINTTOFILE) ShowWindow(GetDlgItem(dlg, kPrintToFileId), SW_HIDE);
  CheckDlgButton(dlg, kPrintCollateId, ((pd->Flags & PD_COLLATE) || st->mode.dmCollate) ? BST_CHECKED : BST_UNCHECKED);
  if (!(pd->Flags & PD_SHOWHELP))
    if (HWND help = GetDlgItem(dlg, kPrintHelpId)) ShowWindow(help, SW_HIDE);
}

// Reads the dialog into the PRINTDLG and the device mode. False when the
// copies are not a number from 1 to 999 (the dialog stays).
bool PrintRead(HWND dlg, PrintDlgState* st) {
  PRINTDLG* pd = st->pd;
  BOOL ok = FALSE;
  UINT copies = GetDlgItemInt(dlg, kPrintCopiesId, &ok, FALSE);
  // Checked before anything is written, so a refused OK leaves the PRINTDLG and the mode
  // unchanged.
  if (!ok || copies < 1 || copies > 999) {
    MessageBox(dlg, "The number of copies must be from 1 to 999.", "Print", MB_OK | MB_ICONEXCLAMATION);
    SetFocus(GetDlgItem(dlg, kPrintCopiesId));
    return false;
  }
  // Cleared first because the lines below only add bits. "All" needs no bit of its own:
  // PD_ALLPAGES is 0, meaning neither selection nor page numbers.
  pd->Flags &= ~(PD_SELECTION | PD_PAGENUMS | PD_PRINTTOFILE | PD_COLLATE);
  if (IsDlgButtonChecked(dlg, kPrintSelectionId)) pd->Flags |= PD_SELECTION;
  if (IsDlgButtonChecked(dlg, kPrintRangeId)) pd->Flags |= PD_PAGENUMS;
  if (IsDlgButtonChecked(dlg, kPrintToFileId)) pd->Flags |= PD_PRINTTOFILE;
  bool collate = IsDlgButtonChecked(dlg, kPrintCollateId) != 0;
  if (collate) pd->Flags |= PD_COLLATE;
  pd->nFromPage = static_cast<WORD>(GetDlgItemInt(dlg, kPrintFromId, nullptr, FALSE));
  pd->nToPage = static_cast<WORD>(GetDlgItemInt(dlg, kPrintToId, nullptr, FALSE));
  LRESULT q = SendDlgItemMessage(dlg, kPrintQualityId, CB_GETCURSEL, 0, 0);
  if (q >= 0 && q < static_cast<LRESULT>(std::size(kQualities))) st->mode.dmPrintQuality = kQualities[q].value;
  st->mode.dmCollate = collate ? 1 : 0;
  // The count goes in one place and the other is set to 1, so that a program multiplying the two
  // does not print too many. For 3 copies: dmCopies 3 and nCopies 1 with the flag, dmCopies 1 and
  // nCopies 3 without it.
  if (pd->Flags & PD_USEDEVMODECOPIES) {
    st->mode.dmCopies = static_cast<short>(copies);
    pd->nCopies = 1;
  } else {
    st->mode.dmCopies = 1;
    pd->nCopies = static_cast<WORD>(copies);
  }
  return true;
}

LRESULT PrintProc(HWND dlg, UINT msg, WPARAM w, LPARAM l) {
  if (msg == WM_INITDIALOG) {
    auto* st = reinterpret_cast<PrintDlgState*>(l);
    SetWindowLongPtr(dlg, DWL_USER, l);
    PrintInit(dlg, st);
    LRESULT r = CallHook(dlg, st, msg, w, reinterpret_cast<LPARAM>(st->pd));
    // With a hook installed its result is returned even when it is 0; SetupProc turns a 0 into
    // TRUE.
    return (st->pd->Flags & PD_ENABLEPRINTHOOK) && st->pd->lpfnPrintHook ? r : TRUE;
  }
  PrintDlgState* st = StateOf(dlg);
  if (!st) return FALSE;
  if (CallHook(dlg, st, msg, w, l)) return TRUE;
  if (msg != WM_COMMAND) return FALSE;
  switch (LOWORD(w)) {
    case IDOK:
      if (PrintRead(dlg, st)) EndDialog(dlg, IDOK);
      return TRUE;
    case IDCANCEL:
      EndDialog(dlg, IDCANCEL);
      return TRUE;
    case kPrintSetupId:
      if (RunSetup(dlg, st) == IDOK) ShowPrinter(dlg, st->mode);
      return TRUE;
    // An edit control can also report EN_CHANGE when code sets its text, as PrintInit does. The
    // focus test keeps that from switching the range.
    case kPrintFromId:
    case kPrintToId:
      // Typing a range chooses the range button.
      if (HIWORD(w) == EN_CHANGE && GetFocus() == GetDlgItem(dlg, LOWORD(w)) &&
          IsWindowEnabled(GetDlgItem(dlg, kPrintRangeId)))
        CheckRadioButton(dlg, kPrintAllId, kPrintRangeId, kPrintRangeId);
      return TRUE;
  }
  return FALSE;
}

}  // namespace

BOOL PrintDlg(PRINTDLG* pd) {
  // Reset first, so that after Cancel the caller reads 0 and can tell it from a failure.
  CommDlgErrorSet(0);
  if (!pd || pd->lStructSize != sizeof(PRINTDLG)) {
    CommDlgErrorSet(CDERR_STRUCTSIZE);
    return FALSE;
  }
  PrintDlgState st{pd, {}, false};
  if (!ModeFromBlocks(pd, &st.mode)) {
    CommDlgErrorSet(PDERR_NODEFAULTPRN);
    return FALSE;
  }
  bool toFile = false;
  // No dialog is shown: the blocks, and a context if asked for, are made at once from the starting
  // mode.
  if (pd->Flags & PD_RETURNDEFAULT) {
    if (!BlocksStore(pd, st.mode, false)) return FALSE;
    return MakeContext(pd, st.mode, false);
  }
  LRESULT r;
  if (pd->Flags & PD_PRINTSETUP) {
    r = RunSetup(pd->hwndOwner, &st);
  } else {
    LPCSTR name =
        (pd->Flags & PD_ENABLEPRINTTEMPLATE) && pd->lpPrintTemplateName ? pd->lpPrintTemplateName : "PRINTDLG";
    r = DialogBoxParam(pd->hInstance, name, pd->hwndOwner, &PrintProc, reinterpret_cast<LPARAM>(&st));
    // Read after the dialog, because PrintRead sets the flag from the check box. The setup branch
    // leaves `toFile` false.
    toFile = (pd->Flags & PD_PRINTTOFILE) != 0;
  }
  if (r == -1) {
    CommDlgErrorSet(CDERR_INITIALIZATION);
    return FALSE;
  }
  if (r != IDOK) return FALSE;
  if (!BlocksStore(pd, st.mode, toFile)) return FALSE;
  return MakeContext(pd, st.mode, toFile);
}
