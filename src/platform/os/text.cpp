/*
 * Copies, converts and compares single-byte Windows-1252 text. Both directions of the Unicode
 * conversion rest on kHigh for bytes 0x80 to 0x9F and pass other bytes through as equal code
 * points. TextToUtf8 measures the whole result even when the buffer is full, while TextFromUtf8
 * stops at the first problem and reports it. The case functions map byte to byte, so changing case
 * never changes a length.
 */
#include "platform/os/text.h"

#include <cstring>

namespace {

// Code points of bytes 0x80 to 0x9F; the rest of the code page equals Latin-1.
constexpr uint16_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98
};

size_t Utf8Length(uint32_t cp) { return cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4; }

// Decodes one UTF-8 sequence at s[0..n); returns its length, 0 when malformed.
size_t Utf8Decode(const unsigned char* s, size_t n, uint32_t* cp) {
  unsigned char c = s[0];
  size_t len;
  uint32_t v;
  if (c < 0x80) {
    *cp = c;
    return 1;
  } else if (c >= 0xC2 && c < 0xE0) {
    // Lead bytes 0xC0 and 0xC1 are left to the malformed case, since they could only begin
    // overlong forms of ASCII.
    len = 2, v = c & 0x1F;
  } else if (c >= 0xE0 && c < 0xF0) {
    len = 3, v = c & 0x0F;
  } else if (c >= 0xF0 && c < 0xF5) {
    len = 4, v = c & 0x07;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the input is malformed; testing this first keeps the loop
  // inside s[0..n).
  if (n < len) return 0;
  for (size_t i = 1; i < len; ++i) {
    if ((s[i] & 0xC0) != 0x80) return 0;
    // Each continuation byte adds six bits: E2 82 AC gives 0x2, then 0x82, then 0x20AC.
    v = (v << 6) | (s[i] & 0x3F);
  }
  // Overlong forms, surrogates and values past U+10FFFF are malformed.
  if ((len == 3 && v < 0x800) || (len == 4 && (v < 0x10000 || v > 0x10FFFF)) || (v >= 0xD800 && v <= 0xDFFF)) return 0;
  *cp = v;
  return len;
}

}  // namespace

size_t TextCopy(char* dst, size_t size, const char* src) { return TextCopyN(dst, size, src, SIZE_MAX); }

size_t TextCopyN(char* dst, size_t size, const char* src, size_t n) {
  if (size == 0) return 0;
  size_t len = 0;
  if (src)
    while (len + 1 < size && len < n && src[len]) ++len;
  // memmove allows `src` to overlap `dst`, and a null `src` has left `len` at 0, so the result is
  // the empty text.
  std::memmove(dst, src ? src : "", len);
  dst[len] = '\0';
  return len;
}

size_t TextFieldLength(const char* field, size_t width) {
  const void* nul = std::memchr(field, 0, width);
  return nul ? static_cast<size_t>(static_cast<const char*>(nul) - field) : width;
}

uint32_t TextCharToUnicode(unsigned char c) { return c >= 0x80 && c < 0xA0 ? kHigh[c - 0x80] : c; }

int TextCharFromUnicode(uint32_t cp) {
  // U+0080 to U+009F must go through the table: U+0081 is found there, but U+0080 is not and gives
  // -1, because byte 0x80 stands for U+20AC.
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<int>(cp);
  for (int i = 0; i < 32; ++i)
    if (kHigh[i] == cp) return 0x80 + i;
  return -1;
}

size_t TextToUtf8(const char* src, size_t n, char* out, size_t size) {
  size_t need = 0;     // length of the whole conversion
  size_t written = 0;  // bytes placed in `out`; stops growing at the first character that does not fit
  bool full = false;
  for (size_t i = 0; i < n; ++i) {
    uint32_t cp = TextCharToUnicode(static_cast<unsigned char>(src[i]));
    size_t len = Utf8Length(cp);
    need += len;
    // Using >= keeps a byte for the NUL: a three-byte character fits in a size of 4 but not of 3.
    // Once `full` is set, shorter characters later on are not placed either, so the output stays a
    // prefix of the text and never ends inside a character.
    if (full || written + len >= size) {
      full = true;
      continue;
    }
    char* o = out + written;
    if (len == 1) {
      o[0] = static_cast<char>(cp);
    } else if (len == 2) {
      o[0] = static_cast<char>(0xC0 | (cp >> 6));
      o[1] = static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      // Three bytes are the most needed, as each code point from TextCharToUnicode is below
      // 0x10000.
      o[0] = static_cast<char>(0xE0 | (cp >> 12));
      o[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      o[2] = static_cast<char>(0x80 | (cp & 0x3F));
    }
    written += len;
  }
  if (size > 0) out[written] = '\0';
  return need;
}

TextStatus TextFromUtf8(const char* src, size_t n, char* out, size_t size, size_t* written) {
  const auto* s = reinterpret_cast<const unsigned char*>(src);
  size_t o = 0;
  TextStatus status = kTextOk;
  for (size_t i = 0; i < n;) {
    uint32_t cp;
    size_t len = Utf8Decode(s + i, n - i, &cp);
    if (len == 0) {
      status = kTextBadUtf8;
      break;
    }
    int c = TextCharFromUnicode(cp);
    if (c < 0) {
      status = kTextUnmapped;
      break;
    }
    // Tested after decoding and mapping, so a malformed or unmapped character is reported as such
    // even when the buffer is already full.
    if (o + 1 >= size) {
      status = kTextTruncated;
      break;
    }
    out[o++] = static_cast<char>(c);
    i += len;
  }
  if (size > 0) out[o] = '\0';
  if (written) *written = o;
  return status;
}

char TextUpperChar(char ch) {
  auto c = static_cast<unsigned char>(ch);
  if (c >= 'a' && c <= 'z') return static_cast<char>(c - 32);
  // Capitals lie 32 below their small letters here. 0xF7 is the division sign, not a letter, and
  // must not turn into 0xD7, the multiplication sign.
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<char>(c - 32);
  switch (c) {
    case 0x9A:
      return static_cast<char>(0x8A);  // s caron
    case 0x9C:
      return static_cast<char>(0x8C);  // oe
    case 0x9E:
      return static_cast<char>(0x8E);  // z caron
    // Needs its own case: 32 less would be 0xDF, the sharp s.
    case 0xFF:
      return static_cast<char>(0x9F);  // y diaeresis
    default:
      return ch;
  }
}

char TextLowerChar(char ch) {
  auto c = static_cast<unsigned char>(ch);
  if (c >= 'A' && c <= 'Z') return static_cast<char>(c + 32);
  // 0xDF, the sharp s, stays outside the range because it is already a small letter.
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<char>(c + 32);
  switch (c) {
    case 0x8A:
      return static_cast<char>(0x9A);
    case 0x8C:
      return static_cast<char>(0x9C);
    case 0x8E:
      return static_cast<char>(0x9E);
    case 0x9F:
      return static_cast<char>(0xFF);
    default:
      return ch;
  }
}

void TextUpper(char* s) {
  for (; *s; ++s) *s = TextUpperChar(*s);
}

int TextCompareNoCase(const char* a, const char* b) {
  for (;; ++a, ++b) {
    auto ca = static_cast<unsigned char>(TextLowerChar(*a));
    auto cb = static_cast<unsigned char>(TextLowerChar(*b));
    // A NUL in both texts ends the loop with 0. When one text is a prefix of the other, its NUL
    // makes it the smaller. The bytes are compared unsigned, so accented letters sort after ASCII.
    if (ca != cb || ca == 0) return ca - cb;
  }
}
