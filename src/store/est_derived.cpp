// Keeping derived writes from counting as changes.
#include "store/est_derived.h"

#include "store/est_handle.h"

uint16_t EstDerivedBegin(const EstFileHandle* h) { return static_cast<uint16_t>(h->state & kEstStateChanged); }

void EstDerivedEnd(EstFileHandle* h, uint16_t was) {
  h->state = static_cast<uint16_t>((h->state & ~kEstStateChanged) | (was & kEstStateChanged));
}
