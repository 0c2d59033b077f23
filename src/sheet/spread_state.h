// The Spread grid's per-window state and the functions its files share.
// The state lives in a local memory block whose handle is the window's first
// extra word; it holds the default column table, so its size never depends
// on the rows shown.
#pragma once

#include "sheet/spread.h"

// A scroll direction: positions are rows (vertical) or columns (horizontal).
struct SpreadScroll {
  int16_t min, max, pos, page;
};

// The drawing resources: the memory context that holds the label template.
struct SpreadDraw {
  HDC memDc;
  HBITMAP bitmap, oldBitmap;
  int16_t bitmapCx, bitmapCy;
  int16_t cw, ch;          // width and height of "0" in the grid's font
  RECT headerTemplate;     // an empty column-label cell, full bitmap width
  RECT rowTemplate;        // an empty row-label cell
  HRGN cellClip;           // the cell area
  int16_t charWidth[256];  // advance of each character, to align without measuring
};

// State flags A
enum : uint16_t { SPA_FRAMEALWAYS = 0x01, SPA_FOCUS = 0x02, SPA_LINES = 0x10, SPA_BORDER = 0x20 };
// State flags B
enum : uint16_t { SPB_PASTLASTCOL = 0x04, SPB_APPENDROW = 0x08, SPB_SUSPENDED = 0x40 };
// Edit modes
enum : uint16_t { SPEDIT_NONE = 0, SPEDIT_EDITING = 1, SPEDIT_SELECTION = 2 };

constexpr uint16_t kSpreadWhole = 0xFFFF;  // -1: whole row or whole column

struct SpreadState {
  uint16_t editMode;
  HWND editor;
  RECT current;  // the current cell's rectangle while editing
  int16_t currentBottom;
  uint16_t largestRow;
  uint16_t capacity;
  uint16_t curRow, curCol;
  uint16_t selRow, selCol;
  uint16_t rowCount, colCount, frozen;
  int16_t labelWidth, headerHeight;
  RECT cellArea, scrollArea;
  uint16_t scrollBarShown;
  SpreadScroll hs, vs;
  SpreadDraw draw;
  HFONT font;
  DWORD dlgCode;
  HWND owner;
  uint16_t flagsA, flagsB;
  uint16_t style;
  int16_t rowHeight;
  char* labels;
  SpreadColumn* columns;
  SpreadProvider provider;
  uint16_t refreshQueued;  // an SPM_REFRESHROWS is posted
  // Labels set one column at a time: the grid keeps the caller's text.
  const char* labelRefs[kSpreadMaxLabels];
  SpreadColumn defaultColumns[kSpreadDefaultCapacity];
};

// The state of a grid window, else null.
SpreadState* SpreadStateOf(HWND hwnd);

// Rows and columns from messages: 0xFF00 and up read as -1.
inline uint16_t SpreadIndex(uintptr_t v) {
  uint16_t w = static_cast<uint16_t>(v & 0xFFFFu);
  return w >= 0xFF00 ? kSpreadWhole : w;
}
inline int SpreadSigned(uint16_t v) { return v == kSpreadWhole ? -1 : v; }

// ---- layout (spread_layout.cpp)
// a * b / c in 32 bits, rounded to nearest (c != 0).
int32_t SpreadMulDiv(int32_t a, int32_t b, int32_t c);
// Row-label width in characters for a largest row number.
int SpreadLabelChars(uint16_t largestRow);
// Pixel widths of `columns` from their specs.
void SpreadResolveWidths(SpreadColumn* columns, int count, int clientWidth, int labelWidth, int cw);
// Measures the font, sizes labels, header, rows and the template.
void SpreadLayoutAll(HWND hwnd, SpreadState* s);
// Cell and scroll areas from the client rectangle.
void SpreadLayoutAreas(HWND hwnd, SpreadState* s);
void SpreadLayoutWidths(HWND hwnd, SpreadState* s);
// Recomputes both scroll ranges and shows them on the bars.
void SpreadLayoutRanges(HWND hwnd, SpreadState* s);
// Re-derives areas, widths and ranges, and repaints everything.
void SpreadRelayout(HWND hwnd, SpreadState* s);
// Header lines of the label with the most lines (at least 1).
int SpreadHeaderLines(const SpreadState* s);
const char* SpreadLabel(const SpreadState* s, int column);
// Last row and column that movement may reach.
int SpreadRowLimit(const SpreadState* s);
int SpreadColLimit(const SpreadState* s);

// ---- geometry (spread_geometry.cpp)
// The left edge of a visible column; false when scrolled out of view.
bool SpreadColumnLeft(const SpreadState* s, int column, int* left);
int SpreadRowTop(const SpreadState* s, int row);
// The cell's rectangle (row -1: the whole column, column -1: the whole row);
// false when it is not in view.
bool SpreadCellRect(const SpreadState* s, int row, int column, RECT* out);
// The column under x in the cell area, -1 when none.
int SpreadColumnAt(const SpreadState* s, int x);

// ---- painting (spread_paint.cpp)
void SpreadPaint(HWND hwnd, SpreadState* s);
// Inverts the frame and the selection as the state says, clipped to what
// the context may draw (so a repaint puts them back only where it drew).
void SpreadMarksInvert(HWND hwnd, SpreadState* s, HDC dc);
// The area they cover in the client area; false when none.
bool SpreadMarksRect(HWND hwnd, const SpreadState* s, RECT* out);
// Invalidates the area they cover; called before and after a change of
// what they show.
void SpreadMarksInvalidate(HWND hwnd, SpreadState* s);
// Prepares the label template; false when the memory context fails.
bool SpreadDrawPrepare(HWND hwnd, SpreadState* s);
void SpreadDrawRelease(SpreadState* s);
// Invalidates by repaint flags around a cell.
void SpreadRepaintByFlags(HWND hwnd, SpreadState* s, int row, int column, uint32_t flags);
// SPM_INVALIDATE.
void SpreadInvalidate(HWND hwnd, SpreadState* s, int row, int column, bool now);

// ---- scrolling and the current cell (spread_scroll.cpp, spread_current.cpp)
void SpreadScrollTo(HWND hwnd, SpreadState* s, int top, int first);
void SpreadScrollIntoView(HWND hwnd, SpreadState* s, int row, int column);
LRESULT SpreadOnScroll(HWND hwnd, SpreadState* s, int bar, int code, int pos);
void SpreadOnWheel(HWND hwnd, SpreadState* s, int delta);
// Makes a cell current (accepting an edit, removing a selection, notifying).
void SpreadSetCurrent(HWND hwnd, SpreadState* s, int row, int column);
// Moves the selection end (notifying SPN_SELCHANGED when it changed).
void SpreadSetSelEnd(HWND hwnd, SpreadState* s, int row, int column);
bool SpreadHasSelection(const SpreadState* s);
void SpreadNotify(HWND hwnd, SpreadState* s, UINT code);
LRESULT SpreadNotifyAnswer(HWND hwnd, SpreadState* s, UINT code);

// ---- provider (spread_provider.cpp)
void SpreadProviderInstall(HWND hwnd, SpreadState* s, const SpreadProvider* p);
uint16_t SpreadRefreshRows(HWND hwnd, SpreadState* s);

// ---- keys, mouse (spread_keys.cpp, spread_mouse.cpp)
LRESULT SpreadOnKeyDown(HWND hwnd, SpreadState* s, WPARAM vk, LPARAM lp);
LRESULT SpreadOnChar(HWND hwnd, SpreadState* s, WPARAM ch, LPARAM lp);
LRESULT SpreadOnHitTest(HWND hwnd, SpreadState* s, LPARAM lp);
LRESULT SpreadOnSetCursor(HWND hwnd, SpreadState* s, WPARAM wp, LPARAM lp);
LRESULT SpreadOnMouse(HWND hwnd, SpreadState* s, UINT msg, WPARAM wp, LPARAM lp);

// ---- editing (spread_edit.cpp)
BOOL SpreadEditRegister(HINSTANCE instance);
HWND SpreadEditCreate(HWND grid, SpreadState* s);
// Starts editing the current cell; true when the editor is shown.
bool SpreadEditStart(HWND hwnd, SpreadState* s);
// Accepts an edit in progress (SetCell, repaint, SPN_CELLEDITED).
void SpreadEditAccept(HWND hwnd, SpreadState* s);
void SpreadEditCancel(HWND hwnd, SpreadState* s);
// Puts a hidden editor (after scrolling) back over the current cell.
void SpreadEditShow(HWND hwnd, SpreadState* s);
// The editor lost the focus to `to` (0: no successor), not to its grid.
void SpreadEditFocusLost(HWND hwnd, SpreadState* s, HWND to);
char* SpreadEditBuffer();

// ---- edit commands (spread_clipboard.cpp)
LRESULT SpreadEditCommand(HWND hwnd, SpreadState* s, UINT operation);
UINT SpreadEditState(HWND hwnd, SpreadState* s);
LRESULT SpreadCanUndo(HWND hwnd, SpreadState* s);

// ---- cursors (spread_cursors.cpp)
enum SpreadCursor { kCursorSheet, kCursorColumnEdge, kCursorColumnLabels, kCursorRowLabels, kCursorCount };
void SpreadCursorsAcquire();
void SpreadCursorsRelease();
HCURSOR SpreadCursorGet(SpreadCursor which);
