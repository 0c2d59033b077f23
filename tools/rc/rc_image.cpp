// ICON, BITMAP and CURSOR sections (PNG or XPM files), and data resources
// (RCDATA and named types such as FILTER) from a file or written inline.
#include <cstdlib>
#include <cstring>

#include "platform/os/resource_format.h"
#include "rc_script.h"

namespace {

// Image sides are capped at 4096, so both sizes fit the header's 16-bit fields and a hotspot, at
// most 4095, fits a signed 16-bit one.
constexpr int kMaxImageSide = 4096;
// 16u << 20 is 16,777,216 bytes. The same cap serves files named in the script and data written
// inline.
constexpr size_t kMaxFileBytes = 16u << 20;

// Keeps the trailing slash, so a file name can be appended directly: "res/app.rc" gives "res/",
// and "app.rc" gives an empty string.
std::string DirOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// A file named in the script, relative to the script that names it.
bool ReadNamedFile(RcParser* p, const RcToken& name, std::string* bytes) {
  // The lexer turns \0 in a literal into a real NUL byte, which would cut the path short once it
  // is handled as a C string.
  if (name.text.empty() || name.text.find('\0') != std::string::npos) return p->Fail(name, "bad file name");
  // name.file is the file the token was lexed from, so a name inside an included script resolves
  // against that script's own directory: "b.png" named in "res/a.rc" becomes "res/b.png".
  std::string path = name.text[0] == '/' ? name.text : DirOf(name.file) + name.text;
  if (!p->readFile(path, bytes)) return p->Fail(name, "cannot open " + name.text);
  if (bytes->size() > kMaxFileBytes) return p->Fail(name, name.text + " is larger than 16 MB");
  return true;
}

// Reads a big-endian number, the byte order PNG uses; 00 00 01 00 gives 256. The caller must have
// checked that four bytes exist at `at`. The casts through unsigned char stop bytes above 7F from
// being sign-extended.
uint32_t Be32(const std::string& b, size_t at) {
  return static_cast<uint32_t>(static_cast<unsigned char>(b[at])) << 24 |
         static_cast<uint32_t>(static_cast<unsigned char>(b[at + 1])) << 16 |
         static_cast<uint32_t>(static_cast<unsigned char>(b[at + 2])) << 8 |
         static_cast<uint32_t>(static_cast<unsigned char>(b[at + 3]));
}

// The CRC-32 that PNG stores after each chunk, over the n bytes from `at`, which must lie within
// b. The table is filled on the first call and reused afterwards.
uint32_t Crc32(const std::string& b, size_t at, size_t n) {
  static uint32_t table[256];
  static bool ready = false;
  if (!ready) {
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      table[i] = c;
    }
    ready = true;
  }
  uint32_t c = 0xFFFFFFFFu;
  for (size_t i = at; i < at + n; ++i) c = table[(c ^ static_cast<unsigned char>(b[i])) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

// The quoted strings of an XPM file, comments skipped.
bool XpmStrings(const std::string& b, std::vector<std::string>* out, std::string* why) {
  for (size_t i = 0; i < b.size();) {
    if (b.compare(i, 2, "/*") == 0) {
      size_t end = b.find("*/", i + 2);
      if (end == std::string::npos) return *why = "unterminated comment", false;
      i = end + 2;
    } else if (b[i] == '"') {
      size_t end = b.find('"', i + 1);
      if (end == std::string::npos) return *why = "unterminated string", false;
      out->push_back(b.substr(i + 1, end - i - 1));
      i = end + 1;
    } else {
      ++i;
    }
  }
  return true;
}

// Builds the block for one image: an ImageTplHeader followed by the file's bytes unchanged. The
// format is chosen by the leading bytes, not the file name, and the matching check must succeed
// before the size is used. Nothing is appended to `data` on failure.
bool ParseImageFile(RcParser* p, const RcToken& name, uint16_t type, std::vector<uint8_t>* data) {
  std::string bytes;
  if (!ReadNamedFile(p, name, &bytes)) return false;
  ImageTplHeader h{};
  int w = 0, hgt = 0, hotX = -1, hotY = -1;
  std::string why;
  if (bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0) {
    if (!RcImageCheckPng(bytes, &w, &hgt, &why)) return p->Fail(name, name.text + ": " + why);
    h.format = kImageTplPng;
  } else if (bytes.compare(0, 9, "/* XPM */") == 0) {
    if (!RcImageCheckXpm(bytes, &w, &hgt, &hotX, &hotY, &why)) return p->Fail(name, name.text + ": " + why);
    h.format = kImageTplXpm;
  } else {
    return p->Fail(name, name.text + " is neither a PNG nor an XPM image");
  }
  // The image is checked before HOTSPOT is parsed because its size sets the limits: a cursor 32
  // pixels wide accepts x from 0 to 31. Values from the script replace those of an XPM. A PNG
  // leaves both at -1, so for it HOTSPOT is required.
  if (type == kResCursor) {
    // HOTSPOT x, y gives the point the cursor acts at; an XPM may carry its own.
    if (p->IsName("HOTSPOT")) {
      p->Take();
      long x, y;
      if (!RcParseInt(p, "hotspot x", 0, w - 1, &x) || !p->TakeComma("hotspot x") ||
          !RcParseInt(p, "hotspot y", 0, hgt - 1, &y))
        return false;
      hotX = static_cast<int>(x);
      hotY = static_cast<int>(y);
    }
    if (hotX < 0 || hotY < 0) return p->Fail(name, "a cursor needs a hotspot: HOTSPOT x, y");
    if (hotX >= w || hotY >= hgt) return p->Fail(name, "the hotspot lies outside the cursor");
    h.hotX = static_cast<int16_t>(hotX);
    h.hotY = static_cast<int16_t>(hotY);
  } else if (p->IsName("HOTSPOT")) {
    return p->Fail(p->Peek(), "only a cursor has a hotspot");
  }
  h.width = static_cast<uint16_t>(w);
  h.height = static_cast<uint16_t>(hgt);
  RcAppend(data, h);
  data->insert(data->end(), bytes.begin(), bytes.end());
  return true;
}

}  // namespace

// Walks the chunks from the signature to IEND, checking lengths and checksums without
// decompressing the pixels. A chunk is a 4-byte length, a 4-byte type, the data and a 4-byte
// checksum, hence the 12 bytes of overhead.
bool RcImageCheckPng(const std::string& b, int* width, int* height, std::string* why) {
  if (b.size() < 8 || b.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) return *why = "not a PNG file", false;
  size_t at = 8;
  bool first = true, sawData = false;
  for (;;) {
    if (b.size() - at < 12) return *why = "the PNG file is cut short", false;
    uint32_t len = Be32(b, at);
    // The length comes from the file and may be near 4 GB. Comparing it with what is left, rather
    // than adding it to `at`, avoids overflow; the test above ensures that the subtraction does
    // not wrap.
    if (len > b.size() - at - 12) return *why = "the PNG file is cut short", false;
    std::string type = b.substr(at + 4, 4);
    // The checksum covers the type and the data but not the length field, so it starts at at + 4
    // and runs for len + 4 bytes.
    if (Crc32(b, at + 4, len + 4) != Be32(b, at + 8 + len)) return *why = "bad checksum in chunk " + type, false;
    if (first) {
      if (type != "IHDR" || len != 13) return *why = "the PNG file does not start with its header", false;
      // Width and height are the first two fields of the header's data. They are compared while
      // still unsigned, so a huge value cannot turn negative in the cast to int.
      uint32_t w = Be32(b, at + 8), h = Be32(b, at + 12);
      if (w < 1 || h < 1 || w > kMaxImageSide || h > kMaxImageSide)
        return *why = "image size out of range (1..4096 pixels)", false;
      *width = static_cast<int>(w);
      *height = static_cast<int>(h);
      first = false;
    }
    sawData |= type == "IDAT";
    // With the header chunk at 8 and its length 13, the next chunk starts at 8 + 12 + 13 = 33.
    at += 12 + len;
    if (type == "IEND") break;
  }
  if (!sawData) return *why = "the PNG file has no image data", false;
  if (at != b.size()) return *why = "bytes after the end of the PNG file", false;
  return true;
}

// Reads the strings by position: s[0] holds the values line, the next `colors` strings the colour
// table, and the following h strings the pixel rows. Strings after the rows are not examined.
bool RcImageCheckXpm(const std::string& b, int* width, int* height, int* hotX, int* hotY, std::string* why) {
  std::vector<std::string> s;
  if (!XpmStrings(b, &s, why)) return false;
  if (s.empty()) return *why = "the XPM file has no values line", false;
  long v[6];
  int n = 0;
  const char* c = s[0].c_str();
  // At most six numbers are stored. A seventh stays unread, so *c is not at the end after the loop
  // and the line is refused.
  while (n < 6) {
    while (*c == ' ' || *c == '\t') ++c;
    if (!*c) break;
    char* end;
    v[n++] = std::strtol(c, &end, 10);
    // Each number must end at a blank or at the end of the line, so "32x" fails, as does a word
    // without digits.
    if (end == c || (*end && *end != ' ' && *end != '\t')) return *why = "bad XPM values line", false;
    c = end;
  }
  while (*c == ' ' || *c == '\t') ++c;
  if ((n != 4 && n != 6) || *c) return *why = "the XPM values line needs 4 or 6 numbers", false;
  long w = v[0], h = v[1], colors = v[2], cpp = v[3];
  if (w < 1 || h < 1 || w > kMaxImageSide || h > kMaxImageSide)
    return *why = "image size out of range (1..4096 pixels)", false;
  // These limits come before the sums below and keep them small: a row needs at most 4096 * 4 =
  // 16384 characters, and the line count is at most 1 + 65536 + 4096.
  if (cpp < 1 || cpp > 4 || colors < 1 || colors > 65536) return *why = "bad XPM colour count", false;
  if (static_cast<long>(s.size()) < 1 + colors + h) return *why = "the XPM file has too few lines", false;
  for (long i = 1; i <= colors; ++i)
    if (static_cast<long>(s[i].size()) < cpp + 2) return *why = "bad XPM colour line " + std::to_string(i), false;
  // A pixel takes cpp characters, so a row of 16 pixels at 2 characters each must be exactly 32
  // long.
  for (long r = 0; r < h; ++r)
    if (static_cast<long>(s[1 + colors + r].size()) != w * cpp)
      return *why = "XPM pixel row " + std::to_string(r + 1) + " does not match the width", false;
  *width = static_cast<int>(w);
  *height = static_cast<int>(h);
  *hotX = n == 6 ? static_cast<int>(v[4]) : -1;
  *hotY = n == 6 ? static_cast<int>(v[5]) : -1;
  if (n == 6 && (v[4] < 0 || v[5] < 0 || v[4] >= w || v[5] >= h))
    return *why = "the hotspot lies outside the image", false;
  return true;
}

// image -> ICON literal | BITMAP literal | CURSOR literal [HOTSPOT x, y]
bool RcParseImage(RcParser* p, uint16_t type, std::vector<uint8_t>* data) {
  const RcToken& name = p->Take();
  if (name.kind != RcToken::kString) return p->Fail(name, "expected the image's file name in quotes");
  return ParseImageFile(p, name, type, data);
}

// data -> literal | BEGIN { number [L] | literal } END   (items may be separated by commas)
// A number is 2 bytes, 4 with L; a literal is its bytes, without a NUL unless written "\0".
bool RcParseRawData(RcParser* p, std::vector<uint8_t>* data) {
  // A literal directly after the type names a file whose bytes become the resource; inside BEGIN
  // and END a literal is itself the data.
  if (p->Peek().kind == RcToken::kString) {
    const RcToken& name = p->Take();
    std::string bytes;
    if (!ReadNamedFile(p, name, &bytes)) return false;
    data->assign(bytes.begin(), bytes.end());
    return true;
  }
  const RcToken& open = p->Peek();
  if (!p->TakeOpen()) return false;
  while (!p->AtClose()) {
    // The token is peeked at, since RcParseExpr must start on it. Its L suffix sets the width of
    // the whole expression's value.
    const RcToken& t = p->Peek();
    if (t.kind == RcToken::kEnd) return p->Fail(open, "data without END");
    if (t.kind == RcToken::kString) {
      p->Take();
      data->insert(data->end(), t.text.begin(), t.text.end());
    } else {
      long v;
      if (!RcParseExpr(p, &v)) return false;
      if (t.isLong) {
        RcAppend(data, static_cast<uint32_t>(v));
      } else {
        // The range covers both signed and unsigned readings of two bytes: -1 and 65535 are both
        // stored as FF FF.
        if (v < -32768 || v > 65535) return p->Fail(t, "a 2-byte value is out of range (write L for 4 bytes)");
        RcAppend(data, static_cast<uint16_t>(v));
      }
    }
    if (data->size() > kMaxFileBytes) return p->Fail(t, "data larger than 16 MB");
    p->SkipComma();
  }
  p->Take();  // END
  return true;
}
