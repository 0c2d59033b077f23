// Clipboard bytes between Windows-1252 CF_TEXT, UTF-8 and MIME types.
#include "platform/ui/clipboard_data.h"

#include <cstdint>
#include <cstring>

#include "platform/os/text.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/global_memory.h"

namespace {

// One code point from UTF-8 at `s` (n > 0 bytes left). Returns the bytes
// used, 0 for a malformed sequence (a stray continuation byte, a cut or
// overlong sequence, a surrogate, beyond U+10FFFF).
size_t Utf8Next(const unsigned char* s, size_t n, uint32_t* cp) {
  unsigned char c = s[0];
  if (c < 0x80) {
    *cp = c;
    return 1;
  }
  size_t len;
  uint32_t v, min;
  if ((c & 0xE0) == 0xC0) {
    len = 2, v = c & 0x1F, min = 0x80;
  } else if ((c & 0xF0) == 0xE0) {
    len = 3, v = c & 0x0F, min = 0x800;
  } else if ((c & 0xF8) == 0xF0) {
    len = 4, v = c & 0x07, min = 0x10000;
  } else {
    return 0;
  }
  if (n < len) return 0;
  for (size_t i = 1; i < len; ++i) {
    if ((s[i] & 0xC0) != 0x80) return 0;
    v = (v << 6) | (s[i] & 0x3F);
  }
  if (v < min || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return 0;
  *cp = v;
  return len;
}

void Utf8Append(std::string* out, uint32_t cp) {
  if (cp < 0x80) {
    *out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    *out += static_cast<char>(0xC0 | (cp >> 6));
    *out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    // Windows-1252 reaches no further than the Basic Multilingual Plane.
    *out += static_cast<char>(0xE0 | (cp >> 12));
    *out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    *out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::string Hex(const char* name) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  for (const char* p = name; *p; ++p) {
    unsigned char c = static_cast<unsigned char>(*p);
    out += kDigits[c >> 4];
    out += kDigits[c & 15];
  }
  return out;
}

}  // namespace

std::string ClipTextFromUtf8(const char* utf8, size_t n) {
  std::string out;
  out.reserve(n + n / 8 + 1);
  const auto* s = reinterpret_cast<const unsigned char*>(utf8);
  size_t i = 0;
  while (i < n) {
    uint32_t cp = 0;
    size_t len = Utf8Next(s + i, n - i, &cp);
    if (len == 0) {
      out += '?';
      ++i;
      continue;
    }
    i += len;
    if (cp == '\r' || cp == '\n') {
      // CR LF, a lone LF and a lone CR are each one line end.
      if (cp == '\r' && i < n && s[i] == '\n') ++i;
      out += "\r\n";
      continue;
    }
    int c = cp == 0 ? -1 : TextCharFromUnicode(cp);
    out += c >= 0 ? static_cast<char>(c) : '?';
  }
  return out;
}

std::string ClipTextToUtf8(const char* text, size_t n) {
  std::string out;
  for (size_t i = 0; i < n && text[i]; ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\r' && i + 1 < n && text[i + 1] == '\n') continue;
    Utf8Append(&out, TextCharToUnicode(c));
  }
  return out;
}

std::string ClipMimeOfName(const char* name) {
  std::string n = name ? name : "";
  if (n.size() > 6 && TextCompareNoCase(n.substr(0, 6).c_str(), "tarvik") == 0) n = n.substr(6);
  std::string out;
  for (char ch : n) {
    unsigned char c = static_cast<unsigned char>(ch);
    bool upper = c >= 'A' && c <= 'Z';
    if (upper && !out.empty() && out.back() != '-') out += '-';
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
      out += static_cast<char>(upper ? c - 'A' + 'a' : c);
    else if (!out.empty() && out.back() != '-')
      out += '-';
  }
  while (!out.empty() && out.back() == '-') out.pop_back();
  if (out.empty()) out = "x" + Hex(n.c_str());
  return "application/x-tarvik-" + out;
}

HGLOBAL ClipBlockFromForeign(UINT format, const char* bytes, size_t n) {
  std::string text;
  const char* data = bytes;
  size_t size = n;
  if (format == CF_TEXT || format == CF_OEMTEXT) {
    text = ClipTextFromUtf8(bytes, n);
    data = text.c_str();
    size = text.size() + 1;  // with its NUL
  }
  HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE | GMEM_SHARE, size);
  if (!mem || size == 0) return mem;  // an empty block has no address to lock
  void* p = GlobalLock(mem);
  if (!p) {
    GlobalFree(mem);
    return 0;
  }
  memcpy(p, data, size);
  GlobalUnlock(mem);
  return mem;
}
