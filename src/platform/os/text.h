// Text: every `char` text in files, records, messages and windows is
// Windows-1252, one byte a character, so fixed field widths are character
// counts. Conversion to and from Unicode happens only at the edges (the
// window layer, the companions' CSV and JSON) through these functions.
#pragma once

#include <cstddef>
#include <cstdint>

// Copies `src` into `dst` (capacity `size`, NUL included), cutting it when it
// is too long; always terminates when size > 0. Returns the length copied.
size_t TextCopy(char* dst, size_t size, const char* src);
// The same for at most `n` bytes of `src` (stops early at a NUL).
size_t TextCopyN(char* dst, size_t size, const char* src, size_t n);
// Length of a fixed-width field: the bytes before the first NUL, at most `width`.
size_t TextFieldLength(const char* field, size_t width);

// The Unicode code point of a Windows-1252 byte. The five bytes the code page
// leaves undefined map to the C1 controls of the same value, so every byte
// survives a round trip.
uint32_t TextCharToUnicode(unsigned char c);
// The Windows-1252 byte of a code point, or -1 when it has none.
int TextCharFromUnicode(uint32_t cp);

enum TextStatus : int {
  kTextOk = 0,
  kTextUnmapped = 1,   // a character with no Windows-1252 form
  kTextBadUtf8 = 2,    // malformed UTF-8
  kTextTruncated = 3,  // the output buffer was too small
};

// Converts `n` bytes of Windows-1252 to UTF-8 into `out` (capacity `size`,
// NUL included). Returns the length the full conversion needs (so a result of
// `size` or more means it was cut, as with snprintf).
size_t TextToUtf8(const char* src, size_t n, char* out, size_t size);
// Converts `n` bytes of UTF-8 into Windows-1252 in `out`. Refuses (without a
// partial result beyond *written) characters that have no Windows-1252 form.
TextStatus TextFromUtf8(const char* src, size_t n, char* out, size_t size, size_t* written = nullptr);

// Case rules of Windows-1252 letters (ASCII, the Latin-1 letters, and the
// letters of 0x80-0x9F such as S and Z with caron).
char TextUpperChar(char c);
char TextLowerChar(char c);
void TextUpper(char* s);
// Compares without regard to case; <0, 0 or >0 like strcmp.
int TextCompareNoCase(const char* a, const char* b);
