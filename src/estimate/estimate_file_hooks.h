// What the estimate file commands ask and tell the user: the questions, the
// failure messages, the file dialog, the Merge Estimates dialog, the title,
// the sheet and the hourglass. The main window replaces these quiet defaults;
// tests set their own. CoreInit restores the defaults.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/os/code.h"
#include "platform/os/hook.h"

// Buttons and icon of a question (the classic message box styles).
inline constexpr unsigned kAskYesNo = 0x0004;
inline constexpr unsigned kAskYesNoCancel = 0x0003;
inline constexpr unsigned kAskQuestionIcon = 0x0020;
inline constexpr unsigned kAskDefaultSecond = 0x0100;  // No is the default button

// Answers, as the message box gives them.
inline constexpr int kAnswerYes = 6;
inline constexpr int kAnswerNo = 7;
inline constexpr int kAnswerCancel = 2;

// Asks message `message` formatted with `name` (when the text has a "%s")
// with the buttons of `style`; returns the answer. The quiet default never
// loses work and never changes a file unasked: it declines (No, or Cancel
// for message 18), except for message 17, which it answers Yes so that a
// temporary estimate is offered to the file dialog rather than thrown away.
extern Hook<int(uintptr_t owner, Code message, const char* name, unsigned style)> g_hookEstimateAsk;

// Shows failure `code` (its message formatted with `name`). Quiet default.
extern Hook<void(uintptr_t owner, Code code, const char* name)> g_hookEstimateShowMessage;

// The common open (save false) or save dialog: starts from `name`, shows the
// file type list `filter` (file_filter.h) and a `title` (null: the standard
// one). Writes the chosen name into `name` and returns true; false when
// cancelled. Quiet default: cancelled.
extern Hook<bool(uintptr_t owner, bool save, char* name, size_t size, int filter, const char* title)> g_hookFileDialog;

// Refreshes the main window's title after the open estimate or its name
// changed; refreshes the sheet after a merge. Quiet defaults.
extern Hook<void(uintptr_t owner)> g_hookEstimateTitleRefresh;
extern Hook<void(uintptr_t owner)> g_hookEstimateSheetRefresh;

// Shows (true) or takes away (false) the hourglass cursor. Quiet default.
extern Hook<void(bool busy)> g_hookEstimateBusy;

// The request the Merge Estimates dialog fills.
struct MergeRequest {
  char name[256];  // the source file; ".est" is added to a name without extension
  int parts;       // EstFileCopy's parts (est_copy.h); all when "Merge Only" is not checked
};
// Shows the Merge Estimates dialog ("File Name" starts as "default") and
// fills `request`; false when cancelled. Quiet default: cancelled.
extern Hook<bool(uintptr_t owner, MergeRequest* request)> g_hookMergeDialog;

// Answers for an untitled estimate that a run which ended without closing it
// left behind (estimate_file_recover.h).
inline constexpr int kRecoverOpen = kAnswerYes;      // open it again, untitled
inline constexpr int kRecoverDelete = kAnswerNo;     // the user does not want it: delete it
inline constexpr int kRecoverLater = kAnswerCancel;  // leave it, and offer no more now
// Offers the estimate in the temporary file `name`, last changed at
// `modified` (seconds since 1970), back to the user. The quiet default
// answers kRecoverLater: nothing is opened and nothing deleted.
extern Hook<int(uintptr_t owner, const char* name, int64_t modified)> g_hookEstimateRecoverOffer;
