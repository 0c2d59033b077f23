/*
 * Converts single CSV fields to and from the values a record stores, in pairs of reader and
 * writer. Price codes are built on the whole number reader. Units are the involved case: the
 * reader tries several notations in a fixed order, and the writer offers candidate notations to
 * that same reader and keeps the first that gives back identical bytes. A change to the reader's
 * order or defaults therefore also changes what the writer emits.
 */
#include "itemdb/db_csv_fields.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/os/text.h"

namespace {

// Plain ASCII ranges keep the test independent of the locale, and bytes above 0x7F fail it.
bool Alnum(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

// A table unit's code by its exact name; kNoUnit for anything else.
UnitCode TableUnit(std::string_view name) {
  // A view has no NUL at its end, hence the copy. Eight bytes leave room for 7 characters; a
  // longer name is refused without a lookup.
  char buf[8];
  if (name.empty() || name.size() >= sizeof buf) return kNoUnit;
  std::memcpy(buf, name.data(), name.size());
  buf[name.size()] = '\0';
  return UnitCodeFromName(buf);
}

UnitField Coded(uint8_t selector, DigiMode mode, UnitCode english, UnitCode metric) {
  UnitField u{};
  u.selector = selector;
  u.flags = mode;
  u.english = english;
  u.metric = metric;
  return u;
}

// The field a table unit's name alone stands for.
UnitField DefaultOf(UnitCode code) {
  UnitCode other = UnitCodeCounterpart(code);
  if (UnitCodeSystem(code) == kUnitMetric) return Coded(kUnitMetric, UnitCodeDigiMode(code), other, code);
  return Coded(kUnitEnglish, UnitCodeDigiMode(code), code, other);
}

bool CustomName(std::string_view name) {
  if (name.empty() || name.size() > 4) return false;
  for (char c : name)
    if (!Alnum(c)) return false;
  return true;
}

// Lays the letters over the start of a zeroed unit, so the bytes after the name stay 0. The name
// must have passed CustomName, because the copy checks no length itself.
UnitField Custom(std::string_view name) {
  UnitField u{};
  std::memcpy(&u, name.data(), name.size());
  return u;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The text in double quotes, for messages.
std::string Quoted(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out += '"';
  out.append(text);
  out += '"';
  return out;
}

// Compares raw bytes, since a custom unit's letters lie across the members without regard to their
// meaning.
bool Same(const UnitField& a, const UnitField& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The explicit form ENG/MET[@S][:MODE].
bool ReadExplicit(std::string_view text, UnitField* out, std::string* reason) {
  // The caller has already found a slash in the text. For ENG/MET@M:Area, rest is MET@M:Area and
  // end is 3, so metName is MET; the remaining @M:Area is then consumed from the front, selector
  // before mode.
  size_t slash = text.find('/');
  std::string_view rest = text.substr(slash + 1);
  size_t end = rest.find_first_of("@:");
  std::string_view engName = text.substr(0, slash);
  std::string_view metName = rest.substr(0, end);
  UnitCode eng = TableUnit(engName), met = TableUnit(metName);
  if (eng == kNoUnit || met == kNoUnit) {
    *reason = Quoted(eng == kNoUnit ? engName : metName) + " is not a unit of the table";
    return false;
  }
  uint8_t selector = kUnitEnglish;
  DigiMode mode = UnitCodeDigiMode(eng);
  rest = end == std::string_view::npos ? std::string_view() : rest.substr(end);
  if (!rest.empty() && rest[0] == '@') {
    if (rest.size() < 2 || (rest[1] != 'E' && rest[1] != 'M' && rest[1] != 'P')) {
      *reason = "a unit's selector is @E, @M or @P";
      return false;
    }
    selector = rest[1] == 'E' ? kUnitEnglish : rest[1] == 'M' ? kUnitMetric : kUnitBoth;
    rest = rest.substr(2);
  }
  // The mode takes all that is left, so a selector written after it, as in :Area@M, becomes part
  // of the mode name and is refused.
  if (!rest.empty() && rest[0] == ':') {
    std::string_view m = rest.substr(1);
    int found = -1;
    for (int i = 0; i < kDigiModeCount; ++i)
      if (m == DigiModeName(i)) found = i;
    if (found < 0) {
      *reason = Quoted(m) + " is not a digitizer mode (None, Count, Length, Perim, Area)";
      return false;
    }
    mode = static_cast<DigiMode>(found);
    rest = {};
  }
  // Catches characters after a selector, such as the x in @Mx.
  if (!rest.empty()) {
    *reason = "unexpected \"" + std::string(rest) + "\" after a unit";
    return false;
  }
  *out = Coded(selector, mode, eng, met);
  return true;
}

}  // namespace

bool CsvTextRead(std::string_view text, char* field, size_t width, std::string* reason) {
  std::memset(field, 0, width);
  size_t written = 0;
  TextStatus s = TextFromUtf8(text.data(), text.size(), field, width, &written);
  if (s == kTextBadUtf8) {
    *reason = "the text is not valid UTF-8";
    return false;
  }
  if (s == kTextUnmapped) {
    *reason = "the text holds a character with no Windows-1252 form";
    return false;
  }
  // The last byte must stay free for the NUL, so a field of width 25 takes 24 characters.
  if (s == kTextTruncated || written >= width) {
    *reason = "the text is longer than " + std::to_string(width - 1) + " characters";
    return false;
  }
  // A NUL inside the text counts as a control character here, so it cannot cut the stored text
  // short.
  for (size_t i = 0; i < written; ++i) {
    if (static_cast<unsigned char>(field[i]) < 0x20 || field[i] == 0x7F) {
      *reason = "the text holds a control character";
      return false;
    }
  }
  std::memset(field + written, 0, width - written);
  return true;
}

std::string CsvTextWrite(const char* field, size_t width) {
  size_t n = TextFieldLength(field, width);
  // A Windows-1252 character needs at most 3 bytes in UTF-8, as the euro sign does; the extra byte
  // leaves room for a NUL.
  std::string out(n * 3 + 1, '\0');
  size_t len = TextToUtf8(field, n, out.data(), out.size());
  out.resize(len < out.size() ? len : out.size() - 1);
  return out;
}

bool CsvLongRead(std::string_view text, int32_t* out, std::string* reason) {
  const char* b = text.data();
  const char* e = b + text.size();
  // from_chars accepts a minus but no plus, so a plus is stepped over first. The b != e test keeps
  // an empty field from being read.
  if (b != e && *b == '+') ++b;
  int32_t v = 0;
  auto [p, ec] = std::from_chars(b, e, v);
  // The p != e test refuses a number with anything after it, such as 12x; 2147483648 fails through
  // ec as out of range. *out is not changed on failure.
  if (text.empty() || ec != std::errc() || p != e) {
    *reason = Quoted(text) + " is not a whole number of 32 bits";
    return false;
  }
  *out = v;
  return true;
}

std::string CsvLongWrite(int32_t value) { return std::to_string(value); }

bool CsvRealRead(std::string_view text, double* out, std::string* reason) {
  if (text.empty()) {
    *out = 0;
    return true;
  }
  const char* b = text.data();
  const char* e = b + text.size();
  if (*b == '+') ++b;
  double v = 0;
  auto [p, ec] = std::from_chars(b, e, v, std::chars_format::general);
  // from_chars also accepts inf and nan, which isfinite then refuses; 1e999 fails through ec.
  if (ec != std::errc() || p != e || !std::isfinite(v)) {
    *reason = Quoted(text) + " is not a number";
    return false;
  }
  *out = v;
  return true;
}

std::string CsvRealWrite(double value) {
  // The shortest form of a double has at most 24 characters, as in -1.7976931348623157e+308, so 32
  // are enough.
  char buf[32];
  auto [p, ec] = std::to_chars(buf, buf + sizeof buf, value);
  return ec == std::errc() ? std::string(buf, p) : std::string("0");
}

bool CsvPriceCodeRead(std::string_view text, int32_t out[2], std::string* reason) {
  out[0] = out[1] = 0;
  if (text.empty()) return true;
  size_t slash = text.find('/');
  // The split is at the first slash, so 1/2/3 leaves 2/3 for the second number and is refused, as
  // is 3/ with nothing after it. The message of CsvLongRead is replaced by one that quotes the
  // whole field, and out[0] may already be set by then.
  if (slash == std::string_view::npos || !CsvLongRead(text.substr(0, slash), &out[0], reason) ||
      !CsvLongRead(text.substr(slash + 1), &out[1], reason)) {
    *reason = Quoted(text) + " is not a price code FIRST/SECOND";
    return false;
  }
  return true;
}

std::string CsvPriceCodeWrite(const int32_t code[2]) {
  if (code[0] == 0 && code[1] == 0) return std::string();
  return std::to_string(code[0]) + "/" + std::to_string(code[1]);
}

bool CsvUnitRead(std::string_view text, UnitField* out, std::string* reason) {
  *out = UnitField{};
  if (text.empty()) return true;
  if (text[0] == '#') {
    if (text.size() != 13) {
      *reason = "a unit in hexadecimal has 12 digits";
      return false;
    }
    uint8_t bytes[sizeof(UnitField)];
    for (size_t i = 0; i < sizeof bytes; ++i) {
      int hi = HexDigit(text[1 + 2 * i]), lo = HexDigit(text[2 + 2 * i]);
      if (hi < 0 || lo < 0) {
        *reason = Quoted(text) + " is not a unit in hexadecimal";
        return false;
      }
      bytes[i] = static_cast<uint8_t>(hi * 16 + lo);
    }
    std::memcpy(out, bytes, sizeof bytes);
    return true;
  }
  // Has to come before the table lookup: the quotes let a custom unit carry a name that the table
  // also has.
  if (text.size() >= 3 && text.front() == '\'' && text.back() == '\'') {
    std::string_view name = text.substr(1, text.size() - 2);
    if (!CustomName(name)) {
      *reason = "a custom unit has 1 to 4 letters and digits";
      return false;
    }
    *out = Custom(name);
    return true;
  }
  if (text.find('/') != std::string_view::npos) return ReadExplicit(text, out, reason);
  if (UnitCode code = TableUnit(text); code != kNoUnit) {
    *out = DefaultOf(code);
    return true;
  }
  if (CustomName(text)) {
    *out = Custom(text);
    return true;
  }
  *reason = Quoted(text) + " is not a unit";
  return false;
}

std::string CsvUnitWrite(const UnitField& unit) {
  std::string reason;
  UnitField back;
  std::vector<std::string> forms;
  if (Same(unit, UnitField{})) return std::string();
  // One byte longer than the unit, so the text ends in a NUL even when every byte of the unit is
  // in use.
  char text[sizeof(UnitField) + 1] = {};
  std::memcpy(text, &unit, sizeof unit);
  if (UnitFieldIsCustom(unit)) {
    std::string name(text);
    forms.push_back(name);
    forms.push_back("'" + name + "'");
  } else {
    const char* eng = UnitCodeName(unit.english);
    const char* met = UnitCodeName(unit.metric);
    forms.push_back(eng);
    forms.push_back(met);
    if (*eng && *met) {
      std::string pair = std::string(eng) + "/" + met;
      const char* sel = unit.selector == kUnitMetric ? "@M" : unit.selector == kUnitBoth ? "@P" : "";
      // Without a mode the reader assumes the English unit's own, so this form fails the
      // comparison when the unit has another; the next form then spells the mode out.
      forms.push_back(pair + sel);
      forms.push_back(pair + sel + ":" + DigiModeName(unit.flags & kUnitDigiModeMask));
    }
  }
  for (const std::string& f : forms)
    if (!f.empty() && CsvUnitRead(f, &back, &reason) && Same(back, unit)) return f;
  // Reached when no candidate reads back to the same bytes. Bytes go out in memory order, high
  // digit first: 0x4B becomes 4B.
  static const char kHex[] = "0123456789ABCDEF";
  std::string hex = "#";
  for (size_t i = 0; i < sizeof(UnitField); ++i) {
    uint8_t b = static_cast<uint8_t>(text[i]);
    hex += kHex[b >> 4];
    hex += kHex[b & 15];
  }
  return hex;
}
