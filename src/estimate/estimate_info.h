// The texts of the estimate information block (1046 bytes): twelve
// NUL-terminated texts in a 982-byte area at offset 64, found by their
// offsets at 18, and the building size unit right after the building size.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr int32_t kEstimateInfoSize = 1046;
inline constexpr int kEstimateInfoFields = 12;  // project name .. building size
inline constexpr int kEstimateInfoBuildingSize = 11;
inline constexpr int kEstimateInfoUnit = 12;  // the text after the building size

// Copies text `n` (0..11, or kEstimateInfoUnit) of `block` into `out`,
// cutting it at `size` - 1 characters; a text that runs to the end of the
// block without a NUL ends there, and an offset outside the area gives the
// empty text. Returns the length copied.
size_t EstimateInfoText(const uint8_t* block, int n, char* out, size_t size);

// The building size: its text without commas and blanks (at most 32
// characters kept) read as a decimal number, 0 when there is none or it is
// not finite; the unit text into `unit` (may be null).
double EstimateInfoBuildingSize(const uint8_t* block, char* unit, size_t unitSize);
