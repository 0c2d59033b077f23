// The line layout shared by paper and text files: column boxes, rule spans,
// Fit to Page's total and the text-file forms.
#include "reports/print_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A width counts characters, and a negative one marks a right-aligned column. Each expected box
// holds left, right and the right-aligned flag.
struct BoxCase {
  const char* name;
  std::vector<int16_t> widths;
  int32_t rightEnd;
  std::vector<PrintBox> expected;  // char width 10, left margin 100
};

TEST(PrintLayout, ColumnBoxes) {
  // With widths -3 and 2 the first box runs from 100 to 130. One character of 10 is then left
  // free, because a left-aligned column follows a right-aligned one, so the second runs from 140
  // to 160. With widths 3 and 5 and a right end of 160, the second box would reach 180 and is cut
  // at 160.
  const BoxCase cases[] = {
      {"left-aligned columns touch", {3, 2}, 10000, {{100, 130, 0}, {130, 150, 0}}},
      {"right then left leaves a character", {-3, 2}, 10000, {{100, 130, 1}, {140, 160, 0}}},
      {"left then right leaves none", {3, -2}, 10000, {{100, 130, 0}, {130, 150, 1}}},
      {"right then right leaves none", {-3, -2}, 10000, {{100, 130, 1}, {130, 150, 1}}},
      {"zero width takes no space", {3, 0, 2}, 10000, {{100, 130, 0}, {130, 130, 0}, {130, 150, 0}}},
      {"clipped at the right end", {3, 5}, 160, {{100, 130, 0}, {130, 160, 0}}},
      {"past the right end is empty", {7, 5}, 160, {{100, 160, 0}, {160, 160, 0}}},
  };
  for (const BoxCase& c : cases) {
    // One box for each column, zero widths included, so box numbers and column numbers stay in
    // step.
    std::vector<PrintBox> boxes(c.widths.size());
    PrintColumnBoxes(c.widths.data(), static_cast<int>(c.widths.size()), 10, 100, c.rightEnd, boxes.data());
    for (size_t k = 0; k < boxes.size(); ++k) {
      EXPECT_EQ(boxes[k].left, c.expected[k].left) << c.name << " column " << k;
      EXPECT_EQ(boxes[k].right, c.expected[k].right) << c.name << " column " << k;
      EXPECT_EQ(boxes[k].rightAligned, c.expected[k].rightAligned) << c.name << " column " << k;
    }
  }
}

TEST(PrintLayout, RuleSpansTheLinesBoxes) {
  const int16_t widths[] = {-6, 30, 0, -10, 4, -12};
  PrintBox boxes[6];
  // The boxes come out as 50 to 110, 120 to 420, an empty one at 420, 420 to 520, 530 to 570 and
  // 570 to 690.
  PrintColumnBoxes(widths, 6, 10, 50, 100000, boxes);
  int32_t x0 = 0, x1 = 0;
  // Rule columns count from 1 and the array from 0, so columns 2 to 6 are boxes[1] to boxes[5].
  ASSERT_TRUE(PrintRuleSpan(boxes, 6, 2, 6, &x0, &x1));
  EXPECT_EQ(x0, boxes[1].left);  // after the gap of a right-aligned column
  EXPECT_EQ(x1, boxes[5].right);
  ASSERT_TRUE(PrintRuleSpan(boxes, 6, 1, 1, &x0, &x1));
  EXPECT_EQ(x0, 50);
  EXPECT_EQ(x1, 110);
  EXPECT_TRUE(PrintRuleSpan(boxes, 6, 0, 99, &x0, &x1)) << "clamped to the columns";
  EXPECT_EQ(x1, boxes[5].right);
  // A first column after the last gives no span.
  EXPECT_FALSE(PrintRuleSpan(boxes, 6, 5, 4, &x0, &x1));
  EXPECT_FALSE(PrintRuleSpan(boxes, 6, 3, 3, &x0, &x1)) << "a zero-width column spans nothing";
}

TEST(PrintLayout, WidthTotal) {
  const int16_t widths[] = {-60, 40, 0, -20};
  // The sign is dropped before adding: 60 + 40 + 0 + 20.
  EXPECT_EQ(PrintWidthTotal(widths, 4), 120);
  // Without columns the total is 1 instead of 0, so it can still serve as a divisor.
  EXPECT_EQ(PrintWidthTotal(widths, 0), 1);
}

TEST(PrintLayout, TextLineKeepsOneTabPerField) {
  // The third column has no width: its field is read but not written, so five columns leave four
  // tabs on each line.
  const int16_t widths[] = {-6, 30, 0, -10, 4};
  struct Case {
    const char* line;
    const char* expected;
  };
  const Case cases[] = {
      {"1\tConcrete\tkey\t12.5\tCY", "1\tConcrete\t12.5\tCY\t\r\n"},
      {"1\t\tkey\t\tCY", "1\t\t\tCY\t\r\n"},                // empty fields keep their place
      {"1\tConcrete", "1\tConcrete\t\t\t\r\n"},             // missing fields are empty
      {"1\tA\tB\tC\tD\tbeyond\tmore", "1\tA\tC\tD\t\r\n"},  // beyond the columns: dropped
      {"", "\t\t\t\t\r\n"},
  };
  for (const Case& c : cases) {
    std::string out;
    PrintTextLine(widths, 5, c.line, &out);
    EXPECT_EQ(out, c.expected) << c.line;
  }
}

TEST(PrintLayout, FortyFieldsAtMost) {
  std::string line;
  for (int i = 0; i < 45; ++i) line += std::to_string(i) + "\t";
  // The array has room for kPrintMaxColumns fields and the line holds 45, so the split has to stop
  // by itself at the limit.
  PrintField fields[kPrintMaxColumns];
  EXPECT_EQ(PrintFieldsSplit(line.c_str(), fields), kPrintMaxColumns);
  // A field comes as a pointer and a length, so the string is built from both. Counting from 0,
  // the fortieth field holds 39.
  EXPECT_EQ(std::string(fields[39].text, static_cast<size_t>(fields[39].length)), "39");
}

TEST(PrintLayout, TextHeader) {
  const int16_t widths[] = {-6, 0, 10};
  std::string out;
  // The Key heading is dropped together with its zero-width column.
  PrintTextHeader("Current Estimate View", "Mon Dec 21", "Clinic", true, widths, 3, "Code\tKey\tName", &out);
  EXPECT_EQ(out, "Current Estimate View\tMon Dec 21\r\nClinic\tPage 1\r\n\r\nCode\tName\t\r\n");
  out.clear();
  // Without a page number the tab after the subtitle stays, and an empty heading line still gives
  // one tab for each of the two visible columns.
  PrintTextHeader("T", "D", "S", false, widths, 3, "", &out);
  EXPECT_EQ(out, "T\tD\r\nS\t\r\n\r\n\t\t\r\n");
}

}  // namespace
