// The takeoff pane's state: one packed record per pane, owned by the view.
// Extension modules read and write parts of it by byte offset, so the
// offsets below are fixed; the bytes between them and past 692 are the
// pane's own.
//
//   OFFSET SIZE MEANING
//      0    2   grid window (16-bit handle)
//      4    2   current row
//      6    2   quantity column: the last column showing field 104; 0 none
//     16    8   base quantity: the takeoff quantity of the row being changed
//     56   56   evaluation block: the result, then variable values 1 to 6
//    176    1   flags (kPaneFlag...)
//    180   54   formula view: the image's tag and its field offsets
//    234    2   rebuild the work breakdown combos at the next refresh
//    236    2   current assembly id (the item's assembly index; 0 none)
//    238    2   assembly buffer (16-bit global handle)
//    242    2   unit system of the current item (1 metric)
//    244  448   work breakdown block: one 64-byte entry per combo
//
// No field holds a native address: the live formula view is made from the
// tag and the buffer's handle each time it is needed, so bytes written into
// the record from outside can at worst name another image of the buffer.
#pragma once

#include <cstddef>
#include <cstdint>

#include "formula/formula_eval.h"

// Flags byte.
inline constexpr uint8_t kPaneFlagPushed = 0x01;   // a quantity pushed by an extension is being added
inline constexpr uint8_t kPaneFlagAskUnit = 0x02;  // ask the unit question even then

// What the formula view is over (TakeoffViewRecord.tag).
inline constexpr uint16_t kPaneViewNone = 0;
inline constexpr uint16_t kPaneViewTakeoff = 1;   // a FormulaRecord
inline constexpr uint16_t kPaneViewAssembly = 2;  // an AssemblyFormulaImage

inline constexpr int kPaneWbsCombos = 7;
inline constexpr int kPaneWbsEntrySize = 64;
inline constexpr int16_t kPaneWbsFirstTable = 48;

// The stored form of the formula view (54 bytes): what it is over, where the
// image sits in the assembly buffer, and the view's field offsets (for
// readers; the live view is always the canonical one of the tag).
struct TakeoffViewRecord {
  uint16_t tag;         //  0  kPaneView...
  uint16_t imageAt;     //  2  offset of the image in the assembly buffer
  uint16_t fields[12];  //  4  codeAt, flagsAt, nameAt, nameSize, unitAt, nVarsAt, varsAt,
                        //     calledAt, calledSize, lengthAt, streamAt, streamSize
  uint8_t spare[26];    // 28
} __attribute__((packed));
static_assert(sizeof(TakeoffViewRecord) == 54);

// One work breakdown combo's entry (64 bytes).
struct TakeoffWbsEntry {
  int32_t size;   //  0  64
  int16_t flags;  //  4
  int16_t zero6;  //  6
  int16_t table;  //  8
  uint8_t zero10[6];
  char name[36];   // 16  the table's name
  int16_t table2;  // 52  the table number again
  uint8_t zero54[10];
} __attribute__((packed));
static_assert(sizeof(TakeoffWbsEntry) == kPaneWbsEntrySize);
static_assert(offsetof(TakeoffWbsEntry, table) == 8 && offsetof(TakeoffWbsEntry, name) == 16 &&
              offsetof(TakeoffWbsEntry, table2) == 52);

struct TakeoffPaneState {
  uint16_t grid;                        //   0
  uint16_t zero2;                       //   2
  int16_t row;                          //   4
  int16_t quantityColumn;               //   6
  uint8_t own8[8];                      //   8
  double baseQuantity;                  //  16
  uint8_t own24[32];                    //  24
  double eval[kFormulaEvalSlots];       //  56
  uint8_t own112[64];                   // 112
  uint8_t flags;                        // 176
  uint8_t own177[3];                    // 177
  TakeoffViewRecord view;               // 180
  uint16_t rebuildWbs;                  // 234
  int16_t assemblyId;                   // 236
  uint16_t assemblyBuffer;              // 238
  uint16_t zero240;                     // 240
  uint16_t unitSystem;                  // 242
  TakeoffWbsEntry wbs[kPaneWbsCombos];  // 244
  // The pane's own, past what modules may rely on.
  uint16_t pane;        // 692  the pane window
  int16_t evaluated;    // 694  the shown result comes from an evaluation of this formula
  int16_t addEnabled;   // 696  the formula loaded and the row can take a quantity
  int16_t memberCount;  // 698  members of the loaded assembly
  int32_t formulaCode;  // 700  the formula shown (its code; the member number in assembly mode)
} __attribute__((packed));
static_assert(offsetof(TakeoffPaneState, grid) == 0 && offsetof(TakeoffPaneState, row) == 4);
static_assert(offsetof(TakeoffPaneState, quantityColumn) == 6 && offsetof(TakeoffPaneState, baseQuantity) == 16);
static_assert(offsetof(TakeoffPaneState, eval) == 56 && offsetof(TakeoffPaneState, flags) == 176);
static_assert(offsetof(TakeoffPaneState, view) == 180 && offsetof(TakeoffPaneState, rebuildWbs) == 234);
static_assert(offsetof(TakeoffPaneState, assemblyId) == 236 && offsetof(TakeoffPaneState, assemblyBuffer) == 238);
static_assert(offsetof(TakeoffPaneState, unitSystem) == 242 && offsetof(TakeoffPaneState, wbs) == 244);
static_assert(offsetof(TakeoffPaneState, pane) == 692 && sizeof(TakeoffPaneState) == 704);
