// The Merge command of the Database menu and its dialog "Tarvik - Merge
// Databases" (dialog 18): the source and destination names, Merge, and the
// status with the counters while the merge runs.
#pragma once

#include "platform/os/code.h"
#include "platform/ui/win_types.h"

inline constexpr int kDbMergeDialog = 18;
// clang-format off
inline constexpr int kDbMergeSource = 2000, kDbMergeDest = 2004;
inline constexpr int kDbMergeBrowseSource = 320, kDbMergeBrowseDest = 321;
inline constexpr int kDbMergeCode = 180, kDbMergeRead = 181, kDbMergeName = 182, kDbMergeStatus = 183;
inline constexpr int kDbMergeWritten = 184;
// clang-format on

// The counters and texts are painted at most this often while it runs.
inline constexpr uint32_t kDbMergePaintMs = 50;

// The command: the dialog; afterwards, when the default database could not
// be opened again, the Database Open command is posted to `owner`. 0 or 2.
[[nodiscard]] Code DbMergeCommand(HWND owner);
