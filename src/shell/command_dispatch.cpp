/*
 * Turns a command number into its operation and reports the failure a command has not shown
 * itself. DispatchCommand asks CommandExists first, so a number needs an entry in kExisting (or
 * the filter range) as well as a branch in Run. Run calls the operation, and its Result tells
 * DispatchCommand whether a message is still due; the toolbar is refreshed afterwards in either
 * case. The commands share the Shell from ShellGet: the view, the grid, the open estimate and the
 * gross costs mode. Some commands start another through DispatchCommand, as a double-click in the
 * grid does.
 */
#include "shell/command_dispatch.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "estimate/estimate_file.h"
#include "estimate/estimate_info_dialog.h"
#include "estimate/markup.h"
#include "estimate/markup_dialog.h"
#include "estimate/totals.h"
#include "itemdb/db_merge_dialog.h"
#include "itemdb/item_db_access.h"
#include "itemdb/item_db_open.h"
#include "itemdb/price_update_dialog.h"
#include "platform/os/message_ids.h"
#include "platform/os/settings_dir.h"
#include "platform/os/strings.h"
#include "platform/os/text.h"
#include "platform/ui/dialog.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/font_dialog.h"
#include "platform/ui/gdi.h"
#include "platform/ui/help.h"
#include "platform/ui/menu.h"
#include "platform/ui/message_queue.h"
#include "reports/print_job.h"
#include "reports/report_database_run.h"
#include "reports/report_run.h"
#include "sheet/spread.h"
#include "shell/add_items_command.h"
#include "shell/cell_chooser_command.h"
#include "shell/exchange_commands.h"
#include "shell/extension_commands.h"
#include "shell/filter_commands.h"
#include "shell/flash_note.h"
#include "shell/item_db_commands.h"
#include "shell/main_window.h"
#include "shell/settings.h"
#include "shell/sheet_commands.h"
#include "shell/show_message.h"
#include "shell/status_bar_main.h"
#include "shell/takeoff_view.h"
#include "shell/formula_file_command.h"
#include "shell/toolbar_command.h"
#include "shell/view_providers.h"
#include "shell/view_show.h"
#include "shell/view_window.h"
#include "store/item_cache.h"
#include "takeoff/wbs_dialog.h"

namespace {

// A command's code, and whether the command has shown it already.
struct Result {
  Code code;
  bool shown;
};
// For operations that show their own messages: DispatchCommand passes the code on to its caller
// but stays silent, so the user does not see the same failure twice.
Result Shown(Code c) { return {c, true}; }
// Leaves the message to DispatchCommand, which shows the code if it is a failure. Codes such as
// kDone and kCancelled pass without one.
Result Plain(Code c) { return {c, false}; }

// Commands with an operation in this program. The menu state grays the rest.
// Keep ascending.
constexpr UINT kExisting[] = {
    kCmdFileNew,
    kCmdFileOpen,
    kCmdFileMerge,
    kCmdFileClose,
    kCmdFileSave,
    kCmdFileSaveAs,
    kCmdFilePrint,
    kCmdPrintSetup,
    kCmdFileExit,
    kCmdDatabaseFailed,
    kCmdOpenCommandLine,
    121,
    122,
    123,
    124,
    kCmdEditCut,
    kCmdEditCopy,
    kCmdEditPaste,
    kCmdEditDelete,
    kCmdEditUndo,
    kCmdAddItems,
    kCmdUniqueItem,
    kCmdFillDown,
    kCmdModify,
    kCmdGrid,
    400,
    401,
    402,
    403,
    404,
    kCmdGrossCosts,
    kCmdMoreFilters,
    kCmdEditFilters,
    kCmdToolbar,
    kCmdStatusBar,
    kCmdEstimateInfo,
    kCmdWorkBreakdown,
    kCmdNetMarkups,
    kCmdGrossMarkups,
    kCmdSalesTax,
    kCmdBonds,
    kCmdSheetFont,
    kCmdPrintFont,
    kCmdEditItems,
    kCmdEditHeadings,
    kCmdEditAssemblies,
    kCmdDbOpen,
    kCmdDbMerge,
    kCmdDbClose,
    kCmdUpdatePrices,
    kCmdSetPassword,
    kCmdAllowWrites,
    kCmdCalculator,
    kCmdDigitizer,
    801,
    802,
    803,
    810,
    811,
    812,
    820,
    821,
    822,
    824,
    825,
    826,
    827,
    828,
    829,
    830,
    831,
    832,
    833,
    834,
    835,
    851,
    852,
    853,
    854,
    856,
    857,
    kCmdHelpContents,
    kCmdHelpSearch,
    kCmdHelpContext,
    kCmdHelpHelp,
    kCmdAbout,
    kCmdDoubleClickFirst,
    kCmdDoubleClickFirst + 1,
    kCmdDoubleClickFirst + 2,
    kCmdExport,
    kCmdImportQuantities,
};
// A number added out of order stops the build here; otherwise the binary search in CommandExists
// could miss entries that are in the table, and their commands would be refused.
static_assert(std::is_sorted(std::begin(kExisting), std::end(kExisting)), "kExisting is searched by halves");

// Sheet font sizes the font dialog offers, in points.
constexpr int kSheetFontMin = 6;
constexpr int kSheetFontMax = 40;
// The longest engine text message 68 quotes.
constexpr size_t kEngineTextMax = 97;

LRESULT AboutProc(HWND dlg, UINT msg, WPARAM wp, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG:
      return TRUE;
    case WM_COMMAND:
      // OK and Cancel both close the box, Cancel also being what the Escape key sends. The other
      // commands return FALSE, which leaves them to the dialog manager.
      if (CommandId(wp) == IDOK || CommandId(wp) == IDCANCEL) {
        EndDialog(dlg, CommandId(wp));
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

void MenuCheck(HWND hwnd, UINT command, bool on) {
  // MF_BYCOMMAND finds the item by its number wherever it sits in the submenus. A window without a
  // menu is left alone.
  if (HMENU menu = GetMenu(hwnd)) CheckMenuItem(menu, command, MF_BYCOMMAND | (on ? MF_CHECKED : MF_UNCHECKED));
}

// Cut, copy, paste, delete and undo go to the focused window as WM_CUT ..
// WM_UNDO, when it is one of this program's windows.
Result EditForward(UINT command) {
  HWND focus = GetFocus();
  // The five edit commands and the five window messages run in the same order, so one offset
  // converts them all: WM_CUT is 768 and kCmdEditCut 200, which makes Undo 204 + 568 = 772,
  // WM_UNDO. Renumbering either end of the group would send the wrong message.
  if (focus && IsWindow(focus)) SendMessage(focus, command + (WM_CUT - kCmdEditCut), 0, 0);
  return Plain(kDone);
}

// The default database could not be opened at startup: message 68 quotes
// the engine's text, then the Database Open command follows.
Result DatabaseFailed(HWND hwnd, Code failure) {
  // Room for the longest quote, the full stop added after it and the closing NUL: 97 + 2 = 99
  // bytes. It starts empty because the message is shown even when no engine text is found.
  char quoted[kEngineTextMax + 2] = "";
  // Only codes 255 to 383 are looked up as engine texts; with another code the message goes out
  // with an empty quote.
  if (failure >= 255 && failure <= 383) {
    if (const char* text = StringFind(failure)) {
      // The quote ends at the first line end or percent sign, or after 97 characters, whichever
      // comes first. A text "File damaged\nRestore it" is quoted as "File damaged.".
      size_t n = std::min({std::strcspn(text, "\n%"), kEngineTextMax});
      std::memcpy(quoted, text, n);
      quoted[n] = '.';
      quoted[n + 1] = '\0';
    }
  }
  ShowMessage(hwnd, MB_OK | MB_ICONEXCLAMATION, kMsgItemDbInitFailed, static_cast<const char*>(quoted));
  return Plain(DispatchCommand(hwnd, kCmdDbOpen, 0, 0));
}

// Database Open: the open-file dialog on dictionaries, then the chosen
// database in shared mode.
Result DatabaseOpen(HWND hwnd) {
  // The stored name is written the old way and may be relative to the
  // settings directory; the dialog starts from its dictionary file.
  char stored[1024] = "";
  char file[1024] = "";
  SettingRead(kItemDbDefaultKey, "", stored, sizeof stored);
  // The 8 bytes held back leave room for the ".dbd" appended below and its NUL. A server database
  // has no dictionary file to start from, so for it, as for an empty or unusable name, the dialog
  // opens with no file name.
  if (stored[0] && !DbNameIsServer(stored) && PathFromOld(stored, nullptr, file, sizeof file - 8)) {
    std::strcat(file, ".dbd");
  } else {
    file[0] = '\0';
  }
  // The filter is a list of label and pattern pairs that ends with an empty string: the NUL
  // written at the end and the one the compiler adds together close it.
  static const char kFilter[] = "Tarvik Database (*.dbd)\0*.dbd\0";
  OPENFILENAME ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = hwnd;
  ofn.lpstrFilter = kFilter;
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = file;
  ofn.nMaxFile = sizeof file;
  ofn.lpstrTitle = "Open Database";
  ofn.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
  // The dialog writes the chosen path over the suggested one in the same buffer, so from here on
  // file is the user's choice.
  if (!GetOpenFileName(&ofn)) return Plain(kCancelled);
  char name[1024];
  UiBusyBegin();
  Code c = ItemDbOpenChosen(file, name, sizeof name);
  UiBusyEnd();
  if (CodeIsFailure(c)) {
    // This message also takes the database name, which the dispatcher could not supply; returning
    // Shown keeps it from adding a second message without the name.
    ShowMessage(hwnd, MB_OK | MB_ICONINFORMATION, c, static_cast<const char*>(name));
    return Shown(c);
  }
  return Plain(c);
}

Result SheetFont(HWND hwnd) {
  Shell* s = ShellGet();
  LOGFONT lf{};
  // Without a sheet font, or when its description cannot be read, the dialog starts from the
  // system font, so lf is filled in before CF_INITTOLOGFONTSTRUCT makes the dialog read it.
  if (!s->sheetFont || GetObject(s->sheetFont, sizeof lf, &lf) <= 0)
    GetObject(GetStockObject(SYSTEM_FONT), sizeof lf, &lf);
  CHOOSEFONT cf{};
  cf.lStructSize = sizeof cf;
  cf.hwndOwner = hwnd;
  cf.lpLogFont = &lf;
  cf.Flags = CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT | CF_LIMITSIZE;
  cf.nSizeMin = kSheetFontMin;
  cf.nSizeMax = kSheetFontMax;
  // On OK the dialog writes the choice back into lf, from which the new font is made; on Cancel
  // nothing has changed yet.
  if (!ChooseFont(&cf)) return Plain(kCancelled);
  HFONT font = CreateFontIndirect(&lf);
  if (!font) return Plain(kOutOfMemory);
  // The new font is handed to the main window as a WM_SETFONT message, with TRUE asking for a
  // repaint; this function does not touch the Shell's sheetFont itself.
  SendMessage(hwnd, WM_SETFONT, font, TRUE);
  return Plain(kDone);
}

// The help book of the program.
constexpr char kHelpFile[] = "tarvik.hlp";

Result Help(HWND hwnd, UINT command) {
  Shell* s = ShellGet();
  BOOL ok = FALSE;
  switch (command) {
    case kCmdHelpContents:
      ok = WinHelp(hwnd, kHelpFile, HELP_CONTENTS, 0);
      break;
    case kCmdHelpSearch:
      ok = WinHelp(hwnd, kHelpFile, HELP_PARTIALKEY, reinterpret_cast<uintptr_t>(""));
      break;
    case kCmdHelpContext:
      // The topic number is the number of the view shown, so the context topics of the help book
      // must be numbered like the views.
      ok = WinHelp(hwnd, kHelpFile, HELP_CONTEXT, static_cast<uintptr_t>(s->view));
      break;
    default:
      ok = WinHelp(hwnd, kHelpFile, HELP_HELPONHELP, 0);
      break;
  }
  if (!ok) {
    MessageBox(hwnd, "The help pages cannot be found beside the program.", "Tarvik", MB_OK | MB_ICONEXCLAMATION);
    return Shown(kNotDone);
  }
  return Plain(kDone);
}

// A refreshed Totals Page, or the gross view's markups reloaded.
void AfterMarkups(Shell* s) {
  // Totals are recomputed only in gross mode with an estimate open, and before the grid is
  // refilled, so that the refill comes after the new figures. The result is dropped: the grid is
  // refilled even if the computation fails.
  if (s->grossCosts && s->doc.handle)
    if (Totals* t = TotalsCurrent()) (void)TotalsCompute(s->doc.handle, t);
  if (s->grid) ViewGridRefill(s->grid, &s->doc, s->view);
}

Result Markups(HWND hwnd, int16_t kind, int32_t atIndex) {
  Shell* s = ShellGet();
  if (!s->doc.handle) return Plain(kMsgNeedEstimate);
  // atIndex is -1 from the menu commands and the row's own index from a double-click on the Totals
  // Page. The refresh that follows runs whatever the dialog returned, a cancel included.
  Code c = MarkupDialogRun(hwnd, s->doc.handle, kind, atIndex);
  AfterMarkups(s);
  return Plain(c);
}

Result Bonds(HWND hwnd, int32_t atIndex) {
  Shell* s = ShellGet();
  if (!s->doc.handle) return Plain(kMsgNeedEstimate);
  Code c = BondDialogRun(hwnd, s->doc.handle, atIndex);
  AfterMarkups(s);
  return Plain(c);
}

// A double-click on the Totals Page: the dialog of the row's markup or bond.
Result TotalsDoubleClick(HWND hwnd) {
  Shell* s = ShellGet();
  Totals* t = TotalsCurrent();
  if (!t || !s->grid) return Plain(kDone);
  // The current row comes back in the low word. The cast to 16 bits keeps its sign: 0xFFFF becomes
  // -1 and is turned away by the next test instead of being taken for row 65535.
  int row = static_cast<int16_t>(LOWORD(SendMessage(s->grid, SPM_GETCURRENT, 0, 0)));
  if (row < 0 || row >= t->rowCount) return Plain(kDone);
  const TotalsRow& r = t->rows[row];
  // Row types without a markup dialog get -1. Bond rows are among them, so they must be tested for
  // before a negative kind ends the command.
  int16_t kind = r.type == kTotalsRowNetMarkup     ? kMarkupNet
                 : r.type == kTotalsRowGrossMarkup ? kMarkupGross
                 : r.type == kTotalsRowTax         ? kMarkupTax
                                                   : -1;
  if (r.type == kTotalsRowBond) return Bonds(hwnd, r.index);
  if (kind < 0) return Plain(kDone);
  return Markups(hwnd, kind, r.index);
}

// Show Gross Costs: cached edits written first, the totals computed for the
// view, the cache emptied so every row is read again in the new mode.
Result GrossCosts(HWND hwnd) {
  Shell* s = ShellGet();
  if (s->doc.handle) {
    // A failed flush ends the command here, before the mode flips and before ItemCacheInvalidate
    // could drop edits that were not written.
    if (Code c = ItemCacheFlush(s->doc.handle); c >= kFirstMessage) return Plain(c);
    // grossCosts still holds the old mode at this point, so the totals are computed on the way
    // into the gross view and not on the way out.
    if (!s->grossCosts)
      if (Totals* t = TotalsCurrent()) (void)TotalsCompute(s->doc.handle, t);
  }
  // The flag flips even with no estimate open. The menu check and the sheet's own setting are
  // brought in line with it before the cache is emptied and the grid refilled, so the rows are
  // read in the new mode.
  s->grossCosts = !s->grossCosts;
  MenuCheck(hwnd, kCmdGrossCosts, s->grossCosts);
  ViewSheetGrossSet(s->grossCosts);
  if (s->doc.handle) ItemCacheInvalidate(s->doc.handle);
  if (s->grid) ViewGridRefill(s->grid, &s->doc, s->view);
  if (s->grossCosts && !SettingsCurrent()->quiet)
    FlashNoteTimed(hwnd, 3500, "Note: You cannot edit the spreadsheet while showing Gross Costs.");
  return Plain(kDone);
}

Result Run(HWND hwnd, UINT command, HWND control, UINT code) {
  Shell* s = ShellGet();
  // The filter numbers are a range and not entries of kExisting, so they are handled before the
  // switch; 425 selects filter 5.
  if (command >= kCmdFilterFirst && command <= kCmdFilterFirst + 20) {
    // Filters 0..20 from the menu: the sheet shows it (after a flush of cached edits).
    if (s->doc.handle) (void)ItemCacheFlush(s->doc.handle);
    // When ShowFilter returns false the sheet is not refilled, and the command still ends as done.
    if (!ShowFilter(static_cast<int>(command - kCmdFilterFirst))) return Plain(kDone);
    ViewRefill();
    return Plain(kDone);
  }
  EstimateDoc* doc = &s->doc;
  switch (command) {
    case kCmdFileNew:
      return Shown(EstimateNew(doc));
    case kCmdFileOpen:
      return Shown(EstimateOpen(doc, nullptr));
    case kCmdFileMerge:
      return Shown(EstimateMerge(doc));
    case kCmdFileClose:
      return Shown(EstimateClose(doc));
    case kCmdFileSave:
    case kCmdFileSaveAs:
      return Shown(EstimateSave(doc, command == kCmdFileSaveAs));
    case kCmdFileExit:
      SendMessage(hwnd, WM_CLOSE, 0, 0);
      return Plain(kDone);
    case kCmdDatabaseFailed:
      // For this internal command control is not a window but the failure code of the database
      // open, carried in the handle parameter.
      return DatabaseFailed(hwnd, static_cast<Code>(control));
    case kCmdOpenCommandLine:
      return Shown(EstimateOpen(doc, s->commandFile));
    case 121:
    case 122:
    case 123:
    case 124:
      // These numbers are in kExisting and so are accepted, but they do nothing; without the
      // entries they would give message 32 from the menu.
      return Plain(kDone);
    case kCmdEditCut:
    case kCmdEditCopy:
    case kCmdEditPaste:
    case kCmdEditDelete:
    case kCmdEditUndo:
      // The check comes before the forwarding because the focused window would carry out the edit
      // at once. Its refusal counts as shown.
      if (SheetEditRefused(hwnd, command)) return Shown(kMsgGrossCostsRefused);
      return EditForward(command);
    case kCmdFillDown:
      return Shown(SheetFillDownCommand(hwnd));
    case kCmdModify:
      return Shown(SheetModifyCommand(hwnd));
    case kCmdAddItems:
      return Plain(AddItemsCommand(hwnd));
    case kCmdExport:
      return Shown(ExportCommand(hwnd));
    case kCmdImportQuantities:
      return Shown(ImportQuantitiesCommand(hwnd));
    case kCmdUniqueItem:
      return Plain(UniqueItemCommand(hwnd));
    case kCmdEditItems:
      return Plain(ItemEditCommand(hwnd));
    case kCmdEditHeadings:
      return Plain(HeadingEditCommand(hwnd));
    case kCmdEditAssemblies:
      return Plain(AssemblyEditCommand(hwnd));
    case kCmdWorkBreakdown: {
      Code c = WbsDialogRun(hwnd, doc->handle);
      // The grid is refilled after the dialog whatever its code, since its list cells may show
      // entries that were changed there.
      if (s->grid) ViewGridRefill(s->grid, doc, s->view);
      return Plain(c);
    }
    case kCmdGrid:
      if (code == kGridNotifyCurrent || code == kGridNotifySelection) SendMessage(hwnd, kMainStatusRefresh, 0, 0);
      TakeoffViewGridNotify(code);
      // A double-click runs 2100 + view.
      if (code == SPN_DBLCLKCELL)
        return Plain(DispatchCommand(hwnd, kCmdDoubleClickFirst + static_cast<UINT>(s->view), 0, 0));
      return Plain(kDone);
    case 400:
    case 401:
    case 402:
      // The command number less 400 is the view number: 401 shows view 1.
      ShowView(static_cast<int>(command - kCmdViewFirst));
      return Plain(kDone);
    case 403:
    case 404:
      return Plain(kDone);
    case kCmdGrossCosts:
      return GrossCosts(hwnd);
    case kCmdNetMarkups:
      return Markups(hwnd, kMarkupNet, -1);
    case kCmdGrossMarkups:
      return Markups(hwnd, kMarkupGross, -1);
    case kCmdSalesTax:
      return Markups(hwnd, kMarkupTax, -1);
    case kCmdBonds:
      return Bonds(hwnd, -1);
    case kCmdDoubleClickFirst + 1:
      // 2101 belongs to the Totals Page, view 1, whose rows open dialogs; the other two views
      // share the cell chooser.
      return TotalsDoubleClick(hwnd);
    case kCmdDoubleClickFirst:
    case kCmdDoubleClickFirst + 2:
      return Plain(CellChooserCommand(hwnd));
    case kCmdPrintSetup:
      return Plain(PrintSetupRun(hwnd));
    case kCmdPrintFont:
      return Plain(PrintFontChoose(hwnd));
    case kCmdHelpContents:
    case kCmdHelpSearch:
    case kCmdHelpContext:
    case kCmdHelpHelp:
      return Help(hwnd, command);
    case kCmdDbMerge:
      // With Ctrl (and Shift) the formula text file exchange, else the merge.
      if (bool write; FormulaFileCommandWanted(&write)) return Plain(FormulaFileCommand(hwnd, write));
      return Plain(DbMergeCommand(hwnd));
    case kCmdUpdatePrices:
      return Plain(PriceUpdateCommand(hwnd));
    case kCmdDbClose:
      return Plain(ItemDbClose());
    case kCmdSetPassword:
      return Plain(ItemDbSetPassword());
    case kCmdToolbar:
      return Plain(ToolbarToggle(hwnd));
    case kCmdMoreFilters:
      return Plain(FilterChooseCommand(hwnd));
    case kCmdEditFilters:
      return Plain(FilterEditCommand(hwnd));
    case kCmdStatusBar:
      return Plain(StatusBarCommand(hwnd));
    case kCmdSheetFont:
      return SheetFont(hwnd);
    case kCmdDbOpen:
      return DatabaseOpen(hwnd);
    case kCmdAllowWrites:
      return Plain(ItemDbAllowWrites());
    case kCmdDigitizer:
      return Shown(ExtensionDigitizerCommand(hwnd));
    case kCmdCalculator:
      return Shown(ExtensionCalculatorCommand(hwnd));
    case kCmdAbout:
      DialogBox(s->instance, MAKEINTRESOURCE(1), hwnd, &AboutProc);
      return Plain(kDone);
    case kCmdEstimateInfo:
      return Plain(EstimateInfoCommand(hwnd, doc->handle));
    case kCmdFilePrint:
      // The report of the view shown.
      if (s->view == kViewSheet) return Plain(ReportSheetRun(hwnd, doc->handle, s->grid, ViewSheetContent()));
      // The Totals Page prints report 802 and the remaining view 803, the same numbers those
      // reports have as commands of their own.
      return Plain(ReportRun(hwnd, doc->handle, s->view == kViewTotals ? 802 : 803));
    case 851:
    case 852:
    case 853:
    case 854:
    case 856:
    case 857:
      return Plain(ReportDatabaseRun(hwnd, static_cast<int>(command)));
    case 801:
      // The sheet report can be asked for from any view. While the Totals Page is shown the grid
      // holds its rows and not the sheet's, so no grid is passed.
      return Plain(ReportSheetRun(hwnd, doc->handle, s->view == kViewTotals ? 0 : s->grid, ViewSheetContent()));
    case 802:
    case 803:
    case 810:
    case 811:
    case 812:
      return Plain(ReportRun(hwnd, doc->handle, static_cast<int>(command)));
    default:
      // The work breakdown reports share one call, with the command number as the report number.
      // 823 lies in this range but is not in kExisting, so DispatchCommand never lets it get here.
      if (command >= kCmdReportWbsFirst && command <= 835)
        return Plain(ReportRun(hwnd, doc->handle, static_cast<int>(command)));
      // Commands from a control that nobody handles are ignored.
      if (control) return Plain(kDone);
      return Plain(kMsgInternalError);
  }
}

}  // namespace

bool CommandExists(UINT command) {
  if (command >= kCmdFilterFirst && command <= kCmdFilterFirst + 20) return true;
  return std::binary_search(std::begin(kExisting), std::end(kExisting), command);
}

Code DispatchCommand(HWND hwnd, UINT command, HWND control, UINT code) {
  // An unlisted number is quietly done when a control sent it, since controls also send
  // notifications nobody asked for; from the menu or the program it is an internal error.
  Result r = CommandExists(command) ? Run(hwnd, command, control, code)
             : control              ? Plain(kDone)
                                    : Plain(kMsgInternalError);
  if (CodeIsFailure(r.code) && !r.shown) ShowMessage(hwnd, MB_OK | MB_ICONINFORMATION, r.code);
  ToolbarStateRefresh();  // the view, the estimate or the database may have changed
  return r.code;
}

Code DispatchToolbarButton(HWND hwnd, int button) {
  // Both tables are indexed by button position and need six entries each. Buttons 0 and 5 are the
  // same in both views; button 1 adds items on the sheet but opens the net markups on the Totals
  // Page.
  static constexpr UINT kSheet[] = {kCmdFilePrint, kCmdAddItems,   kCmdUniqueItem,
                                    kCmdDigitizer, kCmdCalculator, kCmdEditItems};
  static constexpr UINT kTotals[] = {kCmdFilePrint, kCmdNetMarkups, kCmdGrossMarkups,
                                     kCmdBonds,     kCmdSalesTax,   kCmdEditItems};
  if (button < 0 || button > 5) return kDone;
  UINT command = ShellGet()->view == kViewTotals ? kTotals[button] : kSheet[button];
  return DispatchCommand(hwnd, command, 0, 0);
}
