// Taking typed texts into an estimate information block: the twelve texts
// and the building size unit packed one after another into the 982-byte
// area at offset 64, each field's offset stored at 18 + 2n.
//
// What does not fit is cut at the end of the area, and one byte stays
// reserved for the NUL of every text still to come, so that every field
// reads its own text (cut) or the empty text, never another field's.
#pragma once

#include <cstdint>

#include "estimate/estimate_info.h"

inline constexpr int32_t kEstimateInfoAreaAt = 64;
inline constexpr int32_t kEstimateInfoAreaSize = 982;

// Packs `texts` (kEstimateInfoFields of them; null reads as empty) and
// `unit` into `block` (kEstimateInfoSize bytes, its header left alone; the
// area and the offsets are rewritten).
void EstimateInfoPack(uint8_t* block, const char* const* texts, const char* unit);
