// The collation of Windows-1252 texts: three levels (base character, accent,
// case) compared one level at a time over the whole text, then the bytes, so
// that the order is total.
#include "platform/os/collate.h"

#include <cstdint>
#include <cstring>

namespace {

struct Weights {
  uint16_t primary;   // what the character is: blanks and punctuation < digits < letters
  uint8_t secondary;  // its accent, 0 for none
  uint8_t tertiary;   // 0 lower case or no case, 1 upper case
};

constexpr uint16_t kDigitBase = 300;
constexpr uint16_t kLetterBase = 400;

// Base letters of 0xC0..0xFF ('*' for the two signs among them); upper and
// lower rows agree.
constexpr char kLatin1Base[64 + 1] =
    "AAAAAAACEEEEIIIIDNOOOOO*OUUUUYTS"
    "aaaaaaaceeeeiiiidnooooo*ouuuuyty";

Weights Letter(char base, int accent, bool upper) {
  char lower = base >= 'A' && base <= 'Z' ? static_cast<char>(base - 'A' + 'a') : base;
  return {static_cast<uint16_t>(kLetterBase + (lower - 'a')), static_cast<uint8_t>(accent),
          static_cast<uint8_t>(upper ? 1 : 0)};
}

Weights WeightsOf(unsigned char c) {
  if (c >= 'a' && c <= 'z') return Letter(static_cast<char>(c), 0, false);
  if (c >= 'A' && c <= 'Z') return Letter(static_cast<char>(c), 0, true);
  if (c >= '0' && c <= '9') return {static_cast<uint16_t>(kDigitBase + (c - '0')), 0, 0};
  switch (c) {
    case 0x83:
      return Letter('f', 1, false);
    case 0x8A:
      return Letter('S', 1, true);
    case 0x8C:
      return Letter('O', 20, true);
    case 0x8E:
      return Letter('Z', 1, true);
    case 0x9A:
      return Letter('s', 1, false);
    case 0x9C:
      return Letter('o', 20, false);
    case 0x9E:
      return Letter('z', 1, false);
    case 0x9F:
      return Letter('Y', 2, true);
    default:
      break;
  }
  if (c >= 0xC0 && kLatin1Base[c - 0xC0] != '*') {
    // The accent is the position in the code page's row of that letter, so
    // each accented form has its own place right after the plain letter.
    int accent = 1 + ((c - 0xC0) & 0x1F);
    return Letter(kLatin1Base[c - 0xC0], accent, c < 0xE0 && c != 0xDF);
  }
  // Blanks, controls, punctuation and signs keep their code order.
  return {static_cast<uint16_t>(c), 0, 0};
}

// One level over [a, ea) and [b, eb), each also ended by a NUL.
int CompareLevel(const unsigned char* a, const unsigned char* ea, const unsigned char* b, const unsigned char* eb,
                 int level) {
  for (;; ++a, ++b) {
    bool endA = a == ea || !*a, endB = b == eb || !*b;
    if (endA || endB) return endA && endB ? 0 : endA ? -1 : 1;
    if (*a == *b) continue;
    Weights wa = WeightsOf(*a), wb = WeightsOf(*b);
    int x = level == 0 ? wa.primary : level == 1 ? wa.secondary : wa.tertiary;
    int y = level == 0 ? wb.primary : level == 1 ? wb.secondary : wb.tertiary;
    if (x != y) return x < y ? -1 : 1;
  }
}

int Collate(const char* a, size_t na, const char* b, size_t nb, int levels) {
  const auto* ua = reinterpret_cast<const unsigned char*>(a ? a : "");
  const auto* ub = reinterpret_cast<const unsigned char*>(b ? b : "");
  if (!a) na = 0;
  if (!b) nb = 0;
  const unsigned char* ea = ua + na;
  const unsigned char* eb = ub + nb;
  for (int level = 0; level < levels; ++level)
    if (int r = CompareLevel(ua, ea, ub, eb, level); r != 0) return r;
  if (levels < 3) return 0;
  for (; ua != ea && ub != eb && *ua && *ua == *ub; ++ua, ++ub) {
  }
  int ca = ua == ea ? 0 : *ua, cb = ub == eb ? 0 : *ub;
  return ca == cb ? 0 : ca < cb ? -1 : 1;
}

size_t Length(const char* s) { return s ? std::strlen(s) : 0; }

}  // namespace

int lstrcmp(const char* a, const char* b) { return Collate(a, Length(a), b, Length(b), 3); }

int lstrcmpi(const char* a, const char* b) { return Collate(a, Length(a), b, Length(b), 2); }

int TextCollate(const char* a, size_t na, const char* b, size_t nb, bool ignoreCase) {
  return Collate(a, na, b, nb, ignoreCase ? 2 : 3);
}
