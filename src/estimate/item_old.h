// The 440-byte item of older estimate files and its conversion into the
// current 400-byte item.
#pragma once

#include <cstddef>
#include <cstdint>

#include "estimate/item.h"

inline constexpr int32_t kOldItemSize = 440;

// Where the older item keeps what the conversion reads (byte offsets).
//   16 created (int32)        20 modified (int32)       24 minor section (int32)
//   28 item code (6)          36 quantity (double)      44 takeoff unit (4-byte name)
//   48 formula code (int32)   52 labor mix (12)         64 labor productivity .. material waste (56)
//  120 material unit (4)     124 conversion .. subcontractor total (48)
//  172 equipment mix (12)    184 equipment productivity .. other unit price (48)
//  232 spare unit (4)        236 other total, total unit price, grand total (24)
//  260 description (70)      330 supplier name (36)    366 subcontractor name (34: it meets
//  400 drawing index (int16) 402 location index        the drawing index at 400)
//  404 six further codes (6 x int16)                   416 takeoff data reference (int32)
inline constexpr size_t kOldSupplierOffset = 330;
inline constexpr size_t kOldSubcontractorOffset = 366;
inline constexpr size_t kOldSubcontractorWidth = 34;

// The names an older item keeps as text, which the current item keeps as
// indexes of lists 45 and 46.
struct OldItemNames {
  char supplier[36];
  char subcontractor[36];
};

// Builds the current item from the 440 bytes of an older one: every field 0,
// size 400, type 16, class 16, then the fields above moved to their places,
// the units set from their 4-character names, the item code completed as the
// item editor does. The supplier and subcontractor indexes are left 0; their
// names are returned in *names for the caller to look up.
void ItemFromOld(const uint8_t* old, EstItem* item, OldItemNames* names);

// Completes an item code as the item editor does: a code of 1 to 3
// characters gets leading zeros up to 4 ("7" -> "0007"). At most 5
// characters are kept.
void ItemCodeComplete(char (&code)[6]);
