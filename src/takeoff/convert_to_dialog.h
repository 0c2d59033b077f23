// "Convert To" (dialog 17): how to convert a custom unit the program does not
// know into the other unit system; the user's answer to the unit
// conversion's question.
#pragma once

#include <cstdint>

#include "formula/unit_convert.h"

inline constexpr int kConvertToDialog = 17;
// Controls.
inline constexpr int kConvertToText = 1701, kConvertToLabel = 1702, kConvertToUnit = 1703, kConvertToFactor = 1704;
inline constexpr int kConvertToIgnore = 1705;

// Asks about `unit` (target 0 English, 1 Metric): kUnitAnswerConvert with
// *answer filled, kUnitAnswerIgnore or kUnitAnswerCancel (also when the
// window is closed). A factor that is not a positive number is refused with
// message 129 and the dialog stays.
int ConvertToDialogRun(uintptr_t owner, const char* unit, int target, UnitConvertAnswer* answer);

// Makes the dialog the answer of the conversion question, owned by `owner`.
void ConvertToDialogInstall(uintptr_t owner);
