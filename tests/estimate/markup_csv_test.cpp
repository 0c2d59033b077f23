// Markups, taxes and bonds from CSV: what each column makes, and the rows
// that refuse the whole file with their line.
#include "estimate/markup_csv.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A packed field by value (gtest binds references).
double V(double v) { return v; }

// Passes the length explicitly; the error is filled with the line and reason that the tests below
// look at.
Code Read(const std::string& csv, MarkupCsvResult* out, MarkupCsvError* error) {
  return MarkupCsvRead(csv.data(), csv.size(), out, error);
}

TEST(MarkupCsv, EachKind) {
  MarkupCsvResult r;
  MarkupCsvError e;
  // The header is matched without regard to case or surrounding blanks, and lines may end in CRLF.
  // The first four rows become markups in file order, while the bond goes to an array of its own,
  // hence the counts 4 and 1.
  std::string csv =
      "Kind , Name,percent,amount,apply,from,to,bonds,steps\r\n"
      "net,Overhead,10,,,,,,\r\n"
      "net,Profit,5,,labor material,1000,2000,,\r\n"
      "gross,Permit fee,,2500,,,,,\r\n"
      "tax,Sales tax,6.5,,material,,,yes,\r\n"
      "bond,Performance bond,,,,,,,100000:2; 500000:1\r\n";
  ASSERT_EQ(Read(csv, &r, &e), kDone) << e.line << " " << e.reason;
  ASSERT_EQ(r.markupCount, 4);
  EXPECT_STREQ(r.markups[0].name, "Overhead");
  EXPECT_EQ(r.markups[0].kind, kMarkupNet);
  // An empty apply cell means all categories. Names separated by blanks, as in the second row, are
  // combined bit by bit.
  EXPECT_EQ(r.markups[0].mask, kApplyAll);
  EXPECT_EQ(r.markups[1].mask, kApplyLabor | kApplyMaterial);
  // On a net markup range says that from and to are in use. On the tax row below the same field
  // holds the answer of the bonds column, and a tax row with a from and to is refused.
  EXPECT_EQ(r.markups[1].range, 1);
  EXPECT_EQ(r.markups[1].rangeFrom, 1000);
  EXPECT_EQ(r.markups[1].rangeTo, 2000);
  EXPECT_EQ(r.markups[2].percent, 0);
  EXPECT_EQ(V(r.markups[2].amount), 2500.0);
  EXPECT_EQ(r.markups[3].kind, kMarkupTax);
  EXPECT_EQ(r.markups[3].range, 1) << "taxed on bonds";
  ASSERT_EQ(r.bondCount, 1);
  EXPECT_EQ(r.bonds[0].stepCount, 2);
  // The blank after the semicolon is skipped, so the second step reads as limit 500000.
  EXPECT_EQ(V(r.bonds[0].steps[1].limit), 500000.0);
}

TEST(MarkupCsv, RefusedRows) {
  struct Case {
    const char* csv;
    long line;
    const char* reason;
  };
  const Case cases[] = {
      {"name,percent\nX,3\n", 1, "the column \"kind\" is missing"},
      {"kind,kind\n", 1, "named twice"},
      {"kind,colour\n", 1, "not a column"},
      {"kind,name,percent\nnett,X,3\n", 2, "not net, gross, tax or bond"},
      {"kind,name,percent,amount\nnet,X,3,5\n", 2, "not both"},
      {"kind,name,amount\nnet,X,5\n", 2, "a net markup is a percentage"},
      {"kind,name,percent\nnet,X,ten\n", 2, "not a number"},
      {"kind,name,percent,apply\nnet,X,3,labour\n", 2, "not a cost category"},
      {"kind,name,percent,from,to\nnet,X,3,2000,1000\n", 2, "from not above to"},
      {"kind,name,percent,from,to\ntax,X,3,1,2\n", 2, "no CSI range"},
      {"kind,name,percent,bonds\ngross,X,3,yes\n", 2, "only a sales tax"},
      {"kind,name,steps\nbond,B,1:2;3:4;5:6;7:8;9:10;11:12\n", 2, "at most five steps"},
      {"kind,name,steps\nbond,B,100000-2\n", 2, "LIMIT:RATE"},
      {"kind,name,percent\nnet,,\n", 2, "no name, no percent and no amount"},
      {"kind,name,percent\nnet,A name much longer than thirty-five characters,3\n", 2, "longer than 35"},
      {"kind,name,percent\nnet,\"unclosed,3\n", 2, ""},
  };
  for (const Case& c : cases) {
    // A fresh result and error for each case keep one refusal from being mistaken for the next.
    MarkupCsvResult r;
    MarkupCsvError e;
    EXPECT_EQ(Read(c.csv, &r, &e), kNotDone) << c.csv;
    EXPECT_EQ(e.line, c.line) << c.csv;
    EXPECT_NE(std::string(e.reason).find(c.reason), std::string::npos) << c.csv << " gave " << e.reason;
  }
}

}  // namespace
