/*
 * Runs the INI-file calls against real files in a temporary directory, checking returned values,
 * buffers and the exact bytes left on disk. Two tables drive the single lookups and writes: the
 * fixture puts a starting text in place, makes one call and compares the result. Whole-file checks
 * use plain streams rather than the calls under test, so a reading mistake cannot hide a writing
 * one. Parsed files may stay in memory between calls and allocation failures can be switched on,
 * so the fixture resets both after each test. Other tests fork real processes or change
 * TARVIK_HOME.
 */
#include "platform/os/profile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "platform/os/mem.h"
#include "platform/os/settings_dir.h"
#include "support/temp_dir.h"

namespace {

class ProfileTest : public testing::Test {
 protected:
  void TearDown() override {
    // A failed ASSERT returns from the test body at once and may leave allocations failing, so
    // this is switched off here as well as in the tests.
    MemFailOff();
    // A parsed copy left over would be counted by MemLiveBlocks() in the next test, which compares
    // block counts.
    ProfileCacheDrop();
  }

  void Put(const std::string& text) { PutFile(path_, text); }
  static void PutFile(const std::string& path, const std::string& text) {
    // The stream is a temporary, so the text is flushed and the file closed when this statement
    // ends. An existing file is truncated in place and keeps its inode, which the cache test
    // needs.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
  }
  // A missing file gives the same empty string as an empty one; Exists() tells them apart.
  std::string Contents() const {
    std::ifstream in(path_, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  bool Exists() const {
    struct stat st;
    return stat(path_.c_str(), &st) == 0;
  }
  // Sets the file's modification time an hour back, old enough to be kept
  // parsed in memory.
  void Age() const {
    // Access time comes first, modification time second, both on a whole second. A failed ASSERT
    // here leaves only Age(), not the calling test.
    timespec times[2] = {{time(nullptr) - 3600, 0}, {time(nullptr) - 3600, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path_.c_str(), times, 0), 0);
  }

  // A value read with a roomy buffer; the return must match the text copied.
  std::string Get(const char* section, const char* key, const char* def = "DEF") const {
    // Values must be shorter than 256 bytes and hold no NUL, since the strlen check below would
    // stop at it.
    char buf[256];
    int n = GetPrivateProfileString(section, key, def, buf, sizeof buf, path_.c_str());
    EXPECT_EQ(n, static_cast<int>(strlen(buf)));
    return std::string(buf, n);
  }
  // A name list (null section or key) read into a buffer of `size`, up to and
  // including its two closing NULs (all of the buffer when they are missing).
  std::string List(const char* section, size_t size, int* ret) const {
    // The '#' fill makes bytes that the call did not write visible in the returned string.
    std::string buf(size, '#');
    *ret = GetPrivateProfileString(section, nullptr, "DEF", buf.data(), size, path_.c_str());
    // The two NULs are built as a std::string because find() would take a literal of them as empty
    // text. For "a\0bb\0\0###" the match is at 4, so 6 bytes are returned.
    size_t end = buf.find(std::string(2, '\0'));
    return end == std::string::npos ? buf : buf.substr(0, end + 2);
  }
  bool Write(const char* section, const char* key, const char* value) const {
    // A null value deletes the key; a null key together with a null value deletes the section.
    return WritePrivateProfileString(section, key, value, path_.c_str());
  }

  TempDir dir_;
  // Must stay declared after dir_, since members are initialised in declaration order. No file is
  // created here.
  std::string path_ = dir_.File("test.ini");
};

// ---- Reading values ----

struct LookupCase {
  const char* name;
  const char* text;
  const char* section;
  const char* key;
  // Where "DEF" is also the expected text, the case shows that nothing was found. Null is allowed.
  const char* def;
  const char* expected;
};

// Case folding needs a table for Windows-1252, not an offset. C9 and E9 lie 20 hex apart like
// ASCII letters, but so do D7 and F7, which are no letters, while 8A folds with 9A and 9F with FF.
// Only the first section of a name is searched, even when the key stands only in a later one. An
// unclosed "[t" does not end the section, so the key below it still belongs to [s].
const LookupCase kLookups[] = {
    {"section and key ignore case", "[Tarvik2]\nWindow=1,2\n", "tARVIK2", "WINDOW", "DEF", "1,2"},
    {"Windows-1252 letters fold", "[R\xC9SUM\xC9]\n\xC9T\xC9=x\n", "r\xE9sum\xE9", "\xE9t\xE9", "DEF", "x"},
    {"S caron and Y diaeresis fold", "[\x8A\x9F]\nk=y\n", "\x9A\xFF", "K", "DEF", "y"},
    {"multiplication sign is not a letter", "[\xD7]\nk=1\n", "\xF7", "k", "DEF", "DEF"},
    {"blanks and tabs around the value", "[s]\nk= \t v a l \t \n", "s", "k", "DEF", "v a l"},
    {"blanks around the key and header", " [ s ] junk\n \t k \t= v\n", "s", "k", "DEF", "v"},
    {"blanks around the arguments", "[s]\nk=v\n", " s\t", "\tk ", "DEF", "v"},
    {"double quotes removed", "[s]\nk= \"  x  \" \n", "s", "k", "DEF", "  x  "},
    {"single quotes removed", "[s]\nk='x'\n", "s", "k", "DEF", "x"},
    {"mismatched quotes kept", "[s]\nk=\"x'\n", "s", "k", "DEF", "\"x'"},
    {"a lone quote kept", "[s]\nk=\"\n", "s", "k", "DEF", "\""},
    {"empty value is not the default", "[s]\nk=\n", "s", "k", "DEF", ""},
    {"value runs to the end of the line", "[s]\nk=a=b ; not a comment\n", "s", "k", "DEF", "a=b ; not a comment"},
    {"first duplicate key wins", "[s]\nk=1\nK=2\n", "s", "k", "DEF", "1"},
    {"first duplicate section wins", "[s]\nj=1\n[S]\nk=2\n", "s", "k", "DEF", "DEF"},
    {"comment line is no key", "[s]\n;k=1\n  ; k=2\n", "s", "k", "DEF", "DEF"},
    {"line without '=' is no key", "[s]\nk\nk=2\n", "s", "k", "DEF", "2"},
    {"unclosed header is ignored", "[s]\n[t\nj=2\n", "s", "j", "DEF", "2"},
    {"key above every section is not found", "k=1\n[s]\n", "s", "k", "DEF", "DEF"},
    {"key of another section is not found", "[a]\nk=1\n[b]\n", "b", "k", "DEF", "DEF"},
    {"missing section", "[a]\nk=1\n", "x", "k", "DEF", "DEF"},
    {"default loses trailing blanks", "", "s", "k", "dflt  \t", "dflt"},
    {"default keeps leading blanks", "", "s", "k", "  d", "  d"},
    {"null default is empty", "", "s", "k", nullptr, ""},
    {"CR LF lines", "[s]\r\nj=1\r\nk=2\r\n", "s", "k", "DEF", "2"},
    {"lone CR ends a line", "[s]\rj=1\rk=2", "s", "k", "DEF", "2"},
    {"last line without line end", "[s]\nk=2", "s", "k", "DEF", "2"},
};

TEST_F(ProfileTest, Lookups) {
  for (const LookupCase& c : kLookups) {
    SCOPED_TRACE(c.name);
    // The path stays the same and the cache is not dropped, so later cases also rely on a
    // just-written file being read anew.
    Put(c.text);
    EXPECT_EQ(Get(c.section, c.key, c.def), c.expected);
  }
}

TEST_F(ProfileTest, NulByteIsAnOrdinaryCharacter) {
  // The length 14 is given because a string built from the bare literal would end at the embedded
  // NUL.
  Put(std::string("[s]\nk=a\0b\nj=2\n", 14));
  char buf[16];
  // Get() cannot be used here: the call returns 3 while strlen(buf) is 1.
  EXPECT_EQ(GetPrivateProfileString("s", "k", "", buf, sizeof buf, path_.c_str()), 3);
  EXPECT_EQ(std::string(buf, 3), std::string("a\0b", 3));
  EXPECT_EQ(Get("s", "j"), "2");
}

TEST_F(ProfileTest, MissingFileReadsAsEmpty) {
  EXPECT_EQ(Get("s", "k", "d"), "d");
  int n;
  // List() passes "DEF" as the default, so two NULs and a return of 0 show that a list does not
  // fall back to it.
  EXPECT_EQ(List(nullptr, 8, &n), std::string(2, '\0'));
  EXPECT_EQ(n, 0);
  EXPECT_EQ(GetPrivateProfileInt("s", "k", 7, path_.c_str()), 7);
  EXPECT_FALSE(Exists());
}

TEST_F(ProfileTest, ValueTruncatedToTheBuffer) {
  Put("[s]\nk=abcdef\n");
  // The size counts the terminator, so at most size - 1 characters arrive: 6 bytes hold "abcde"
  // and return 5, 1 byte holds only the NUL and returns 0.
  struct {
    size_t size;
    const char* def;
    int ret;
    const char* text;
  } cases[] = {
      {7, "", 6, "abcdef"},
      {6, "", 5, "abcde"},
      {2, "", 1, "a"},
      {1, "", 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    char buf[8];
    // The fill holds no NUL, so the terminator that EXPECT_STREQ finds is the one the call wrote.
    memset(buf, '#', sizeof buf);
    EXPECT_EQ(GetPrivateProfileString("s", "k", c.def, buf, c.size, path_.c_str()), c.ret);
    EXPECT_STREQ(buf, c.text);
  }
  char buf[4] = "xyz";
  // A default is cut by the same rule as a value: 4 bytes hold "def" and its NUL.
  EXPECT_EQ(GetPrivateProfileString("s", "missing", "default", buf, 4, path_.c_str()), 3);
  EXPECT_STREQ(buf, "def");
  EXPECT_EQ(GetPrivateProfileString("s", "k", "", buf, 0, path_.c_str()), 0);
  EXPECT_STREQ(buf, "def");  // size 0 touches nothing
}

// ---- Name lists ----

TEST_F(ProfileTest, KeyListSkipsCommentsLinesWithoutEqualsAndEmptyNames) {
  Put("[s]\na=1\n;c=3\nnoeq\n=5\n  bb  = 2\n[t]\nx=1\n");
  int n;
  EXPECT_EQ(List("S", 64, &n), std::string("a\0bb\0\0", 6));
  // The count takes in the NUL after each name but not the closing one: "a\0" is 2 and "bb\0" is
  // 3.
  EXPECT_EQ(n, 5);
  EXPECT_EQ(List("missing", 64, &n), std::string("\0\0", 2));
  EXPECT_EQ(n, 0);
}

TEST_F(ProfileTest, SectionListInFileOrder) {
  Put("k=0\n[one]\n[]\n [ two ]\n[one]\n");
  int n;
  // A repeated section is listed each time, the empty name "[]" is left out and blanks inside the
  // brackets are dropped. Three names of 4 bytes make 12, and the closing NUL is the 13th byte.
  EXPECT_EQ(List(nullptr, 64, &n), std::string("one\0two\0one\0\0", 13));
  EXPECT_EQ(n, 12);
  char buf[64];  // the key argument does not matter
  EXPECT_EQ(GetPrivateProfileString(nullptr, "k", "", buf, sizeof buf, path_.c_str()), 12);
}

TEST_F(ProfileTest, ListCutToSmallBuffers) {
  Put("[s]\na=1\nbb=2\n");  // full list "a\0bb\0\0": 6 bytes
  // A cut list still ends in two NULs, so it returns size - 2. With 5 bytes, "a\0b" fits before
  // them and 3 is returned. With 4, "a\0" fits and returns 2, but List() stops at the first pair
  // of NULs and gives 3 bytes. A 1-byte buffer has room for a single NUL, so List() finds no pair
  // and returns the whole buffer.
  struct {
    size_t size;
    int ret;
    std::string bytes;
  } cases[] = {
      {6, 5, std::string("a\0bb\0\0", 6)},  // fits exactly
      {5, 3, std::string("a\0b\0\0", 5)},   // last name cut
      {4, 2, std::string("a\0\0", 3)},     {3, 1, std::string("a\0\0", 3)},
      {2, 0, std::string("\0\0", 2)},      {1, 0, std::string("\0", 1)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    int n;
    EXPECT_EQ(List("s", c.size, &n), c.bytes);
    EXPECT_EQ(n, c.ret);
  }
}

// ---- Numbers ----

TEST_F(ProfileTest, IntParsing) {
  // Digits are read up to the first other character, so "0x1F" stops after its 0, and a blank
  // after the sign leaves no digits. Results beyond int stick at INT_MAX or INT_MIN; the 20-digit
  // case would overflow even 64 bits. A key that is present without a number gives 0, not the
  // default 77.
  struct {
    const char* value;
    int expected;
  } cases[] = {
      {"42", 42},
      {"-17", -17},
      {"+8", 8},
      {"12abc", 12},
      {"007", 7},
      {"abc", 0},
      {"", 0},
      {"- 5", 0},
      {"0x1F", 0},
      {"' 9'", 9},  // quotes go first, then blanks are skipped
      {"2147483647", INT_MAX},
      {"2147483648", INT_MAX},
      {"-2147483648", INT_MIN},
      {"-99999999999999999999", INT_MIN},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    Put(std::string("[s]\nk=") + c.value + "\n");
    EXPECT_EQ(GetPrivateProfileInt("S", "K", 77, path_.c_str()), c.expected);
  }
  EXPECT_EQ(GetPrivateProfileInt("s", "missing", 77, path_.c_str()), 77);
  EXPECT_EQ(GetPrivateProfileInt("missing", "k", -3, path_.c_str()), -3);
}

// ---- Writing ----

struct WriteCase {
  const char* name;
  const char* before;
  const char* section;
  const char* key;
  // Null asks for a deletion, while "" writes an empty value.
  const char* value;
  // The whole file afterwards, byte for byte, line ends included.
  const char* after;
};

// A replaced value keeps everything up to its first character and loses the blanks after it;
// blanks before an empty value go too. A new key follows the section's last key line, or the
// header if there is none, so comments leading into the next section stay with it. Appended after
// a last line without a line end, the key has none either, while a new section ends its lines.
// Deleting a key removes its duplicates in the first section of that name only; deleting a section
// removes every section of that name.
const WriteCase kWrites[] = {
    {"replace keeps spelling and blanks before the value", "[S]\n  Key = old  \nz=1\n", "s", "KEY", "new",
     "[S]\n  Key = new\nz=1\n"},
    {"replace a quoted value", "[s]\nk=\"old\"\n", "s", "k", "new", "[s]\nk=new\n"},
    {"replace an empty value", "[s]\nk=   \n", "s", "k", "v", "[s]\nk=v\n"},
    {"replace only the first duplicate", "[s]\nk=1\nk=2\n", "s", "k", "9", "[s]\nk=9\nk=2\n"},
    {"replace with the same value", "[s]\nk = v\n", "s", "k", "v", "[s]\nk = v\n"},
    {"append after the last key", "[a]\nx=1\n\n; about b\n[b]\ny=2\n", "A", "z", "3",
     "[a]\nx=1\nz=3\n\n; about b\n[b]\ny=2\n"},
    {"append to a section without keys", "[a]\n; note\n[b]\n", "a", "k", "v", "[a]\nk=v\n; note\n[b]\n"},
    {"append at a last line without line end", "[a]\nx=1", "a", "k", "v", "[a]\nx=1\nk=v"},
    {"append to the first of two sections", "[a]\n[A]\n", "a", "k", "v", "[a]\nk=v\n[A]\n"},
    {"new section at the end", "; c\n[a]\nx=1\n", "n", " k ", "v", "; c\n[a]\nx=1\n[n]\nk=v\n"},
    {"new section after a last line without line end", "[a]\nx=1", "n", "k", "v", "[a]\nx=1\n[n]\nk=v\n"},
    {"new section in an empty file", "", " n ", "k", "", "[n]\nk=\n"},
    {"CR LF file stays CR LF", "[a]\r\nx=1\r\n", "a", "k", "v", "[a]\r\nx=1\r\nk=v\r\n"},
    {"CR LF file gets a CR LF section", "[a]\r\nx=1\r\n", "b", "k", "v", "[a]\r\nx=1\r\n[b]\r\nk=v\r\n"},
    {"lone CR file stays lone CR", "[a]\rx=1\r", "a", "k", "v", "[a]\rx=1\rk=v\r"},
    {"comments and blank lines kept", "; c1\n[a]\n; c2\n\nx=1\n; c3\n\n", "a", "x", "2",
     "; c1\n[a]\n; c2\n\nx=2\n; c3\n\n"},
    {"delete a key", "[a]\nx=1\nK=2\ny=3\n", "a", "k", nullptr, "[a]\nx=1\ny=3\n"},
    {"delete a key and its duplicates", "[a]\nk=1\nj=0\nk=2", "a", "k", nullptr, "[a]\nj=0\n"},
    {"delete a key only in the first section", "[a]\nk=1\n[a]\nk=2\n", "a", "k", nullptr, "[a]\n[a]\nk=2\n"},
    {"delete a missing key", "[a]\nx=1\n", "a", "k", nullptr, "[a]\nx=1\n"},
    {"delete a section and its duplicates", "; top\n[a]\nx=1\n\n[b]\ny=2\n[A]\nz=3\n", "a", nullptr, nullptr,
     "; top\n[b]\ny=2\n"},
    {"delete the only section", "[a]\r\nx=1\r\n", "a", nullptr, nullptr, ""},
    {"delete a missing section", "[a]\nx=1\n", "b", nullptr, nullptr, "[a]\nx=1\n"},
};

TEST_F(ProfileTest, Writes) {
  for (const WriteCase& c : kWrites) {
    SCOPED_TRACE(c.name);
    Put(c.before);
    // True is also expected where nothing changes, as for the same value or a missing key.
    EXPECT_TRUE(Write(c.section, c.key, c.value));
    EXPECT_EQ(Contents(), c.after);
  }
}

TEST_F(ProfileTest, WrittenValuesReadBack) {
  ASSERT_TRUE(Write("Convertable Units", "ft", "m, 3.28083989501"));
  ASSERT_TRUE(Write("Convertable Units", "in", "cm, 0.393700787402"));
  ASSERT_TRUE(Write("network", "ComputerName", "usr1a2b"));
  // The other spelling must find the existing section and key. The value is replaced in its line,
  // and the names keep the spelling of the first write.
  ASSERT_TRUE(Write("convertable units", "FT", "m, 3.28"));
  EXPECT_EQ(Get("Convertable Units", "ft"), "m, 3.28");
  EXPECT_EQ(Get("Convertable Units", "in"), "cm, 0.393700787402");
  EXPECT_EQ(Get("NETWORK", "computername"), "usr1a2b");
  EXPECT_EQ(Contents(), "[Convertable Units]\nft=m, 3.28\nin=cm, 0.393700787402\n[network]\nComputerName=usr1a2b\n");
}

TEST_F(ProfileTest, DeletingFromAMissingFileCreatesNothing) {
  // Deleting what is not there counts as success and must not leave an empty file behind.
  EXPECT_TRUE(Write("s", "k", nullptr));
  EXPECT_TRUE(Write("s", nullptr, nullptr));
  EXPECT_FALSE(Exists());
}

TEST_F(ProfileTest, RefusedWritesLeaveTheFileAlone) {
  const char* before = "[s]\nk=1\n";
  // Each of these would read back as something else: a line end splits the entry, '=' ends the key
  // early, ';' starts a comment, '[' looks like a header, ']' closes the header too soon, and a
  // blank key trims to nothing.
  struct {
    const char* section;
    const char* key;
    const char* value;
  } cases[] = {
      {nullptr, "k", "v"}, {"s", "k", "a\nb"}, {"s", "k", "a\rb"}, {"s", "a=b", "v"}, {"s", "  ", "v"},
      {"s", ";k", "v"},    {"s", "[k", "v"},   {"s]", "k", "v"},   {"s\n", "k", "v"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.section ? c.section : "(null)") << " / " << c.key << " / " << c.value);
    Put(before);
    EXPECT_FALSE(Write(c.section, c.key, c.value));
    EXPECT_EQ(Contents(), before);
  }
}

TEST_F(ProfileTest, OverLongFileIsReadUpToTheLimitAndNeverWritten) {
  // The comment line alone is longer than the limit, so [s] lies before the cut and [t] behind it.
  std::string text = "[s]\nfirst=1\n;" + std::string(kProfileMaxBytes, 'x') + "\n[t]\nlast=2\n";
  Put(text);
  EXPECT_EQ(Get("s", "first"), "1");
  EXPECT_EQ(Get("t", "last"), "DEF");
  // Writing back only the part that was read would lose [t], so the write must be refused.
  EXPECT_FALSE(Write("s", "first", "9"));
  EXPECT_EQ(Contents(), text);
}

// ---- Running out of memory ----

TEST_F(ProfileTest, AllocationFailureLeavesTheFileUntouched) {
  const std::string before = "[a]\nx=1\n[b]\ny=2\n";
  long failures = 0;
  // The allowance grows by one each round, so every allocation of the write fails once, until a
  // round gets through and ends the loop.
  for (long n = 0;; ++n) {
    Put(before);
    long blocks = MemLiveBlocks();
    MemFailAfter(n);
    bool ok = Write("a", "z", "3");
    MemFailOff();
    // Checked for failed and successful rounds alike: neither may keep a block.
    EXPECT_EQ(MemLiveBlocks(), blocks);
    if (ok) break;
    ++failures;
    ASSERT_EQ(Contents(), before) << "after " << n << " allocations";
  }
  // Without at least one failed round the loop would have tested nothing.
  EXPECT_GT(failures, 0);
  EXPECT_EQ(Contents(), "[a]\nx=1\nz=3\n[b]\ny=2\n");
}

TEST_F(ProfileTest, AllocationFailureReadsTheDefault) {
  Put("[a]\nx=1\n");
  long blocks = MemLiveBlocks();
  // Allocations keep failing until MemFailOff(), so all three reads below run without memory.
  MemFailAfter(0);
  EXPECT_EQ(Get("a", "x", "d"), "d");
  EXPECT_EQ(GetPrivateProfileInt("a", "x", 5, path_.c_str()), 5);
  int n;
  EXPECT_EQ(List(nullptr, 8, &n), std::string(2, '\0'));
  MemFailOff();
  EXPECT_EQ(MemLiveBlocks(), blocks);
  // The failure must not be remembered: the same unchanged file now gives its real value.
  EXPECT_EQ(Get("a", "x", "d"), "1");
}

// ---- The parsed copy in memory ----

TEST_F(ProfileTest, OldFileIsKeptParsedUntilItChanges) {
  Put("[a]\nx=1\n");
  Age();
  ASSERT_EQ(Get("a", "x"), "1");
  // A second read of the file would need memory and give "DEF", so "1" can only come from the kept
  // copy.
  MemFailAfter(0);  // served without reading the file again
  EXPECT_EQ(Get("a", "x"), "1");
  MemFailOff();

  Put("[a]\nx=2\n");  // same size, same inode, written from outside
  EXPECT_EQ(Get("a", "x"), "2");

  // Ageing and reading once more keeps the new text parsed, so the next step starts from a filled
  // cache.
  Age();
  ASSERT_EQ(Get("a", "x"), "2");
  Put("[a]\nx=33\n");
  Age();  // the old time again, but the size differs
  EXPECT_EQ(Get("a", "x"), "33");

  // The program's own write must not leave the earlier parsed copy in use.
  ASSERT_TRUE(Write("a", "x", "4"));
  EXPECT_EQ(Get("a", "x"), "4");
}

TEST_F(ProfileTest, FreshFileIsNotKept) {
  long blocks = MemLiveBlocks();
  Put("[a]\nx=1\n");
  ASSERT_EQ(Get("a", "x"), "1");
  // A file changed moments ago could change again with the same size and time, which a comparison
  // of those two would miss.
  EXPECT_EQ(MemLiveBlocks(), blocks);
  Age();
  ASSERT_EQ(Get("a", "x"), "1");
  EXPECT_GT(MemLiveBlocks(), blocks);
  ProfileCacheDrop();
  EXPECT_EQ(MemLiveBlocks(), blocks);
}

// ---- Bare names ----

TEST_F(ProfileTest, BareNameLivesInTheSettingsDirectory) {
  const char* old = getenv("TARVIK_HOME");
  // Copied before setenv, which may invalidate the pointer from getenv.
  std::string saved = old ? old : "";
  TempDir home;
  setenv("TARVIK_HOME", home.path(), 1);
  // Needed after each change of the variable, so that the directory is worked out again.
  SettingsDirReset();

  EXPECT_TRUE(WritePrivateProfileString("network", "ComputerName", "pc7", "Tarvik.ini"));
  std::ifstream in(home.File("Tarvik.ini"), std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "[network]\nComputerName=pc7\n");

  PutFile(home.File("win.ini"), "[windows]\nGetKeyBoardSpeed=31\n");
  EXPECT_EQ(GetProfileInt("Windows", "GetKeyBoardSpeed", 50), 31);
  EXPECT_TRUE(WriteProfileString("windows", "Beep", "yes"));
  char buf[8];
  EXPECT_EQ(GetProfileString("windows", "beep", "", buf, sizeof buf), 3);
  // A null file name reads the same win.ini as the GetProfile calls.
  EXPECT_EQ(GetPrivateProfileInt("windows", "GetKeyBoardSpeed", 50, nullptr), 31);

  // The checks above are all EXPECTs, so a failure among them still reaches this restore.
  setenv("TARVIK_HOME", saved.c_str(), 1);
  SettingsDirReset();
}

// ---- Writers in several processes ----

// Two processes write a thousand keys each into one file while a third reads
// it all the time: no key is lost, and the reader never finds the file
// missing or empty (it would read the default).
TEST_F(ProfileTest, TwoWritingProcessesLoseNothingAndAReaderNeverSeesDefaults) {
  // The reader stops at "k999", the last key for this count, so the two must change together.
  constexpr int kKeys = 1000;
  Put("[base]\nkept=yes\n");
  auto writer = [&](const char* section) {
    bool ok = true;
    for (int i = 0; i < kKeys; ++i) {
      std::string key = "k" + std::to_string(i);
      ok &= Write(section, key.c_str(), std::to_string(i).c_str());
    }
    // _exit keeps the child out of the test runner and skips destructors and exit handlers that
    // belong to the parent.
    _exit(ok ? 0 : 1);
  };
  pid_t reader = fork();
  ASSERT_GE(reader, 0);
  if (reader == 0) {
    // The limit turns a lost last key into exit code 3 instead of an endless wait.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    long reads = 0;
    while (std::chrono::steady_clock::now() < until) {
      // Without the drop a kept copy could answer, and the file on disk would go unwatched.
      ProfileCacheDrop();
      char buf[8];
      GetPrivateProfileString("base", "kept", "DEF", buf, sizeof buf, path_.c_str());
      if (std::strcmp(buf, "yes") != 0) _exit(1);
      ++reads;
      // The last key of both writers ends the watch.
      if (GetPrivateProfileInt("w1", "k999", -1, path_.c_str()) == 999 &&
          GetPrivateProfileInt("w2", "k999", -1, path_.c_str()) == 999)
        _exit(reads > 0 ? 0 : 2);
    }
    _exit(3);
  }
  pid_t w1 = fork();
  ASSERT_GE(w1, 0);
  if (w1 == 0) writer("w1");
  pid_t w2 = fork();
  ASSERT_GE(w2, 0);
  if (w2 == 0) writer("w2");
  // The reader comes last because it ends only after seeing the last key of both writers.
  for (pid_t pid : {w1, w2, reader}) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status)) << pid;
    EXPECT_EQ(WEXITSTATUS(status), 0) << (pid == reader ? "reader" : "writer");
  }
  ProfileCacheDrop();
  for (const char* section : {"w1", "w2"}) {
    // Counted rather than checked key by key, so a loss gives one message per section.
    int missing = 0;
    for (int i = 0; i < kKeys; ++i)
      if (GetPrivateProfileInt(section, ("k" + std::to_string(i)).c_str(), -1, path_.c_str()) != i) ++missing;
    EXPECT_EQ(missing, 0) << section;
  }
  // Only the file and the writers' lock are left: no side file.
  std::vector<std::string> left;
  for (const auto& e : std::filesystem::directory_iterator(dir_.path())) left.push_back(e.path().filename());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{".test.ini.lock", "test.ini"}));
}

// A rewrite keeps the file's mode and group, goes through a link to the file
// it names (the link stays), and refuses a dangling link.
TEST_F(ProfileTest, ARewriteKeepsModeGroupAndLinks) {
  Put("[s]\nk=1\n");
  // A mode unlike the usual 0644 of a new file shows whether the rewrite carried it over.
  ASSERT_EQ(chmod(path_.c_str(), 0640), 0);
  // The uid -1 leaves the owner alone. Changing to this group usually needs privileges, so the
  // group is checked only if it worked.
  bool grouped = chown(path_.c_str(), static_cast<uid_t>(-1), 4242) == 0;
  ASSERT_TRUE(Write("s", "k", "2"));
  struct stat st;
  ASSERT_EQ(stat(path_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  if (grouped) EXPECT_EQ(st.st_gid, 4242u);

  std::string link = dir_.File("link.ini");
  ASSERT_EQ(symlink(path_.c_str(), link.c_str()), 0);
  ASSERT_TRUE(WritePrivateProfileString("s", "j", "3", link.c_str()));
  // lstat looks at the link itself; a file renamed over it would show up here as a regular file.
  ASSERT_EQ(lstat(link.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(Contents(), "[s]\nk=2\nj=3\n");

  std::string dangling = dir_.File("dangling.ini");
  ASSERT_EQ(symlink(dir_.File("nowhere.ini").c_str(), dangling.c_str()), 0);
  EXPECT_FALSE(WritePrivateProfileString("s", "k", "1", dangling.c_str()));
  EXPECT_FALSE(std::filesystem::exists(dir_.File("nowhere.ini")));
}

TEST_F(ProfileTest, QuotedValuesReadBackAsWritten) {
  // Reading strips outer blanks and one pair of matching quotes, so 'x' stored as it stands would
  // come back as x. This call has to store such values so that they survive.
  for (const char* v : {"  lead", "trail ", "'x'", "\"y\"", "DB\\DBASE", "", "a \"b\" c"}) {
    ASSERT_TRUE(WritePrivateProfileValue("s", "k", v, path_.c_str()));
    EXPECT_EQ(Get("s", "k"), v);
  }
}

}  // namespace
