/*
 * Reads texts out of an estimate information block without changing it. TextStart turns a text
 * number into a byte position, with the block size standing for "no text", and EstimateInfoText
 * copies from there; the building size is parsed from text fetched the same way.
 */
#include "estimate/estimate_info.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

constexpr size_t kOffsets = 18;
constexpr size_t kArea = 64;

// Where text `n` starts in the block, and how far it may run.
size_t TextStart(const uint8_t* block, int n) {
  if (n < 0 || n > kEstimateInfoUnit) return kEstimateInfoSize;
  int field = n == kEstimateInfoUnit ? kEstimateInfoBuildingSize : n;
  uint16_t offset;
  memcpy(&offset, block + kOffsets + 2 * static_cast<size_t>(field), sizeof offset);
  size_t at = kArea + offset;
  if (at >= kEstimateInfoSize) return kEstimateInfoSize;
  // The unit has no offset of its own: with the building size "1200" at byte 100, its NUL is at
  // 104 and the unit starts at 105.
  if (n == kEstimateInfoUnit) {
    const void* nul = memchr(block + at, '\0', kEstimateInfoSize - at);
    at = nul ? static_cast<size_t>(static_cast<const uint8_t*>(nul) - block) + 1 : kEstimateInfoSize;
  }
  return at;
}

}  // namespace

size_t EstimateInfoText(const uint8_t* block, int n, char* out, size_t size) {
  if (!out || size == 0) return 0;
  out[0] = '\0';
  if (!block) return 0;
  size_t at = TextStart(block, n), len = 0;
  while (at + len < kEstimateInfoSize && block[at + len] != '\0' && len + 1 < size) {
    out[len] = static_cast<char>(block[at + len]);
    ++len;
  }
  out[len] = '\0';
  return len;
}

double EstimateInfoBuildingSize(const uint8_t* block, char* unit, size_t unitSize) {
  if (unit && unitSize) EstimateInfoText(block, kEstimateInfoUnit, unit, unitSize);
  char text[kEstimateInfoSize];
  EstimateInfoText(block, kEstimateInfoBuildingSize, text, sizeof text);
  char digits[33];
  size_t n = 0;
  // "12,500" becomes "12500"; strtod would otherwise stop at the comma and give 12.
  for (const char* p = text; *p && n < 32; ++p)
    if (*p != ',' && *p != ' ' && *p != '\t') digits[n++] = *p;
  digits[n] = '\0';
  double v = strtod(digits, nullptr);
  // Text such as "inf" or "1e999" parses as infinity and gives 0.
  return std::isfinite(v) ? v : 0.0;
}
