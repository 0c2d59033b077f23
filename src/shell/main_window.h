// The main window: class "Tarvik", the program's one open estimate, the
// three views of the grid, the title routine, the layout of its children and
// the shutdown at its end.
#pragma once

#include <cstdint>

#include "estimate/estimate_file.h"
#include "platform/ui/window.h"
#include "shell/view_window.h"

inline constexpr char kMainClass[] = "Tarvik";

// Views; the View menu's items are 400 + view.
inline constexpr int kViewSheet = 0;
inline constexpr int kViewTotals = 1;
inline constexpr int kViewTakeoff = 2;
inline constexpr int kViewCount = 3;

// Private messages of the main window (WM_USER + n).
inline constexpr UINT kMainStatusRefresh = 1025;  // wParam: the item, 0 the grid's current row
inline constexpr UINT kMainTitleRefresh = 1026;
inline constexpr UINT kMainShowView = 1036;       // wParam the view (the toolbar)
inline constexpr UINT kMainToolbarButton = 1037;  // wParam the button
inline constexpr UINT kMainShowFilter = 1038;     // wParam the filter (the toolbar)
inline constexpr UINT kMainAddItems = 1044;       // wParam count, lParam the batch
inline constexpr UINT kMainSubtotals = 1045;      // the changed row range
inline constexpr UINT kMainModuleWindow = 1125;   // window lookup for extension modules
inline constexpr UINT kMainModuleRequest = 1126;  // estimate request from an extension module
inline constexpr UINT kMainRaise = 1127;          // another start asked this one to come to the front

// The shell's state: one per program.
struct Shell {
  HWND main;
  HINSTANCE instance;
  EstimateDoc doc;
  int view;    // kViewSheet, kViewTotals or kViewTakeoff
  int filter;  // 0..19 for the Filters menu's 420..439
  GridPosition positions[kViewCount];
  HWND grid;       // child kGridId, created on the first view switch
  HWND pane;       // the takeoff pane above the grid in view 2 (none yet)
  HWND toolbar;    // none yet
  HWND statusBar;  // none yet
  HWND fill;       // the window that fills the client area
  HWND above;      // the pane shown above it, 0 outside view 2
  int paneHeight;
  HFONT sheetFont;
  HACCEL accelerators;
  bool started;           // startup finished
  bool grossCosts;        // Show Gross Costs
  bool raisePending;      // a raise request came before the window existed
  char commandFile[256];  // the estimate named on the command line
};

Shell* ShellGet();
// Puts the shell back to its state before startup (tests).
void ShellReset();

// Registers class "Tarvik" and the classes of its children. False when one
// fails.
bool MainClassesRegister(HINSTANCE instance);
// Creates the main window at the saved placement (not yet shown). 0 on failure.
HWND MainWindowCreate(HINSTANCE instance);

// The title routine: "Tarvik", or "Tarvik - " and the estimate's name
// without its path ("(untitled)" for a temporary one); then the grid's view
// of the estimate is refreshed and repainted.
void MainTitleRefresh();

// Lays the children out: the grid fills the client area, below the takeoff
// pane in view 2; windows out of the layout are hidden.
void MainLayout();

// Brings the main window to the front, restoring it when minimized.
void MainRaise();

// Writes every group of the settings from the shell's current values.
void MainSettingsSave();

// The end of the program: closes the open estimate without committing (its
// backup is restored, a temporary file deleted), then the item database.
// Runs once; later calls do nothing.
void MainShutdown();
