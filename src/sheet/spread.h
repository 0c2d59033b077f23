// The Spread grid: a spreadsheet-like window that owns no data and asks its
// owner for everything it shows through a provider block.
//
// Use:
//   SpreadRegister(instance);                       // once, at start
//   HWND g = CreateWindow("Spread", "", WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL | 0x517C,
//                         x, y, cx, cy, parent, (HMENU)250, instance, nullptr);
//   SpreadProvider p{};                             // null operations take the defaults
//   p.GetRowCount = MyRowCount; p.GetCell = MyCell; p.GetRow = MyRow; ...
//   SendMessage(g, SPM_SETPROVIDER, 0, (LPARAM)&p); // the grid keeps a copy
//   SendMessage(g, SPM_SETLAYOUT, 0, (LPARAM)&layout);
// The owner (the parent at creation) hears WM_COMMAND with wParam the grid's
// id and lParam CommandLParam(grid, SPN_...). Each operation receives the
// grid's copy of the block, so owner data kept in its byte arrays travels
// with it. Dialog templates name the class "Spread" with numeric styles.
//
// Rows and columns are 16-bit; values from 0xFF00 up read as -1 (whole
// column, whole row), so a grid shows at most 32,767 rows.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/ui/win_messages.h"  // WM_CUT .. WM_UNDO name the edit operations
#include "platform/ui/win_types.h"

// clang-format off
// Style bits: the low 16 bits of the window style.
enum : uint16_t {
  SPS_FOCUSFRAMEONLY = 0x0001,  // current-cell frame only while the grid has the focus
  SPS_ASKEDIT        = 0x0002,  // ask CanEdit for every cell before editing
  SPS_EDITABLE       = 0x0004,  // an in-cell editor; typing starts editing
  SPS_SIZECOLUMNS    = 0x0008,  // column-label edges can be dragged; pixel widths kept on resizing
  SPS_ROWLABELSELECT = 0x0020,  // row labels select whole rows; Up in row 0 goes to the label row
  SPS_COLLABELSELECT = 0x0040,  // column labels select whole columns; Left in column 0 likewise
  SPS_EXTENDROWS     = 0x0100,  // Shift-moves and drags extend the selection over rows
  SPS_EXTENDCOLS     = 0x0200,  // ... over columns
  SPS_HLINES         = 0x3000,  // lines between rows (either bit)
  SPS_VLINES         = 0xC000,  // lines between columns (either bit), black after the frozen ones
};
// Bits 0x00F0 exactly 0x0020: the current cell is always a whole row;
// exactly 0x0040: always a whole column.
constexpr uint16_t SPS_LABELMODEMASK = 0x00F0;

// Messages. Rows and columns in wParam/lParam are 16-bit, 0xFF00 and up = -1.
enum : UINT {
  SPM_UPDATE = 1028,          // paint pending updates now (unless suspended), then SPN_UPDATED
  SPM_SUSPENDREDRAW = 1029,   // wParam nonzero suspends; 1 if it was suspended
  SPM_GETLABEL = 1030,        // wParam column (<= 64): const char* label, 0 without a label buffer
  SPM_SETLABELS = 1031,       // wParam -1 all (lParam NUL-separated, ended by ""), else one column: previous buffer/label
  SPM_GETWIDTHS = 1032,       // wParam -1 all, else column; lParam int16_t*: column count
  SPM_SETWIDTHS = 1033,       // the same, storing width specs
  SPM_GETLAYOUT = 1034,       // lParam SpreadLayout*: the column table
  SPM_SETLAYOUT = 1035,       // lParam SpreadLayout* (null keeps): the previous column table
  SPM_GETCURRENT = 1038,      // MAKELONG(row, column)
  SPM_SETCURRENT = 1039,      // wParam row, LOWORD(lParam) column: MAKELONG(row, column) stored
  SPM_GETCELLTEXT = 1040,     // wParam size, lParam char*: the full text length
  SPM_SETCELLTEXT = 1041,     // lParam text: SetCell on the current cell
  SPM_GETROW = 1042,          // wParam row (-1 current): const SpreadRow*
  SPM_GETEDITSTATE = 1043,    // SPE_* bits
  SPM_GETMETRICS = 1044,      // lParam SpreadMetrics*
  SPM_NOTIFY = 1045,          // wParam code: the owner's answer
  SPM_GETCOLFLAGS = 1046,     // like SPM_GETWIDTHS for the flags
  SPM_SETCOLFLAGS = 1047,     // like SPM_SETWIDTHS for the flags
  SPM_GETPROVIDER = 1048,     // lParam SpreadProvider*: sizeof(SpreadProvider)
  SPM_SETPROVIDER = 1049,     // lParam SpreadProvider* (null = default): sizeof(SpreadProvider)
  SPM_REFRESHROWS = 1050,     // asks GetRowCount again: the previous count
  SPM_GETROWCOUNT = 1051,
  SPM_GETTOPROW = 1052,
  SPM_SETTOPROW = 1053,       // wParam row: the previous top row
  SPM_CANUNDO = 1054,
  SPM_UNDO = 1055,
  SPM_GETFROZEN = 1056,
  SPM_SETFROZEN = 1057,       // wParam count: the old count
  SPM_INVALIDATE = 1058,      // wParam row (-1 all), lParam MAKELONG(column or -1, update now)
  SPM_GETEDITOR = 1059,
  SPM_GETOWNER = 1060,
  SPM_SETOWNER = 1061,        // wParam window: the previous owner
  SPM_GETPOSITION = 1062,     // wParam size, lParam SpreadPosition*: 12
  SPM_SETPOSITION = 1063,     // wParam size, lParam const SpreadPosition*: 12
  SPM_GETSELEND = 1064,
  SPM_SETSELEND = 1065,       // wParam row, LOWORD(lParam) column
  SPM_GETCELLINFO = 1066,     // lParam SpreadCellRequest*
  SPM_PUTCELL = 1067,         // lParam const SpreadCellRequest*
  SPM_COMPUTEWIDTHS = 1068,   // lParam SpreadLayout*: fills its pixel widths
  SPM_SETVISIBLEROWS = 1069,  // wParam rows (0 keeps the height), lParam SpreadMetrics* or null
  SPM_SETDLGCODE = 1070,      // lParam the WM_GETDLGCODE answer
  SPM_ENABLESCROLLBAR = 2024, // wParam bar, LOWORD(lParam) ESB_* arrows
};

// Notifications: HIWORD of WM_COMMAND's lParam.
enum : UINT {
  SPN_CURRENTCHANGED = 1,
  SPN_UPDATED = 2,
  SPN_DBLCLKCELL = 4,
  SPN_SETFOCUS = 5,
  SPN_KILLFOCUS = 6,
  SPN_CELLEDITED = 7,
  SPN_CODE8 = 8,  // never sent by the grid; a program may send it through SPM_NOTIFY
  SPN_DBLCLKROWLABEL = 9,
  SPN_DBLCLKCOLLABEL = 10,
  SPN_SELCHANGED = 11,
};

// SPM_GETEDITSTATE bits
enum : UINT { SPE_UNDO = 1, SPE_DELETE = 2, SPE_COPY = 4, SPE_PASTE = 8 };

// Repaint flags returned by SetCell and DoOperation: any nonzero value
// repaints the cell (grown by 2 pixels).
enum : uint32_t {
  SPR_CELL = 0x01,
  SPR_ROW = 0x02,         // the whole row width of the cell area
  SPR_COLUMN = 0x04,      // the whole height of the cell area
  SPR_REFRESHROWS = 0x08, // posts one SPM_REFRESHROWS
  SPR_TOTOP = 0x20,       // up to the window top
  SPR_TOLEFT = 0x40,      // to the window's left edge
};

// SpreadColumn flags
enum : uint16_t {
  SPC_ALIGNMASK = 0x0003,  // bit 0 clear: right; 01 left; 11 centred
  SPC_LEFT = 0x0001,
  SPC_CENTER = 0x0003,
  SPC_TEXT = 0x1000,       // kept for the owner
  SPC_ASKEDIT = 0x4000,    // ask CanEdit before editing
  SPC_EDITABLE = 0x8000,
};
// SpreadCell flags
enum : uint8_t { SPF_ALIGN = 0x01, SPF_COLOR = 0x02 };
// SpreadMetrics flags (in)
enum : uint16_t { SPMF_NOAPPENDROW = 0x0001, SPMF_APPENDROW = 0x0002 };
// clang-format on

constexpr int kSpreadEditId = 98;           // the in-cell editor's control id
constexpr int kSpreadEditBufferSize = 512;  // the shared edit buffer
constexpr int kSpreadMaxLabels = 64;        // SPM_SETLABELS keeps at most this many columns
constexpr int kSpreadDefaultCapacity = 66;  // the default column table

// One column of a layout (also a filter's column entry).
//   offset size
//   0      2    width spec: >= 0 eighths of the average character width;
//               < 0 thousandths of the space right of the row labels
//   2      2    pixel width, computed by the grid; 0 hides the column
//   4      2    flags (SPC_*)
//   6      2    offset of the label in the label buffer
struct SpreadColumn {
  int16_t widthSpec;
  int16_t pixelWidth;
  uint16_t flags;
  uint16_t labelOffset;
} __attribute__((packed));
static_assert(sizeof(SpreadColumn) == 8 && offsetof(SpreadColumn, flags) == 4 &&
              offsetof(SpreadColumn, labelOffset) == 6);

// A column layout: the columns and their labels (NUL-terminated strings in
// one buffer; up to two line feeds give three header lines). The grid keeps
// the pointers: both must stay valid while installed.
struct SpreadLayout {
  uint16_t count;
  uint16_t capacity;  // stored and returned only
  uint16_t frozen;    // non-scrolling columns
  SpreadColumn* columns;
  char* labels;
};

// What GetCell and GetLabel return; owned by the provider, valid until its
// next call. A text may hold one line feed: the part before it is centred
// vertically, the part after it sits on the bottom line.
struct SpreadCell {
  const char* text;
  uint16_t length;
  uint16_t reserved;
  uint16_t align;  // SPC_ALIGNMASK coding, with SPF_ALIGN
  uint8_t flags;   // SPF_*
  COLORREF color;  // with SPF_COLOR
};

// What GetRow returns: a null `data` means the row has nothing to show.
struct SpreadRow {
  const void* data;
  uint16_t size;
  uint16_t words[4];  // the provider's own (the sheet puts the row kind there)
};

// SPM_GETPOSITION / SPM_SETPOSITION (12 bytes).
struct SpreadPosition {
  uint16_t row, column;
  uint16_t selRow, selColumn;
  uint16_t topRow, firstColumn;
} __attribute__((packed));
static_assert(sizeof(SpreadPosition) == 12);

// SPM_GETCELLINFO / SPM_PUTCELL.
struct SpreadCellRequest {
  uint16_t row, column;  // in
  const char* text;      // out (in for SPM_PUTCELL)
  uint16_t length;       // out
  uint16_t reserved1;
  const void* rowData;  // out: the first field of the row record
  uint16_t rowSize;     // out
  uint16_t reserved2;
  uint16_t valid;  // out, 1
};

// SPM_GETMETRICS / SPM_SETVISIBLEROWS (8 bytes). In: -1 keeps.
struct SpreadMetrics {
  uint16_t flags;  // SPMF_*
  int16_t largestRow;
  int16_t labelWidth;
  int16_t headerHeight;
} __attribute__((packed));
static_assert(sizeof(SpreadMetrics) == 8);

// The cell an edit command works on (column -1 for a whole row).
struct SpreadCellAt {
  uint16_t row, column;
};
// Data handed to DoOperation for a paste.
struct SpreadData {
  const void* data;
  size_t size;
};

struct SpreadProvider;
// clang-format off
using SpreadGetRowCountFn  = uint16_t (*)(SpreadProvider* p);
using SpreadGetCellFn      = const SpreadCell* (*)(SpreadProvider* p, uint16_t row, uint16_t column);
using SpreadCanEditFn      = uint16_t (*)(SpreadProvider* p, uint16_t row, uint16_t column);
using SpreadSetCellFn      = uint32_t (*)(SpreadProvider* p, uint16_t row, uint16_t column, const char* text);
using SpreadGetRowFn       = const SpreadRow* (*)(SpreadProvider* p, uint16_t row);
// Writes up to `size` clipboard formats for the operation (WM_CUT .. WM_UNDO);
// returns how many (0: not available).
using SpreadQueryFormatsFn = uint16_t (*)(SpreadProvider* p, const SpreadCellAt* cell, UINT* formats, uint16_t size,
                                          UINT operation);
// Paste, clear, undo: repaint flags. Cut and copy: a global memory handle
// with the rendered data (0 none), its format written into *slot.
using SpreadDoOperationFn  = uint32_t (*)(SpreadProvider* p, const SpreadCellAt* cell, UINT* slot,
                                          const SpreadData* data, UINT operation);
using SpreadGetLabelFn     = const SpreadCell* (*)(SpreadProvider* p, uint16_t row, uint16_t column);
// clang-format on

// The provider block. The grid copies it in, writes `rowCount`, `grid` and
// the edit buffer fields, and replaces null operations by its defaults; the
// owner data arrays are never touched.
struct SpreadProvider {
  uint8_t owner0[8];
  uint16_t rowCount;  // after each GetRowCount
  HWND grid;
  uint8_t owner1[12];
  SpreadGetRowCountFn GetRowCount;
  SpreadGetCellFn GetCell;
  SpreadCanEditFn CanEdit;
  SpreadSetCellFn SetCell;
  SpreadGetRowFn GetRow;
  SpreadQueryFormatsFn QueryFormats;
  SpreadDoOperationFn DoOperation;
  SpreadGetLabelFn GetLabel;
  void (*reserved)();  // never called
  uint8_t owner2[8];
  uint16_t editBufferNear;  // 0: there are no near addresses here
  char* editBuffer;         // the shared edit buffer
  uint16_t editBufferSize;  // kSpreadEditBufferSize
  uint8_t owner3[8];
};

// Registers "Spread" and "SpreadEdit" once; later calls do nothing. FALSE
// when a class could not be registered.
BOOL SpreadRegister(HINSTANCE instance);
