// Profiles: a file is read whole, split into lines once, and indexed as
// sections and keys that point into the text. A write builds the new text
// from the old one with a single splice (or a run of cut-outs for deletions)
// and replaces the file atomically, so every byte it does not mean to change
// stays as it was.
#include "platform/os/profile.h"

#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <ctime>

#include "platform/os/file.h"
#include "platform/os/mem.h"
#include "platform/os/settings_dir.h"
#include "platform/os/text.h"

namespace {

constexpr size_t kPathMax = 4096;
// A file is kept parsed only when its modification time is more than this far
// in the past: a later change then always gets a different time stamp, even on
// file systems whose times are coarse (two seconds on the coarsest).
constexpr time_t kStableSeconds = 2;

static_assert(kProfileMaxBytes < UINT32_MAX, "offsets into a profile are 32-bit");

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

bool NameEquals(const char* a, size_t aLen, const char* b, size_t bLen) {
  if (aLen != bLen) return false;
  for (size_t i = 0; i < aLen; ++i)
    if (TextLowerChar(a[i]) != TextLowerChar(b[i])) return false;
  return true;
}

struct Span {
  const char* p;
  size_t n;
};

// An argument without the blanks and tabs around it.
Span TrimArg(const char* s) {
  size_t n = strlen(s);
  while (n > 0 && IsBlank(*s)) ++s, --n;
  while (n > 0 && IsBlank(s[n - 1])) --n;
  return {s, n};
}

// Offsets into the text. Content of a line is [start, end); the next line
// starts at `next` (after its LF, CR LF or CR).
struct Key {
  uint32_t name, nameLen;    // trimmed
  uint32_t value, valueLen;  // trimmed, enclosing quotes removed
  uint32_t valueFrom;        // a new value replaces [valueFrom, end)
  uint32_t start, end, next;
};
static_assert(sizeof(Key) == 32);

struct Section {
  uint32_t name, nameLen;  // trimmed text between '[' and the first ']'
  uint32_t start;          // first byte of the header line
  uint32_t end;            // first byte of the next header line, or the text's size
  uint32_t anchor;         // content end of the header or of the last key: new keys go here
  uint32_t firstKey, keyCount;
};

struct Profile {
  char* text;
  size_t size;
  Section* sections;
  size_t sectionCount;
  Key* keys;
  size_t keyCount;
};

void ProfileFree(Profile* p) {
  MemFree(p->text);
  MemFree(p->sections);
  MemFree(p->keys);
  *p = {};
}

struct Line {
  enum Kind { kOther, kHeader, kKey } kind;
  size_t end, next;
  size_t name, nameLen;
  size_t value, valueLen, valueFrom;
};

// Classifies the line that starts at `pos`.
Line LineAt(const char* t, size_t size, size_t pos) {
  Line l{};
  size_t e = pos;
  while (e < size && t[e] != '\n' && t[e] != '\r') ++e;
  l.end = e;
  l.next = e == size ? size : e + ((t[e] == '\r' && e + 1 < size && t[e + 1] == '\n') ? 2 : 1);

  size_t b = pos;
  while (b < e && IsBlank(t[b])) ++b;
  if (b == e || t[b] == ';') return l;
  if (t[b] == '[') {
    const char* close = static_cast<const char*>(memchr(t + b + 1, ']', e - b - 1));
    if (!close) return l;
    size_t nb = b + 1, ne = static_cast<size_t>(close - t);
    while (nb < ne && IsBlank(t[nb])) ++nb;
    while (ne > nb && IsBlank(t[ne - 1])) --ne;
    l.kind = Line::kHeader;
    l.name = nb;
    l.nameLen = ne - nb;
    return l;
  }
  const char* eq = static_cast<const char*>(memchr(t + b, '=', e - b));
  if (!eq) return l;
  size_t ne = static_cast<size_t>(eq - t);
  while (ne > b && IsBlank(t[ne - 1])) --ne;
  size_t vb = static_cast<size_t>(eq - t) + 1;
  size_t ve = e;
  while (vb < ve && IsBlank(t[vb])) ++vb;
  while (ve > vb && IsBlank(t[ve - 1])) --ve;
  l.kind = Line::kKey;
  l.name = b;
  l.nameLen = ne - b;
  // An empty value is replaced from just after the '=', so a rewrite drops
  // the blanks that were all it held.
  l.valueFrom = vb < ve ? vb : static_cast<size_t>(eq - t) + 1;
  if (ve - vb >= 2 && (t[vb] == '"' || t[vb] == '\'') && t[ve - 1] == t[vb]) ++vb, --ve;
  l.value = vb;
  l.valueLen = ve - vb;
  return l;
}

// Indexes p->text. Returns false when memory runs out (p keeps its text).
bool ProfileParse(Profile* p) {
  size_t sections = 0, keys = 0;
  for (size_t pos = 0; pos < p->size;) {
    Line l = LineAt(p->text, p->size, pos);
    if (l.kind == Line::kHeader) ++sections;
    if (l.kind == Line::kKey && sections > 0) ++keys;
    pos = l.next;
  }
  if (sections > 0 && !(p->sections = static_cast<Section*>(MemAlloc(sections * sizeof(Section))))) return false;
  if (keys > 0 && !(p->keys = static_cast<Key*>(MemAlloc(keys * sizeof(Key))))) return false;

  auto u32 = [](size_t v) { return static_cast<uint32_t>(v); };
  Section* cur = nullptr;
  for (size_t pos = 0; pos < p->size;) {
    Line l = LineAt(p->text, p->size, pos);
    if (l.kind == Line::kHeader) {
      if (cur) cur->end = u32(pos);
      cur = &p->sections[p->sectionCount++];
      *cur = {u32(l.name), u32(l.nameLen), u32(pos), u32(p->size), u32(l.end), u32(p->keyCount), 0};
    } else if (l.kind == Line::kKey && cur) {
      p->keys[p->keyCount++] = {u32(l.name),      u32(l.nameLen), u32(l.value), u32(l.valueLen),
                                u32(l.valueFrom), u32(pos),       u32(l.end),   u32(l.next)};
      ++cur->keyCount;
      cur->anchor = u32(l.end);
    }
    pos = l.next;
  }
  return true;
}

const Section* FindSection(const Profile& p, Span name) {
  for (size_t i = 0; i < p.sectionCount; ++i) {
    const Section& s = p.sections[i];
    if (NameEquals(p.text + s.name, s.nameLen, name.p, name.n)) return &s;
  }
  return nullptr;
}

const Key* FindKey(const Profile& p, const Section& s, Span name) {
  for (uint32_t i = s.firstKey; i < s.firstKey + s.keyCount; ++i) {
    const Key& k = p.keys[i];
    if (NameEquals(p.text + k.name, k.nameLen, name.p, name.n)) return &k;
  }
  return nullptr;
}

// What identifies one version of a file.
struct Stamp {
  dev_t dev;
  ino_t ino;
  off_t size;
  timespec mtime, ctime;
};

bool SameStamp(const Stamp& a, const Stamp& b) {
  return a.dev == b.dev && a.ino == b.ino && a.size == b.size && a.mtime.tv_sec == b.mtime.tv_sec &&
         a.mtime.tv_nsec == b.mtime.tv_nsec && a.ctime.tv_sec == b.ctime.tv_sec && a.ctime.tv_nsec == b.ctime.tv_nsec;
}

// Returns 0, or the errno of stat.
int StampOf(const char* path, Stamp* s) {
  struct stat st;
  if (stat(path, &st) != 0) return errno ? errno : EIO;
  *s = {st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
  return 0;
}

bool StampStable(const Stamp& s) {
  timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  return now.tv_sec - s.mtime.tv_sec > kStableSeconds;
}

struct Cache {
  bool valid;
  char path[kPathMax];
  Stamp stamp;
  Profile profile;
};
Cache g_cache;

// A loaded profile: the cache's own (not freed here) or a private one.
struct ProfileRef {
  Profile p;
  bool owned;
};

void ProfileRelease(ProfileRef* r) {
  if (r->owned) ProfileFree(&r->p);
  *r = {};
}

// Loads `path`. A missing file is an empty profile; *cut (when given) tells
// that the file is longer than what was read. Returns false, with *r empty,
// when the file cannot be read or memory runs out.
bool ProfileLoad(const char* path, ProfileRef* r, bool* cut) {
  *r = {};
  if (cut) *cut = false;
  Stamp before;
  if (int err = StampOf(path, &before)) return err == ENOENT;
  if (cut) *cut = before.size > static_cast<off_t>(kProfileMaxBytes);
  if (g_cache.valid && strcmp(g_cache.path, path) == 0 && SameStamp(g_cache.stamp, before)) {
    r->p = g_cache.profile;
    return true;
  }

  Profile p{};
  FileStatus st = FileReadWhole(path, kProfileMaxBytes, &p.text, &p.size);
  if (st == kFileNotFound) return true;
  if (st != kFileOk) return false;
  if (p.size > kProfileMaxBytes) p.size = kProfileMaxBytes;
  if (!ProfileParse(&p)) {
    ProfileFree(&p);
    return false;
  }

  // Keep it only when nothing changed while it was read and it is old enough
  // that a change would show in the stamp.
  Stamp after;
  if (StampOf(path, &after) == 0 && SameStamp(before, after) && StampStable(after) &&
      strlen(path) < sizeof g_cache.path) {
    ProfileCacheDrop();
    g_cache.valid = true;
    strcpy(g_cache.path, path);
    g_cache.stamp = after;
    g_cache.profile = p;
    r->p = p;
    return true;
  }
  r->p = p;
  r->owned = true;
  return true;
}

// The path of `file`: a bare name lives in the settings directory.
bool ProfilePath(const char* file, char* out, size_t size) {
  if (!file) file = "win.ini";
  if (!*file) return false;
  if (!strchr(file, '/')) return SettingsDirPath(file, out, size);
  size_t n = strlen(file);
  if (n >= size) return false;
  memcpy(out, file, n + 1);
  return true;
}

// Finds the value of (section, key). False when either is missing.
bool FindValue(const Profile& p, const char* section, const char* key, Span* value) {
  const Section* s = FindSection(p, TrimArg(section));
  const Key* k = s ? FindKey(p, *s, TrimArg(key)) : nullptr;
  if (!k) return false;
  *value = {p.text + k->value, k->valueLen};
  return true;
}

int CopyText(const char* text, size_t n, char* buf, size_t size) {
  if (n > size - 1) n = size - 1;
  memmove(buf, text, n);
  buf[n] = '\0';
  return static_cast<int>(n);
}

// A double-NUL list of names being filled into a caller's buffer.
class NameList {
 public:
  NameList(char* buf, size_t size) : buf_(buf), size_(size) {}

  void Add(const char* name, size_t n) {
    if (cut_ || n == 0) return;  // an empty name would end the list early
    if (used_ + n + 2 <= size_) {
      memcpy(buf_ + used_, name, n);
      used_ += n;
      buf_[used_++] = '\0';
      return;
    }
    // Keep what fits of this name, then end with two NULs.
    cut_ = true;
    if (size_ < 2) return;
    if (used_ < size_ - 2) memcpy(buf_ + used_, name, size_ - 2 - used_);
    buf_[size_ - 2] = '\0';
  }

  int Finish() {
    if (size_ < 2) {
      buf_[0] = '\0';
      return 0;
    }
    if (cut_) {
      buf_[size_ - 1] = '\0';
      return static_cast<int>(size_ - 2);
    }
    buf_[used_] = '\0';
    if (used_ == 0) buf_[1] = '\0';
    return static_cast<int>(used_);
  }

 private:
  char* buf_;
  size_t size_;
  size_t used_ = 0;
  bool cut_ = false;
};

int ParseLeadingInt(const char* v, size_t n) {
  size_t i = 0;
  while (i < n && IsBlank(v[i])) ++i;
  bool negative = false;
  if (i < n && (v[i] == '+' || v[i] == '-')) negative = v[i++] == '-';
  constexpr long long kCap = static_cast<long long>(INT_MAX) + 1;
  long long magnitude = 0;
  for (; i < n && v[i] >= '0' && v[i] <= '9'; ++i) {
    magnitude = magnitude * 10 + (v[i] - '0');
    if (magnitude > kCap) magnitude = kCap;
  }
  if (negative) return static_cast<int>(-magnitude);
  return magnitude > INT_MAX ? INT_MAX : static_cast<int>(magnitude);
}

// The new text of a file, produced twice by the same steps: first only
// counted (buf null), then copied into a buffer of the counted size.
struct Out {
  char* buf;
  size_t n;
  void Put(const char* p, size_t len) {
    if (buf && len) memcpy(buf + n, p, len);
    n += len;
  }
  void Put(Span s) { Put(s.p, s.n); }
};

// The line end new lines get: that of the file's first line, LF when none.
Span LineEndOf(const Profile& p) {
  for (size_t i = 0; i < p.size; ++i) {
    if (p.text[i] == '\n') return {"\n", 1};
    if (p.text[i] == '\r') return i + 1 < p.size && p.text[i + 1] == '\n' ? Span{"\r\n", 2} : Span{"\r", 1};
  }
  return {"\n", 1};
}

struct Change {
  Span section;
  const char* key;  // null: delete the section
  Span keyName;
  const char* value;  // null: delete the key
  Span valueText;
};

void EmitChange(const Profile& p, const Change& c, Out* out) {
  const char* t = p.text;
  if (!c.key) {
    size_t pos = 0;
    for (size_t i = 0; i < p.sectionCount; ++i) {
      const Section& s = p.sections[i];
      if (!NameEquals(t + s.name, s.nameLen, c.section.p, c.section.n)) continue;
      out->Put(t + pos, s.start - pos);
      pos = s.end;
    }
    out->Put(t + pos, p.size - pos);
    return;
  }
  const Section* s = FindSection(p, c.section);
  if (!c.value) {
    size_t pos = 0;
    for (uint32_t i = 0; s && i < s->keyCount; ++i) {
      const Key& k = p.keys[s->firstKey + i];
      if (!NameEquals(t + k.name, k.nameLen, c.keyName.p, c.keyName.n)) continue;
      out->Put(t + pos, k.start - pos);
      pos = k.next;
    }
    out->Put(t + pos, p.size - pos);
    return;
  }
  Span eol = LineEndOf(p);
  if (const Key* k = s ? FindKey(p, *s, c.keyName) : nullptr) {
    out->Put(t, k->valueFrom);
    out->Put(c.valueText);
    out->Put(t + k->end, p.size - k->end);
  } else if (s) {
    out->Put(t, s->anchor);
    out->Put(eol);
    out->Put(c.keyName);
    out->Put("=", 1);
    out->Put(c.valueText);
    out->Put(t + s->anchor, p.size - s->anchor);
  } else {
    out->Put(t, p.size);
    if (p.size > 0 && t[p.size - 1] != '\n' && t[p.size - 1] != '\r') out->Put(eol);
    out->Put("[", 1);
    out->Put(c.section);
    out->Put("]", 1);
    out->Put(eol);
    out->Put(c.keyName);
    out->Put("=", 1);
    out->Put(c.valueText);
    out->Put(eol);
  }
}

bool HasLineEnd(Span s) { return memchr(s.p, '\n', s.n) || memchr(s.p, '\r', s.n); }

// How long a writer waits for another process's write of the same file.
constexpr int kLockWaitMs = 10000;

// Takes the lock that writers of `path` share: the hidden file ".NAME.lock"
// beside it. Held across the read, the change and the rename, so no write of
// another process is lost in between.
bool ProfileLockTake(const char* path, OsFile** lock) {
  char name[kPathMax + 8];
  const char* slash = strrchr(path, '/');
  size_t dir = slash ? static_cast<size_t>(slash - path) + 1 : 0;
  size_t n = strlen(path);
  if (n + 7 >= sizeof name) return false;
  memcpy(name, path, dir);
  name[dir] = '.';
  memcpy(name + dir + 1, path + dir, n - dir);
  memcpy(name + n + 1, ".lock", 6);
  return FileLockWait(name, kLockWaitMs, lock) == kFileOk;
}

}  // namespace

void ProfileCacheDrop() {
  if (g_cache.valid) ProfileFree(&g_cache.profile);
  g_cache.valid = false;
}

int GetPrivateProfileString(const char* section, const char* key, const char* def, char* buf, size_t size,
                            const char* file) {
  if (!buf || size == 0) return 0;
  char path[kPathMax];
  ProfileRef ref{};
  if (!ProfilePath(file, path, sizeof path) || !ProfileLoad(path, &ref, nullptr)) ref = {};
  const Profile& p = ref.p;

  int n;
  if (!section || !key) {
    NameList list(buf, size);
    if (!section) {
      for (size_t i = 0; i < p.sectionCount; ++i) list.Add(p.text + p.sections[i].name, p.sections[i].nameLen);
    } else if (const Section* s = FindSection(p, TrimArg(section))) {
      for (uint32_t i = 0; i < s->keyCount; ++i) {
        const Key& k = p.keys[s->firstKey + i];
        list.Add(p.text + k.name, k.nameLen);
      }
    }
    n = list.Finish();
  } else if (Span v; FindValue(p, section, key, &v)) {
    n = CopyText(v.p, v.n, buf, size);
  } else {
    size_t len = def ? strlen(def) : 0;
    while (len > 0 && IsBlank(def[len - 1])) --len;
    n = CopyText(def ? def : "", len, buf, size);
  }
  ProfileRelease(&ref);
  return n;
}

int GetPrivateProfileInt(const char* section, const char* key, int def, const char* file) {
  if (!section || !key) return def;
  char path[kPathMax];
  ProfileRef ref{};
  if (!ProfilePath(file, path, sizeof path) || !ProfileLoad(path, &ref, nullptr)) return def;
  Span v;
  int n = FindValue(ref.p, section, key, &v) ? ParseLeadingInt(v.p, v.n) : def;
  ProfileRelease(&ref);
  return n;
}

bool WritePrivateProfileString(const char* section, const char* key, const char* value, const char* file) {
  if (!section) {
    if (key || value) return false;
    ProfileCacheDrop();
    return true;
  }
  char path[kPathMax];
  if (!ProfilePath(file, path, sizeof path)) return false;

  Change c{TrimArg(section), key, {}, value, {}};
  if (HasLineEnd(c.section) || memchr(c.section.p, ']', c.section.n)) return false;
  if (key) {
    c.keyName = TrimArg(key);
    if (c.keyName.n == 0 || HasLineEnd(c.keyName) || memchr(c.keyName.p, '=', c.keyName.n) || c.keyName.p[0] == ';' ||
        c.keyName.p[0] == '[')
      return false;
  }
  if (key && value) {
    c.valueText = {value, strlen(value)};
    if (HasLineEnd(c.valueText)) return false;
  }

  OsFile* lock = nullptr;
  if (!ProfileLockTake(path, &lock)) return false;
  ProfileRef ref;
  bool cut;
  if (!ProfileLoad(path, &ref, &cut)) {
    FileClose(lock);
    return false;
  }
  const Profile& p = ref.p;
  Out out{nullptr, 0};
  if (!cut) EmitChange(p, c, &out);
  if (cut || out.n > kProfileMaxBytes || !(out.buf = static_cast<char*>(MemAlloc(out.n)))) {
    ProfileRelease(&ref);
    FileClose(lock);
    return false;
  }
  size_t size = out.n;
  out.n = 0;
  EmitChange(p, c, &out);
  // An unchanged text is not written again; so deleting from a missing file
  // creates no file.
  bool same = size == p.size && (size == 0 || memcmp(out.buf, p.text, size) == 0);
  ProfileRelease(&ref);

  bool ok = true;
  if (!same) {
    ProfileCacheDrop();
    ok = FileWriteWhole(path, out.buf, size) == kFileOk;
  }
  FileClose(lock);
  MemFree(out.buf);
  return ok;
}

bool WritePrivateProfileValue(const char* section, const char* key, const char* value, const char* file) {
  if (!value) return WritePrivateProfileString(section, key, value, file);
  size_t n = strlen(value);
  bool blankEnds = n > 0 && (IsBlank(value[0]) || IsBlank(value[n - 1]));
  bool quoted = n >= 2 && (value[0] == '"' || value[0] == '\'') && value[n - 1] == value[0];
  if (!blankEnds && !quoted) return WritePrivateProfileString(section, key, value, file);
  auto* wrapped = static_cast<char*>(MemAlloc(n + 3));
  if (!wrapped) return false;
  wrapped[0] = '"';
  memcpy(wrapped + 1, value, n);
  memcpy(wrapped + n + 1, "\"", 2);
  bool ok = WritePrivateProfileString(section, key, wrapped, file);
  MemFree(wrapped);
  return ok;
}

int GetProfileString(const char* section, const char* key, const char* def, char* buf, size_t size) {
  return GetPrivateProfileString(section, key, def, buf, size, "win.ini");
}

int GetProfileInt(const char* section, const char* key, int def) {
  return GetPrivateProfileInt(section, key, def, "win.ini");
}

bool WriteProfileString(const char* section, const char* key, const char* value) {
  return WritePrivateProfileString(section, key, value, "win.ini");
}
