// The grid's cursors, loaded from the resources with the first grid and
// destroyed with the last one.
#include "platform/ui/window.h"
#include "sheet/spread_state.h"

namespace {

// In the order of SpreadCursor. The column-label strip shows "RLABEL" and the
// row-label strip "CLABEL".
const char* const kNames[kCursorCount] = {"SHEET", "CEDGE", "RLABEL", "CLABEL"};
HCURSOR g_cursors[kCursorCount];
int g_users = 0;

}  // namespace

void SpreadCursorsAcquire() {
  if (g_users++ > 0) return;
  for (int i = 0; i < kCursorCount; ++i) g_cursors[i] = LoadCursor(0, reinterpret_cast<uintptr_t>(kNames[i]));
}

void SpreadCursorsRelease() {
  if (g_users == 0 || --g_users > 0) return;
  for (HCURSOR& c : g_cursors) {
    if (c) DestroyCursor(c);
    c = 0;
  }
}

HCURSOR SpreadCursorGet(SpreadCursor which) {
  HCURSOR c = g_cursors[which];
  return c ? c : LoadCursor(0, IDC_ARROW);
}
