// The one CSV reader: records, cells and line numbers for every line end,
// what it refuses, and the same answers whether the input is in memory or
// arrives a few bytes at a time.
#include "platform/os/csv_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// What a reader gave, copied so that it outlives the reader. lines[i] is the line on which
// records[i] starts; errorLine and reason mean something only when refused is set.
struct Read {
  std::vector<std::vector<std::string>> records;
  std::vector<long> lines;
  bool refused = false;
  long errorLine = 0;
  std::string reason;
};

// An input handed over at most `step` bytes a call, with `at` counting the bytes already given.
struct Trickle {
  std::string text;
  size_t at = 0;
  size_t step = 1;
};

// Returns 0 once the text is used up, which is how a source reports its end. Five bytes with a
// step of 2 arrive as 2, 2, 1 and then 0.
long TrickleRead(void* ctx, char* buf, size_t size) {
  auto* t = static_cast<Trickle*>(ctx);
  size_t n = std::min({size, t->step, t->text.size() - t->at});
  std::memcpy(buf, t->text.data() + t->at, n);
  t->at += n;
  return static_cast<long>(n);
}

// Drains the reader and closes it, so the caller must not use the handle afterwards. Records read
// before a refusal stay in the result.
Read ReadAll(CsvReader* r) {
  Read out;
  CsvError error;
  CsvResult got;
  while ((got = CsvRecordRead(r, &error)) == kCsvRecord) {
    std::vector<std::string> cells;
    for (int i = 0; i < CsvRecordCells(r); ++i) cells.emplace_back(CsvRecordCell(r, i));
    out.records.push_back(cells);
    out.lines.push_back(CsvRecordLine(r));
  }
  if (got == kCsvBad) {
    out.refused = true;
    out.errorLine = error.line;
    out.reason = error.reason;
  }
  CsvReaderClose(r);
  return out;
}

Read FromBytes(const std::string& text, CsvLimits limits = {}) {
  CsvReader* r = nullptr;
  EXPECT_EQ(CsvReaderOpenBytes(text.data(), text.size(), limits, &r), kDone);
  return ReadAll(r);
}

// The reader keeps a pointer to `t` on this stack frame, which is sound because ReadAll closes it
// before the frame ends.
Read FromTrickle(const std::string& text, size_t step, CsvLimits limits = {}) {
  Trickle t{text, 0, step};
  CsvReader* r = nullptr;
  EXPECT_EQ(CsvReaderOpenSource(TrickleRead, &t, limits, &r), kDone);
  return ReadAll(r);
}

using Cells = std::vector<std::string>;

std::string Repeated(const std::string& line, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += line;
  return out;
}

TEST(CsvReaderTest, RecordsCellsAndLinesForEveryLineEnd) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<Cells> records;
    std::vector<long> lines;
  } cases[] = {
      {"LF", "a,b\nc,d\n", {{"a", "b"}, {"c", "d"}}, {1, 2}},
      {"CR LF", "a,b\r\nc,d\r\n", {{"a", "b"}, {"c", "d"}}, {1, 2}},
      {"CR alone", "a,b\rc,d\r", {{"a", "b"}, {"c", "d"}}, {1, 2}},
      {"mixed, blank lines skipped", "a\r\n\r\rb\n\nc", {{"a"}, {"b"}, {"c"}}, {1, 4, 6}},
      {"byte order mark", "\xEF\xBB\xBFname\nx\n", {{"name"}, {"x"}}, {1, 2}},
      {"not quite a mark", "\xEF\xBBz\n", {{"\xEF\xBBz"}}, {1}},
      {"quotes, commas, doubled quotes", "\"x, y\",\"say \"\"hi\"\"\"\n", {{"x, y", "say \"hi\""}}, {1}},
      {"line ends inside quotes count",
       "\"two\r\nlines\",\"cr\rin\"\nnext\n",
       {{"two\r\nlines", "cr\rin"}, {"next"}},
       {1, 4}},
      {"empty cells and no last line end", ",,\n blank ,last", {{"", "", ""}, {" blank ", "last"}}, {1, 2}},
      {"blanks are a record", "  \nx\n", {{"  "}, {"x"}}, {1, 2}},
      {"empty input", "", {}, {}},
  };
  for (const Case& c : cases) {
    // Step 0 means the whole text from memory. Step 1 splits CR LF, doubled quotes and the byte
    // order mark between two reads, so the reader has to carry its state across them.
    for (size_t step : {size_t{0}, size_t{1}, size_t{2}, size_t{7}}) {
      Read r = step ? FromTrickle(c.text, step) : FromBytes(c.text);
      EXPECT_FALSE(r.refused) << c.name << " " << step << ": " << r.reason;
      EXPECT_EQ(r.records, c.records) << c.name << " " << step;
      EXPECT_EQ(r.lines, c.lines) << c.name << " " << step;
    }
  }
}

TEST(CsvReaderTest, RefusesNamingTheRecordsLine) {
  // The limits are low enough for short rows to cross them: nine bytes against 8, four cells
  // against 3, 400 lines of 5 bytes against 1000. The open quote row gathers only 6 bytes before
  // the input ends, so it is refused for the quote and not for its length.
  CsvLimits small;
  small.maxCell = 8;
  small.maxCells = 3;
  small.maxBytes = 1000;
  struct Case {
    const char* name;
    // A std::string because the NUL rows need an explicit length; a plain literal would end at the
    // NUL.
    std::string text;
    // The line where the refused record starts, or 0 when the input as a whole is too long.
    long line;
    const char* reason;
  } cases[] = {
      {"open quote", "a\n\n\"op\n\nm\n", 3, "opened on line 3 is not closed"},
      {"text after a closing quote", "a\n\"x\"y\n", 2, "text after the closing quote"},
      {"quote inside a plain cell", "a\nab\"c\n", 2, "a quote inside a cell"},
      {"NUL byte", std::string("a\nb\0c\n", 6), 2, "control character (a NUL byte)"},
      {"NUL byte quoted", std::string("a\n\"b\0\"\n", 7), 2, "NUL"},
      {"too many cells", "a\n1,2,3,4\n", 2, "more than 3 cells"},
      {"cell too long", "a\n123456789\n", 2, "longer than 8 bytes"},
      {"quoted cell too long", "a\n\"12345\n6789\"\n", 2, "longer than 8 bytes"},
      {"input too long", Repeated("xxxx\n", 400), 0, "longer than 1000 bytes"},
  };
  for (const Case& c : cases) {
    for (size_t step : {size_t{0}, size_t{1}, size_t{5}}) {
      Read r = step ? FromTrickle(c.text, step, small) : FromBytes(c.text, small);
      EXPECT_TRUE(r.refused) << c.name << " " << step;
      EXPECT_EQ(r.errorLine, c.line) << c.name << " " << step;
      EXPECT_NE(r.reason.find(c.reason), std::string::npos) << c.name << " " << step << ": " << r.reason;
    }
  }
}

// A source that never ends (a link to a device) stops at the cap.
TEST(CsvReaderTest, AnEndlessSourceIsRefusedAtTheCap) {
  CsvLimits limits;
  limits.maxBytes = 1 << 20;
  long calls = 0;
  auto endless = [](void* ctx, char* buf, size_t size) -> long {
    ++*static_cast<long*>(ctx);
    // A line end in every tenth byte keeps cells short, so the cap on total bytes is what stops
    // the reading.
    for (size_t i = 0; i < size; ++i) buf[i] = i % 10 == 9 ? '\n' : 'z';
    return static_cast<long>(size);
  };
  CsvReader* r = nullptr;
  ASSERT_EQ(CsvReaderOpenSource(endless, &calls, limits, &r), kDone);
  Read got = ReadAll(r);
  EXPECT_TRUE(got.refused);
  EXPECT_NE(got.reason.find("longer than 1048576 bytes"), std::string::npos) << got.reason;
  // Passing 1048576 bytes in fewer than 40 calls takes reads of more than 26000 bytes on average,
  // and shows that reading ends soon after the cap.
  EXPECT_LT(calls, 40);

  // A negative count reports a failed read, where 0 would be a normal end.
  auto failing = [](void*, char*, size_t) -> long { return -1; };
  ASSERT_EQ(CsvReaderOpenSource(failing, nullptr, limits, &r), kDone);
  got = ReadAll(r);
  EXPECT_TRUE(got.refused);
  EXPECT_NE(got.reason.find("cannot be read"), std::string::npos) << got.reason;
}

}  // namespace
