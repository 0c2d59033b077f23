/*
 * Turns script text into a flat list of tokens that ends with a kEnd token. LexFile loads a file
 * and hands it to LexText, which calls LexFile again at an #include, so the included tokens land
 * in the same list at the point of the directive. Literals pass through Unescape on the way and
 * leave as Windows-1252 bytes. The list, the error string and the switch that permits includes are
 * passed down through the recursion, and the first error stops all levels.
 */
#include "rc_lexer.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/os/text.h"

namespace {

// The script itself has depth 0, so a chain of 16 includes is accepted and one more fails. This
// limit is also what stops a file that includes itself.
constexpr int kMaxIncludeDepth = 16;

std::string Where(const std::string& file, int line) { return file + ":" + std::to_string(line) + ": "; }

std::string DirOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Declared early because LexText and LexFile call each other.
bool LexFile(const std::string& path, int depth, bool includes, std::vector<RcToken>* out, std::string* error);

// Unescapes one literal's UTF-8 body into Windows-1252.
bool Unescape(const std::string& body, std::string* text, std::string* why) {
  // The whole literal is first gathered as UTF-8, escapes included, and then converted once, so
  // plain text and escapes meet the same checks.
  std::string utf8;
  for (size_t i = 0; i < body.size(); ++i) {
    char c = body[i];
    if (c != '\\') {
      utf8 += c;
      continue;
    }
    if (++i == body.size()) return *why = "a backslash ends the literal", false;
    switch (body[i]) {
      case 'n':
        utf8 += '\n';
        break;
      case 't':
        utf8 += '\t';
        break;
      case 'r':
        utf8 += '\r';
        break;
      case '\\':
        utf8 += '\\';
        break;
      case '"':
        utf8 += '"';
        break;
      case '\'':
        utf8 += '\'';
        break;
      // One backslash-zero adds one NUL byte, and digits after it are ordinary text. The NUL
      // survives the conversion because lengths are passed along with the buffers.
      case '0':
        utf8 += '\0';
        break;
      case 'x': {
        // \xHH names one Windows-1252 byte; keep it apart from the UTF-8 text.
        if (i + 2 >= body.size() || !isxdigit(static_cast<unsigned char>(body[i + 1])) ||
            !isxdigit(static_cast<unsigned char>(body[i + 2])))
          return *why = "\\x needs two hexadecimal digits", false;
        // The byte is widened to UTF-8 so that the conversion below brings it back: \x80 is the
        // euro sign in Windows-1252, becomes E2 82 AC here and ends as the single byte 80 again.
        unsigned byte = static_cast<unsigned>(std::strtoul(body.substr(i + 1, 2).c_str(), nullptr, 16));
        char enc[8];
        size_t n = TextToUtf8(reinterpret_cast<const char*>(&byte), 1, enc, sizeof enc);
        utf8.append(enc, n);
        i += 2;
        break;
      }
      default:
        return *why = std::string("unknown escape \\") + body[i], false;
    }
  }
  // A Windows-1252 character is one byte and takes at least one byte in UTF-8, so the result
  // cannot be longer than the input.
  std::string out(utf8.size() + 1, '\0');
  size_t written = 0;
  TextStatus st = TextFromUtf8(utf8.data(), utf8.size(), out.data(), out.size(), &written);
  if (st == kTextBadUtf8) return *why = "the literal is not valid UTF-8", false;
  if (st == kTextUnmapped) return *why = "the literal has a character with no Windows-1252 form", false;
  out.resize(written);
  *text = out;
  return true;
}

// Scans `src` once, appending to `out`. `path` and `line` are stamped on each token and used in
// the errors. Tokens appended before an error stay in `out`.
bool LexText(const std::string& path, const std::string& src, int depth, bool includes, std::vector<RcToken>* out,
             std::string* error) {
  int line = 1;
  size_t i = 0;
  // True until the first token of a line. Blanks and comments leave it set, so an #include may be
  // indented or follow a comment, while a # after a token becomes punctuation.
  bool lineStart = true;
  while (i < src.size()) {
    char c = src[i];
    if (c == '\n') {
      ++line, ++i, lineStart = true;
      continue;
    }
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
      continue;
    }
    if (c == '/' && i + 1 < src.size() && src[i + 1] == '/') {
      while (i < src.size() && src[i] != '\n') ++i;
      continue;
    }
    if (c == '/' && i + 1 < src.size() && src[i + 1] == '*') {
      size_t end = src.find("*/", i + 2);
      if (end == std::string::npos) return *error = Where(path, line) + "unterminated comment", false;
      // Line breaks inside the comment are counted here because the jump past its end skips the
      // newline branch.
      for (size_t k = i; k < end; ++k) line += src[k] == '\n';
      i = end + 2;
      continue;
    }
    if (c == '#' && lineStart) {
      size_t eol = src.find('\n', i);
      std::string directive = src.substr(i, eol == std::string::npos ? std::string::npos : eol - i);
      std::istringstream in(directive);
      std::string word, name;
      in >> word;
      if (word != "#include") return *error = Where(path, line) + "unknown directive " + word, false;
      if (!includes) return *error = Where(path, line) + "#include is not allowed here", false;
      in >> name;
      if (name.size() < 2 || name.front() != '"' || name.back() != '"')
        return *error = Where(path, line) + "#include needs a quoted file name", false;
      if (depth >= kMaxIncludeDepth) return *error = Where(path, line) + "includes nested too deeply", false;
      std::string included = DirOf(path) + name.substr(1, name.size() - 2);
      // Opened once here just to test it, so that a missing file is reported at the line of the
      // #include. LexFile's own message would have no line number.
      if (!std::ifstream(included)) return *error = Where(path, line) + "cannot open " + included, false;
      if (!LexFile(included, depth + 1, includes, out, error)) return false;
      // Continues at the newline, not after it, so the main loop still counts the line. Text after
      // the file name is dropped.
      i = eol == std::string::npos ? src.size() : eol;
      continue;
    }
    lineStart = false;
    RcToken t;
    t.file = path;
    t.line = line;
    // A minus directly before a digit belongs to the number, while any other minus becomes
    // punctuation.
    if (isdigit(static_cast<unsigned char>(c)) ||
        (c == '-' && i + 1 < src.size() && isdigit(static_cast<unsigned char>(src[i + 1])))) {
      size_t start = i++;
      while (i < src.size() && isalnum(static_cast<unsigned char>(src[i]))) ++i;
      t.kind = RcToken::kNumber;
      t.text = src.substr(start, i - start);
      // A trailing L marks a 32-bit value in raw data; U is accepted and ignored.
      std::string digits = t.text;
      // L and U are not hexadecimal digits, so stripping them cannot damage a number such as
      // 0x1FL, which becomes 0x1F with isLong set.
      while (digits.size() > 1 && strchr("lLuU", digits.back())) {
        if (digits.back() == 'l' || digits.back() == 'L') t.isLong = true;
        digits.pop_back();
      }
      char* end = nullptr;
      errno = 0;
      // Base 0 follows C: 0x10 is 16, 010 is 8 and 10 is 10. Leftover letters, as in 12ab, make
      // *end nonzero and fail. The accepted range joins signed and unsigned 32-bit values, from
      // -0x80000000 to 0xFFFFFFFF.
      long long v = std::strtoll(digits.c_str(), &end, 0);
      if (digits.empty() || *end || errno == ERANGE || v > 0xFFFFFFFFLL || v < -0x80000000LL)
        return *error = Where(path, line) + "bad number " + t.text, false;
      t.value = static_cast<long>(v);
    } else if (c == '"') {
      size_t start = ++i;
      while (i < src.size() && src[i] != '"' && src[i] != '\n') i += src[i] == '\\' ? 2 : 1;
      // A backslash skips two characters so that an escaped quote does not end the literal. That
      // step can carry i past the end of the text, hence the >= test before src[i] is read.
      if (i >= src.size() || src[i] != '"') return *error = Where(path, line) + "unterminated string", false;
      std::string why;
      t.kind = RcToken::kString;
      if (!Unescape(src.substr(start, i - start), &t.text, &why)) return *error = Where(path, line) + why, false;
      ++i;
    } else if (isalpha(static_cast<unsigned char>(c)) || c == '_') {
      size_t start = i;
      while (i < src.size() && (isalnum(static_cast<unsigned char>(src[i])) || src[i] == '_')) ++i;
      t.kind = RcToken::kName;
      t.text = src.substr(start, i - start);
    } else {
      t.kind = RcToken::kPunct;
      t.text = std::string(1, c);
      ++i;
    }
    out->push_back(std::move(t));
  }
  return true;
}

bool LexFile(const std::string& path, int depth, bool includes, std::vector<RcToken>* out, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return *error = path + ": cannot open", false;
  std::ostringstream buf;
  buf << in.rdbuf();
  return LexText(path, buf.str(), depth, includes, out, error);
}

// The parser detects the end of input by this token and does not move beyond it. It takes the last
// token's line, so errors at the end point at the last text read.
void AddEnd(const std::string& path, std::vector<RcToken>* tokens) {
  RcToken end;
  end.kind = RcToken::kEnd;
  end.file = path;
  end.line = tokens->empty() ? 1 : tokens->back().line;
  tokens->push_back(end);
}

}  // namespace

// AddEnd is called here rather than in LexFile, which also runs for included files and would
// otherwise put an end token in the middle of the list.
bool RcLex(const std::string& path, std::vector<RcToken>* tokens, std::string* error) {
  if (!LexFile(path, 0, true, tokens, error)) return false;
  AddEnd(path, tokens);
  return true;
}

bool RcLexText(const std::string& path, const std::string& text, std::vector<RcToken>* tokens, std::string* error) {
  if (!LexText(path, text, 0, false, tokens, error)) return false;
  AddEnd(path, tokens);
  return true;
}
