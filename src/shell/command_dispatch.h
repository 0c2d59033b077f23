// The command dispatcher: every menu command, accelerator, toolbar button
// and internal request reaches the main window as WM_COMMAND with its
// command number, and one switch maps it to its operation.
//
// Command numbers are the menu's numbers: do not renumber.
#pragma once

#include "platform/os/code.h"
#include "platform/ui/window.h"

// clang-format off
inline constexpr UINT kCmdFileNew = 100, kCmdFileOpen = 101, kCmdFileMerge = 103, kCmdFileClose = 104;
inline constexpr UINT kCmdFileSave = 106, kCmdFileSaveAs = 107, kCmdFilePrint = 108, kCmdPrintSetup = 109;
inline constexpr UINT kCmdFileExit = 111;
inline constexpr UINT kCmdDatabaseFailed = 119;  // internal: control carries the failure code
inline constexpr UINT kCmdOpenCommandLine = 120; // internal: the estimate named on the command line
inline constexpr UINT kCmdEditCut = 200, kCmdEditCopy = 201, kCmdEditPaste = 202, kCmdEditDelete = 203;
inline constexpr UINT kCmdEditUndo = 204;
inline constexpr UINT kCmdAddItems = 215, kCmdUniqueItem = 216, kCmdFillDown = 220, kCmdModify = 221;
inline constexpr UINT kCmdGrid = 250;            // notifications of the grid (child id 250)
inline constexpr UINT kCmdViewFirst = 400;       // 400..402 the views; 403, 404 change nothing
inline constexpr UINT kCmdGrossCosts = 419;
inline constexpr UINT kCmdFilterFirst = 420;     // 420..440
inline constexpr UINT kCmdMoreFilters = 480, kCmdEditFilters = 481;
inline constexpr UINT kCmdToolbar = 490, kCmdStatusBar = 499;
inline constexpr UINT kCmdEstimateInfo = 600, kCmdWorkBreakdown = 601;
inline constexpr UINT kCmdNetMarkups = 602, kCmdGrossMarkups = 603, kCmdSalesTax = 604, kCmdBonds = 605;
inline constexpr UINT kCmdSheetFont = 610, kCmdPrintFont = 611;
inline constexpr UINT kCmdEditItems = 700, kCmdEditHeadings = 703, kCmdEditAssemblies = 704;
inline constexpr UINT kCmdEditFormulas = 705;
inline constexpr UINT kCmdDbOpen = 710, kCmdDbMerge = 711, kCmdDbClose = 712, kCmdUpdatePrices = 713;
inline constexpr UINT kCmdSetPassword = 714, kCmdAllowWrites = 715;
inline constexpr UINT kCmdCalculator = 796, kCmdDigitizer = 798;
inline constexpr UINT kCmdReportFirst = 800, kCmdReportLast = 899, kCmdReportWbsFirst = 820;
inline constexpr UINT kCmdHelpContents = 900, kCmdHelpSearch = 901, kCmdHelpContext = 902, kCmdHelpHelp = 903;
inline constexpr UINT kCmdAbout = 999;
inline constexpr UINT kCmdDoubleClickFirst = 2100;  // 2100 + view
inline constexpr UINT kCmdExport = 9500, kCmdImportQuantities = 9501;
// clang-format on

// Grid notifications the dispatcher acts on (command 250's codes).
inline constexpr UINT kGridNotifyCurrent = 1;
inline constexpr UINT kGridNotifyDoubleClick = 4;
inline constexpr UINT kGridNotifySelection = 8;

// Runs `command`. `control` is the window that sent it (0 for the menu, an
// accelerator or the program itself), `code` its notification. Returns the
// command's code; a code of 32 or more that the command had not shown is
// shown here. An unknown command gives message 32 unless a control sent it.
Code DispatchCommand(HWND hwnd, UINT command, HWND control, UINT code);

// Toolbar button `button` (0..5) of the main window: its command in the
// current view.
Code DispatchToolbarButton(HWND hwnd, int button);

// Whether `command` has an operation in this program: commands without one
// stay grayed in the menus (and the dispatcher refuses them like unknown
// ones).
bool CommandExists(UINT command);

// The Help menu's file.
inline constexpr char kHelpFile[] = "tarvik.hlp";
