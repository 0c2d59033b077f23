// The markup dialogs: "Edit Net Markups" (dialog 11), "Edit Gross Markups"
// (22) and "Edit Sales Tax" (41), each over its kind's records of table
// (2,20), one record at a time.
//
// Accept and Done store the shown record (written in place, or appended when
// it is new; an empty record is not stored); Next, Prev and the record
// counter move; New starts an empty record of the kind while the estimate
// has fewer than 100 markups; Delete deletes the shown record. After the
// dialog the markups are loaded again (grouped by kind), the gross-costs
// sort tables dropped and the item cache emptied; the caller refreshes what
// it shows.
#pragma once

#include <cstdint>

#include "platform/os/code.h"
#include "platform/ui/win_types.h"

struct EstFileHandle;

// Controls.
inline constexpr int kMarkupAcceptId = 1;
inline constexpr int kMarkupCancelId = 2;
inline constexpr int kMarkupDoneId = 229;
inline constexpr int kMarkupNextId = 222;
inline constexpr int kMarkupPrevId = 223;
inline constexpr int kMarkupNewId = 226;
inline constexpr int kMarkupDeleteId = 227;
inline constexpr int kMarkupCounterId = 299;
inline constexpr int kMarkupNameId = 1410;
inline constexpr int kMarkupPercentId = 503;
inline constexpr int kMarkupAmountId = 504;
inline constexpr int kMarkupAsPercentId = 280;
inline constexpr int kMarkupAsLumpSumId = 281;
inline constexpr int kMarkupRangeId = 252;  // "Calculate on CSI &Range", or "Apply Tax to &Bonds"
inline constexpr int kMarkupFromId = 510;
inline constexpr int kMarkupToId = 511;
inline constexpr int kMarkupAllId = 245;
inline constexpr int kMarkupLaborId = 240;  // 240..244: labor, materials, subs, equipment, other

// Runs the dialog of `kind` (kMarkupNet, kMarkupGross or kMarkupTax) over
// the open estimate, showing the record at table index `atIndex` first when
// it is of that kind (else the first one). 0 when done or cancelled; 128
// without an estimate; 65281 when there is no memory for the dialog; the
// store's code when a record cannot be read or written (shown by the caller).
[[nodiscard]] Code MarkupDialogRun(HWND owner, EstFileHandle* h, int16_t kind, int32_t atIndex);

// The bonds' dialog, "Edit Bonds" (dialog 12), over table (2,21): the name
// and a grid of the five steps (limit, rate), the same buttons and counter.
// The step count is recomputed when the record is read. Codes as above.
inline constexpr int kBondStepsGridId = 300;
[[nodiscard]] Code BondDialogRun(HWND owner, EstFileHandle* h, int32_t atIndex);

// Registers what the dialogs need (the Spin and Spread classes).
void MarkupDialogsRegister();
