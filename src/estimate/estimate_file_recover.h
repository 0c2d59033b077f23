// Untitled estimates left behind: a new estimate lives in a temporary file
// ("EstXXXX.tmp" in the temporary directory) that File Close deletes. When a
// run ends without closing it (a crash, a power loss, a kill), the file stays,
// and because every change is written through it holds the estimate as it
// was, less the item edits still waiting in the cache. At the next start the
// program offers such files back.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/os/code.h"

struct EstimateDoc;

// A temporary estimate that no running program holds.
struct EstimateLeftBehind {
  char name[256];
  int64_t modified;  // seconds since 1970
};

// Fills `out` (room for `max`) with the temporary estimates in the temporary
// directory that the user owns, that no handle holds and that pass the
// file check, newest first; returns how many were found (at most `max`).
int EstimateLeftBehindFind(EstimateLeftBehind* out, int max);

// Offers each one, newest first, through g_hookEstimateRecoverOffer until one
// is opened or the user says later: an opened one becomes `doc`'s open
// estimate, untitled (saved with Save As, deleted when closed unsaved); one
// the user does not want is deleted. Call it at start, before any estimate is
// open. Gives 0 when one was opened, 6 when none was, else the failure shown.
[[nodiscard]] Code EstimateLeftBehindOffer(EstimateDoc* doc);
