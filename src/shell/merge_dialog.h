// The Merge Estimates dialog (dialog 15) of File Merge: the estimate to
// merge from and, with "Merge Only", the parts to take.
#pragma once

#include "platform/ui/window.h"

struct MergeRequest;

inline constexpr int kMergeDialog = 15;
// clang-format off
inline constexpr int kMergeName = 1411, kMergeBrowse = 224, kMergeOnly = 270;
inline constexpr int kMergeFirstPart = 271;  // 271..275: the parts, in the order of EstFileCopy's bits
inline constexpr int kMergePartCount = 5;
// clang-format on

// Shows the dialog starting from `request` (its name in "File Name") and,
// on OK, fills it: the name with ".est" added when it has no extension, and
// the parts (all of them unless "Merge Only" is checked). False on Cancel,
// and for "Merge Only" with no part checked.
bool MergeDialogRun(HWND owner, MergeRequest* request);
