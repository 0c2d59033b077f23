// The Estimate Information dialog (dialog 20) and command 600 that runs it
// on the open estimate's information block.
#pragma once

#include <cstdint>

#include "platform/os/code.h"
#include "platform/ui/win_types.h"

struct EstFileHandle;

// The dialog's controls. The template uses them: do not renumber.
inline constexpr int kInfoFirstEditId = 10000;  // 10000..10011: the twelve texts
inline constexpr int kInfoUnitId = 9999;
inline constexpr int kInfoPrintId = 20002;  // "Pr&int..."

// Runs the dialog on `block` (1046 bytes): 0 after OK (the block holds the
// typed texts), 2 when cancelled (the block untouched), 32 without a block.
// "Pr&int..." prints the typed texts as a cover sheet and leaves the block
// alone.
[[nodiscard]] Code EstimateInfoEdit(HWND owner, uint8_t* block);

// Command 600: reads the block, runs the dialog and, after OK, writes it
// (which marks the estimate changed). 128 without an estimate; a read or
// write failure gives its code.
[[nodiscard]] Code EstimateInfoCommand(HWND owner, EstFileHandle* h);
