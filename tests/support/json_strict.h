// A strict JSON reader for tests: true when the text is one JSON value and
// nothing else (RFC 8259: objects, arrays, strings with their escapes and no
// raw control characters, numbers without leading zeros or bare dots, true,
// false, null). *where receives the offset of the first fault.
#pragma once

#include <cstddef>
#include <string_view>

namespace json_strict {

// A recursive-descent reader over one shared cursor, at_. A method that succeeds leaves the cursor
// just behind what it read; a failure passes straight up with no rewinding, so at() then tells
// where reading stopped.
class Reader {
 public:
  explicit Reader(std::string_view text) : t_(text) {}
  bool Document() {
    Blank();
    if (!Value()) return false;
    Blank();
    return at_ == t_.size();
  }
  size_t at() const { return at_; }

 private:
  bool More() const { return at_ < t_.size(); }
  // The end of the text reads as '\0', which matches no token, so callers can compare without a
  // bounds check.
  char Peek() const { return More() ? t_[at_] : '\0'; }
  void Blank() {
    while (More() && (Peek() == ' ' || Peek() == '\t' || Peek() == '\n' || Peek() == '\r')) ++at_;
  }
  bool Word(std::string_view w) {
    // Whatever follows the word is left to the caller: "truex" passes here and is refused at the
    // x.
    if (t_.substr(at_, w.size()) != w) return false;
    at_ += w.size();
    return true;
  }
  bool Digits() {
    size_t start = at_;
    while (More() && Peek() >= '0' && Peek() <= '9') ++at_;
    return at_ > start;
  }
  bool Number() {
    if (Peek() == '-') ++at_;
    // A leading zero ends the integer part. "012" leaves the cursor at the 1, where the caller
    // finds neither a separator nor the end.
    if (Peek() == '0') {
      ++at_;
    } else if (!Digits()) {
      return false;
    }
    if (Peek() == '.') {
      ++at_;
      if (!Digits()) return false;
    }
    if (Peek() == 'e' || Peek() == 'E') {
      ++at_;
      if (Peek() == '+' || Peek() == '-') ++at_;
      if (!Digits()) return false;
    }
    return true;
  }
  bool String() {
    if (Peek() != '"') return false;
    ++at_;
    while (More()) {
      // Unsigned, so that bytes from 0x80 up do not count as control characters where char is
      // signed.
      unsigned char c = static_cast<unsigned char>(t_[at_++]);
      if (c == '"') return true;
      if (c < 0x20) return false;
      if (c != '\\') continue;
      char e = Peek();
      ++at_;
      if (e == 'u') {
        for (int i = 0; i < 4; ++i, ++at_) {
          char h = Peek();
          if (!((h >= '0' && h <= '9') || (h >= 'a' && h <= 'f') || (h >= 'A' && h <= 'F'))) return false;
        }
      } else if (std::string_view("\"\\/bfnrt").find(e) == std::string_view::npos || e == '\0') {
        return false;
      }
    }
    return false;
  }
  // Expects the cursor on the opening bracket. Only an empty sequence may close without an
  // element, so in "[1,]" the element after the comma fails on the bracket.
  template <typename Element>
  bool Sequence(char close, Element element) {
    ++at_;
    Blank();
    if (Peek() == close) return ++at_, true;
    for (;;) {
      Blank();
      if (!element()) return false;
      Blank();
      if (Peek() == close) return ++at_, true;
      if (Peek() != ',') return false;
      ++at_;
    }
  }
  bool Value() {
    // Bounds the recursion, and with it the stack: 200 nested values pass, the 201st is refused.
    // That return skips the decrement, which is harmless because the failure ends the whole read.
    if (++depth_ > 200) return false;
    bool ok;
    switch (Peek()) {
      case '{':
        ok = Sequence('}', [this] {
          if (!String()) return false;
          Blank();
          if (Peek() != ':') return false;
          ++at_;
          Blank();
          return Value();
        });
        break;
      case '[':
        ok = Sequence(']', [this] { return Value(); });
        break;
      case '"':
        ok = String();
        break;
      case 't':
        ok = Word("true");
        break;
      case 'f':
        ok = Word("false");
        break;
      case 'n':
        ok = Word("null");
        break;
      default:
        // Any other character, and the end of the text, lands here and fails for want of a digit.
        ok = Number();
    }
    --depth_;
    return ok;
  }

  std::string_view t_;
  size_t at_ = 0;
  int depth_ = 0;
};

}  // namespace json_strict

inline bool JsonIsValid(std::string_view text, size_t* where = nullptr) {
  json_strict::Reader r(text);
  bool ok = r.Document();
  // Set on success too, when it equals the text's length.
  if (where) *where = r.at();
  return ok;
}
