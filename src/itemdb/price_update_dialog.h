// The Update Prices command and its dialog "Tarvik - Update Database
// Prices" (dialog 38): the price file, the price column, the log choice,
// and while it runs the status text and the progress bar.
#pragma once

#include "platform/os/code.h"
#include "platform/ui/win_types.h"

inline constexpr int kPriceUpdateDialog = 38;
// clang-format off
inline constexpr int kPriceFileBox = 1411, kPriceBrowse = 9751, kPriceLogCheck = 330;
inline constexpr int kPriceFirstColumn = 331;  // 331..335, the columns of price_file.h in order
inline constexpr int kPriceStatus = 339, kPriceProgress = 2100;
// clang-format on

// The choices kept from one run of the dialog to the next (not saved).
struct PriceUpdateChoices {
  char file[1024];
  int column;
  bool log;
};
PriceUpdateChoices* PriceUpdateChoicesKept();

// The command: 569 when the open database cannot be written, else the
// dialog (its failures shown inside it); 0 or 2.
[[nodiscard]] Code PriceUpdateCommand(HWND owner);
