// Profile reader and writer on arbitrary file bytes.
//
// Each input becomes the whole of one INI file. Every list and value is read
// with buffers of several sizes and must be a prefix of the full answer; then
// one key is set, deleted, and its section deleted, and after each step the
// key must read as expected while every other key reads as before.
//
// After every change the file gets a modification time of its own, far in the
// past, so most reads are served from the parsed copy in memory and every
// change must be noticed by it.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/os/core_init.h"
#include "platform/os/profile.h"
#include "platform/os/text.h"

namespace {

constexpr size_t kMaxSections = 16;
constexpr size_t kMaxKeys = 32;
const char kMissing[] = "\x7f(missing)";

std::string g_dir;
std::string g_path;
time_t g_generation = 1000000;

void RemoveFiles() {
  unlink(g_path.c_str());
  unlink((g_dir + "/.fuzz.ini.lock").c_str());  // the writers' lock file
  rmdir(g_dir.c_str());
}

void Setup() {
  CoreInit();
  const char* base = getenv("TMPDIR");
  std::string tmpl = std::string(base && *base ? base : "/tmp") + "/tarvik-profile-fuzz-XXXXXX";
  if (!mkdtemp(tmpl.data())) abort();
  g_dir = tmpl;
  g_path = g_dir + "/fuzz.ini";
  atexit(RemoveFiles);
}

void Check(bool ok, const char* what) {
  if (!ok) {
    fprintf(stderr, "profile invariant broken: %s\n", what);
    abort();
  }
}

// Gives the file a time stamp no earlier version had, old enough to be kept.
void Age() {
  ++g_generation;
  timespec times[2] = {{g_generation, 0}, {g_generation, 0}};
  if (utimensat(AT_FDCWD, g_path.c_str(), times, 0) != 0 && errno != ENOENT) abort();
}

void PutFile(const uint8_t* data, size_t size) {
  FILE* f = fopen(g_path.c_str(), "wb");
  if (!f) abort();
  if (size && fwrite(data, 1, size, f) != size) abort();
  fclose(f);
  Age();
}

bool Write(const std::string& section, const char* key, const char* value) {
  bool ok = WritePrivateProfileString(section.c_str(), key, value, g_path.c_str());
  Age();
  return ok;
}

std::string Read(const char* section, const char* key, const char* def, size_t size) {
  std::vector<char> buf(size + 1, '#');
  int n = GetPrivateProfileString(section, key, def, buf.data(), size, g_path.c_str());
  Check(n >= 0 && static_cast<size_t>(n) < (size ? size : 1), "return value within the buffer");
  Check(size == 0 || buf[n] == '\0', "NUL after the copied text");
  Check(buf[size] == '#', "no write past the buffer");
  return std::string(buf.data(), n);
}

// The names of a list answer, split at the NULs.
std::vector<std::string> Names(const std::string& list) {
  std::vector<std::string> names;
  for (size_t pos = 0; pos < list.size();) {
    size_t end = list.find('\0', pos);
    if (end == std::string::npos) end = list.size();
    names.push_back(list.substr(pos, end - pos));
    pos = end + 1;
  }
  return names;
}

// A list read with a roomy buffer, and checked against small buffers.
std::vector<std::string> ReadList(const char* section, size_t fileSize) {
  size_t roomy = fileSize + 8;
  std::string full = Read(section, nullptr, "x", roomy);
  for (size_t size : {1, 2, 3, 7}) {
    std::string part = Read(section, nullptr, "x", size);
    Check(full.compare(0, part.size(), part) == 0, "a cut list is a prefix of the full list");
  }
  return Names(full);
}

// Names as the profile compares them: blanks around ignored, case folded.
std::string Folded(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
  std::string out = s.substr(b, e - b);
  for (char& c : out) c = TextLowerChar(c);
  return out;
}

int ExpectedInt(const std::string& v) {
  size_t i = 0;
  while (i < v.size() && (v[i] == ' ' || v[i] == '\t')) ++i;
  bool negative = i < v.size() && v[i] == '-';
  if (i < v.size() && (v[i] == '-' || v[i] == '+')) ++i;
  long long n = 0;
  for (; i < v.size() && v[i] >= '0' && v[i] <= '9'; ++i) n = std::min(n * 10 + (v[i] - '0'), 1LL << 32);
  n = negative ? -n : n;
  return static_cast<int>(std::max<long long>(INT_MIN, std::min<long long>(INT_MAX, n)));
}

struct Entry {
  std::string section, key, value;
};

// Reads every value of the first sections and keys, checking small buffers
// and the number reading on the way.
std::vector<Entry> Snapshot(const std::vector<std::string>& sections, size_t fileSize) {
  std::vector<Entry> entries;
  for (size_t s = 0; s < sections.size() && s < kMaxSections; ++s) {
    const char* sec = sections[s].c_str();
    std::vector<std::string> keys = ReadList(sec, fileSize);
    for (size_t k = 0; k < keys.size() && k < kMaxKeys; ++k) {
      const char* key = keys[k].c_str();
      std::string value = Read(sec, key, kMissing, fileSize + 8);
      for (size_t size : {1, 2, 5}) {
        std::string part = Read(sec, key, kMissing, size);
        Check(value.compare(0, part.size(), part) == 0, "a cut value is a prefix of the value");
      }
      int number = GetPrivateProfileInt(sec, key, INT_MIN + 7, g_path.c_str());
      if (Read(sec, key, "other", fileSize + 8) == value)  // the key exists
        Check(number == ExpectedInt(value), "number is the value's leading number");
      else
        Check(number == INT_MIN + 7, "missing key gives the default number");
      entries.push_back({sections[s], keys[k], value});
    }
  }
  return entries;
}

// Every entry but those of (section, key) reads as before; the named ones read
// `expected` (a null key means the whole section).
void CheckOthers(const std::vector<Entry>& before, const std::string& section, const char* key,
                 const std::string& expected, size_t fileSize) {
  for (const Entry& e : before) {
    bool target = Folded(e.section) == Folded(section) && (!key || Folded(e.key) == Folded(key));
    std::string now = Read(e.section.c_str(), e.key.c_str(), kMissing, fileSize + 64);
    Check(now == (target ? expected : e.value), target ? "changed key reads as written" : "other keys unchanged");
  }
}

bool WritableKey(const std::string& k) {
  std::string t = Folded(k);
  return !t.empty() && t[0] != ';' && t[0] != '[' && t.find('=') == std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (g_path.empty()) Setup();
  if (size > kProfileMaxBytes / 2) return 0;
  PutFile(data, size);

  std::vector<std::string> sections = ReadList(nullptr, size);
  std::vector<Entry> before = Snapshot(sections, size);

  // Pick a target from the input's own names where possible.
  uint8_t pick = size ? data[size / 2] : 0;
  std::string section = sections.empty() ? "fuzz" : sections[pick % sections.size()];
  std::string key = "fuzzkey";
  for (size_t i = 0; i < before.size(); ++i) {
    const Entry& e = before[(pick + i) % before.size()];
    if (Folded(e.section) == Folded(section) && WritableKey(e.key)) {
      key = e.key;
      break;
    }
  }
  static const char kAlphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789,.-+ ";
  std::string value;
  for (size_t i = 0; i < size % 13; ++i) value += kAlphabet[data[i] % (sizeof kAlphabet - 1)];
  while (!value.empty() && value.back() == ' ') value.pop_back();
  while (!value.empty() && value.front() == ' ') value.erase(0, 1);

  size_t grown = size + section.size() + key.size() + value.size() + 16;
  Check(Write(section, key.c_str(), value.c_str()), "write");
  Check(Read(section.c_str(), key.c_str(), kMissing, grown) == value, "written value reads back");
  CheckOthers(before, section, key.c_str(), value, grown);

  Check(Write(section, key.c_str(), nullptr), "delete key");
  Check(Read(section.c_str(), key.c_str(), kMissing, grown) == kMissing, "deleted key is missing");
  CheckOthers(before, section, key.c_str(), kMissing, grown);

  Check(Write(section, nullptr, nullptr), "delete section");
  Check(Read(section.c_str(), nullptr, "", grown).empty(), "deleted section has no keys");
  CheckOthers(before, section, nullptr, kMissing, grown);
  return 0;
}
