// Derived data: sort tables, their generated rows, the scratch records and
// the free list are rebuilt from the items, so writing them is not a change
// the user made. Whoever writes only derived data brackets the work:
//
//   uint16_t was = EstDerivedBegin(h);   // after flushing the item cache
//   ... build, drop, rewrite sums ...
//   EstDerivedEnd(h, was);
//
// and the file's changed bit ends as it was before.
#pragma once

#include <cstdint>

struct EstFileHandle;

// The changed bit as it is now.
uint16_t EstDerivedBegin(const EstFileHandle* h);
// Puts the changed bit back to what EstDerivedBegin gave.
void EstDerivedEnd(EstFileHandle* h, uint16_t was);
