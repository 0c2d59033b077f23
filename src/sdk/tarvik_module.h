/* The interface between Tarvik and its extension modules (a digitizer, a
 * calculator, or another module a user writes).
 *
 * A module is a shared object whose name ends in ".so". It exports the six
 * entry points below by name with C linkage, and reaches the program only
 * through them and through window messages sent to the main window (1125,
 * 1126) and to the takeoff pane (1128 to 1143).
 *
 * The blocks keep the order and meaning of the program's 16-bit interface.
 * Pointer fields are pointer-sized, and the offsets after a pointer move with
 * it; every other field keeps its width. Window and memory handles stay 16
 * bits. All integers are little-endian. The blocks are packed: copy fields
 * in and out, do not take the address of a field.
 *
 * The pane state that messages 1136 and 1137 address keeps its own offsets
 * (see TARVIK_PANE_...); it holds no pointer, only 16-bit handles.
 */
#ifndef TARVIK_MODULE_H
#define TARVIK_MODULE_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define TARVIK_PROGRAM_VERSION 0x02000001

#if defined(__GNUC__)
#define TARVIK_EXPORT __attribute__((visibility("default")))
#define TARVIK_PACKED __attribute__((packed))
#else
#define TARVIK_EXPORT
#define TARVIK_PACKED
#endif

/* Entry points, in the order the program calls them. Codes below 32 are
 * success; 32 and above a failure whose text EeErrString gives. */
typedef int32_t (*TarvikEeVersion)(int32_t programVersion);
typedef uint16_t (*TarvikEeRegister)(uint16_t programInstance, int32_t programVersion, int16_t one);
/* Returns the module's instance value; 0 is a failure (out of memory). */
typedef uint16_t (*TarvikEeCreate)(uint16_t programInstance, uint16_t mainWindow);
/* estimate: the open estimate's handle, or null when none is open. */
typedef uint16_t (*TarvikEeShow)(uint16_t instance, void* estimate, int16_t one);
/* one: 1 when the program ends. */
typedef uint16_t (*TarvikEeDestroy)(uint16_t instance, int16_t one);
/* The text of a code; the module owns it. */
typedef const char* (*TarvikEeErrString)(uint16_t code);

#define TARVIK_EE_VERSION "EeVersion"
#define TARVIK_EE_REGISTER "EeRegister"
#define TARVIK_EE_CREATE "EeCreate"
#define TARVIK_EE_SHOW "EeShow"
#define TARVIK_EE_DESTROY "EeDestroy"
#define TARVIK_EE_ERRSTRING "EeErrString"

/* What the program gives its modules, exported by the program itself (a
 * module links nothing of ours): messages to the program's windows, with
 * the program's own answer. Windows are the 16-bit handles of the messages
 * (EeCreate's main window, 1125's answers). */
TARVIK_EXPORT intptr_t TarvikSendMessage(uint16_t window, uint32_t message, uintptr_t wParam, intptr_t lParam);
TARVIK_EXPORT int32_t TarvikPostMessage(uint16_t window, uint32_t message, uintptr_t wParam, intptr_t lParam);

/* Main window messages. */
#define TARVIK_MSG_WINDOW 1125  /* wParam n: 0 toolbar, 1 status bar, 3 grid, 5 takeoff pane; else 0 */
#define TARVIK_MSG_REQUEST 1126 /* wParam request type, lParam TarvikRequest*; result as 32 bits */

#define TARVIK_REQUEST_READ 1
#define TARVIK_REQUEST_WRITE 2
#define TARVIK_REQUEST_DELETE 3
#define TARVIK_REQUEST_LIST_BY_NAME 4
#define TARVIK_REQUEST_FILL_COMBO 5

/* Estimate request block (message 1126); the module owns it and the buffer.
 *   OFFSET SIZE MEANING
 *      0    8   estimate handle; null means the open one, written back
 *      8    2   table id (2 for the estimate's lists)
 *     10    4   record index (0-based); written back by an append
 *     14    2   record type
 *     16    8   record buffer; for requests by name the name text
 *     24    2   record size in bytes
 *     26    2   combo box to fill (request 5)
 */
typedef struct TarvikRequest {
  void* estimate;
  int16_t table;
  int32_t index;
  int16_t type;
  void* buffer;
  uint16_t size;
  uint16_t combo;
} TARVIK_PACKED TarvikRequest;

/* Takeoff pane messages. */
#define TARVIK_PANE_PUSH 1128         /* wParam non-zero add, 0 subtract; lParam TarvikPush* */
#define TARVIK_PANE_MEASURE 1129      /* lParam TarvikMeasure* */
#define TARVIK_PANE_SHOW_FORMULA 1130 /* lParam TarvikFormulaDisplay* */
#define TARVIK_PANE_EVALUATE 1131     /* lParam TarvikEvaluate* */
#define TARVIK_PANE_ROW_ITEM 1132     /* wParam row, lParam TarvikRowItem* */
#define TARVIK_PANE_REPAINT_ROW 1133  /* wParam row, above 65280 the current row */
#define TARVIK_PANE_GET_BASE 1134     /* lParam double* */
#define TARVIK_PANE_RESET_BASE 1135   /* wParam non-zero: recompute the estimate first */
#define TARVIK_PANE_STATE_GET 1136    /* lParam TarvikStateBytes* */
#define TARVIK_PANE_STATE_SET 1137    /* lParam TarvikStateBytes* */
#define TARVIK_PANE_DESCRIPTION 1138  /* wParam buffer size, lParam char* */
#define TARVIK_PANE_WBS_GET 1139      /* wParam table 40..55, lParam uint16_t* */
#define TARVIK_PANE_WBS_SET 1140      /* wParam table 40..55, lParam value (low word) */
#define TARVIK_PANE_RAW_GET 1141      /* wParam 64, lParam uint32_t* */
#define TARVIK_PANE_RAW_SET 1142      /* wParam 64, lParam value */
#define TARVIK_PANE_AUDIT 1143        /* wParam row, lParam a global handle of TarvikAuditBlock */

/* Pane state offsets (messages 1136 and 1137). */
#define TARVIK_PANE_GRID 0
#define TARVIK_PANE_ROW 4
#define TARVIK_PANE_QUANTITY_COLUMN 6
#define TARVIK_PANE_BASE_QUANTITY 16
#define TARVIK_PANE_EVAL 56
#define TARVIK_PANE_FLAGS 176
#define TARVIK_PANE_FORMULA_VIEW 180
#define TARVIK_PANE_REBUILD_WBS 234
#define TARVIK_PANE_ASSEMBLY_ID 236
#define TARVIK_PANE_ASSEMBLY_BUFFER 238 /* a 16-bit global handle */
#define TARVIK_PANE_UNIT_SYSTEM 242
#define TARVIK_PANE_WBS_BLOCK 244

/* Digitizer modes. */
#define TARVIK_DIGI_NONE 0
#define TARVIK_DIGI_COUNT 1
#define TARVIK_DIGI_LENGTH 2
#define TARVIK_DIGI_PERIM 3
#define TARVIK_DIGI_AREA 4

/* 1128: the result and the six variable values. */
typedef struct TarvikPush {
  double values[7];
} TARVIK_PACKED TarvikPush;

/* 1129: a measurement converted for the current formula. */
typedef struct TarvikMeasure {
  double measurement;  /*  0 in */
  double result;       /*  8 out: the result unit's value */
  double vars[6];      /* 16 out */
  int16_t resultMode;  /* 64 out: digitizer mode of the result unit */
  int16_t varModes[6]; /* 66 out */
} TARVIK_PACKED TarvikMeasure;

/* 1130: the current formula shown in the module's own dialog. */
typedef struct TarvikFormulaDisplay {
  uint16_t dialog;   /*  0 */
  uint16_t rows;     /*  2 number of variable rows */
  double* values;    /*  4 result, then one per variable; set to 0 */
  uint16_t resultId; /* 12 the variable rows use the ids after these three */
  uint16_t unitId;   /* 14 */
  uint16_t nameId;   /* 16 */
} TARVIK_PACKED TarvikFormulaDisplay;

/* 1131: the current formula evaluated with the module's values. */
typedef struct TarvikEvaluate {
  double* values;   /*  0 in: the evaluation block (result, six values) */
  const char* text; /*  8 out: the failure's text (the program's), else null */
  uint16_t message; /* 16 out: the failure's number, else 0 */
} TARVIK_PACKED TarvikEvaluate;

/* 1132: a row's item; zeroed by the program first. */
typedef struct TarvikRowItem {
  void* item; /*  0 the 400-byte estimate item */
  void* wbs;  /*  8 its work breakdown values (item byte 340) */
  void* raw;  /* 16 its digitizer raw data (item byte 372) */
  uint8_t spare[16];
} TARVIK_PACKED TarvikRowItem;

/* 1136, 1137: a range of the pane state. */
typedef struct TarvikStateBytes {
  uint16_t offset;
  uint16_t length;
  uint8_t spare[4];
  uint8_t data[1]; /* from offset 8, `length` bytes */
} TARVIK_PACKED TarvikStateBytes;
#define TARVIK_STATE_DATA 8

/* 1143: words 1 and 2 the drawing's width and height in logical units,
 * word 3 a metafile handle. */
typedef struct TarvikAuditBlock {
  uint16_t zero;
  int16_t width;
  int16_t height;
  uint16_t metafile;
} TARVIK_PACKED TarvikAuditBlock;

#if defined(__cplusplus) || (defined(__STDC_VERSION__) && __STDC_VERSION__ >= 201112L)
#ifdef __cplusplus
#define TARVIK_ASSERT static_assert
#else
#define TARVIK_ASSERT _Static_assert
#endif
TARVIK_ASSERT(sizeof(void*) == 8, "the layouts assume 64-bit pointers");
TARVIK_ASSERT(sizeof(TarvikRequest) == 28 && offsetof(TarvikRequest, table) == 8 &&
                  offsetof(TarvikRequest, index) == 10 && offsetof(TarvikRequest, type) == 14 &&
                  offsetof(TarvikRequest, buffer) == 16 && offsetof(TarvikRequest, size) == 24 &&
                  offsetof(TarvikRequest, combo) == 26,
              "request block");
TARVIK_ASSERT(sizeof(TarvikPush) == 56, "push block");
TARVIK_ASSERT(offsetof(TarvikMeasure, result) == 8 && offsetof(TarvikMeasure, vars) == 16 &&
                  offsetof(TarvikMeasure, resultMode) == 64 && offsetof(TarvikMeasure, varModes) == 66 &&
                  sizeof(TarvikMeasure) == 78,
              "measure block");
TARVIK_ASSERT(offsetof(TarvikFormulaDisplay, values) == 4 && offsetof(TarvikFormulaDisplay, resultId) == 12 &&
                  offsetof(TarvikFormulaDisplay, nameId) == 16 && sizeof(TarvikFormulaDisplay) == 18,
              "formula display block");
TARVIK_ASSERT(offsetof(TarvikEvaluate, text) == 8 && offsetof(TarvikEvaluate, message) == 16 &&
                  sizeof(TarvikEvaluate) == 18,
              "evaluate block");
TARVIK_ASSERT(offsetof(TarvikRowItem, wbs) == 8 && offsetof(TarvikRowItem, raw) == 16 && sizeof(TarvikRowItem) == 40,
              "row item block");
TARVIK_ASSERT(offsetof(TarvikStateBytes, data) == TARVIK_STATE_DATA, "state bytes block");
TARVIK_ASSERT(offsetof(TarvikAuditBlock, metafile) == 6 && sizeof(TarvikAuditBlock) == 8, "audit block");
#undef TARVIK_ASSERT
#endif

#ifdef __cplusplus
}
#endif

#endif /* TARVIK_MODULE_H */
