// The Modify Cells dialog (dialog 16): how every selected cell of one column
// changes — a percentage or an amount added, a replacement text, or the rows
// converted to English or Metric units — and whether empty cells stay.
#pragma once

#include "platform/ui/window.h"

inline constexpr int kModifyDialog = 16;
// clang-format off
inline constexpr int kModifyPercent = 9300, kModifyAmount = 9301, kModifyReplaceButton = 9302;
inline constexpr int kModifyEnglish = 9303, kModifyMetric = 9304;  // the two conversions, in that order
inline constexpr int kModifyLabel = 9305;                          // the amount field's label
inline constexpr int kModifyText = 9306;                           // the amount or replacement text
inline constexpr int kModifySkipEmpty = 9307;
// clang-format on
inline constexpr int kModifyTextSize = 80;

struct ModifyRequest {
  char text[kModifyTextSize];  // in: the current cell's text; out: the amount or the replacement
  bool canConvert;             // in: the column is one the unit conversions apply to
  int mode;                    // out: 0 add percentage, 1 add amount, 2 replace, 4 convert
  int system;                  // out, with mode 4: 0 English, 1 Metric
  bool skipEmpty;              // out: "Don't Modify Empty Cells"
};

// Shows the dialog with Replace chosen and `request->text` in the text field;
// on OK fills the request. False on Cancel.
bool ModifyCellsDialogRun(HWND owner, ModifyRequest* request);
