// The CSV reader and writer, and the field forms of the item database's CSV
// files.
#include "itemdb/db_csv.h"

#include <gtest/gtest.h>

#include <cstring>

#include "formula/units.h"
#include "itemdb/db_csv_fields.h"

namespace {

// Drops the line numbers so that a whole parse compares in one EXPECT_EQ; the tests check line
// numbers on their own.
std::vector<std::vector<std::string>> Fields(const std::vector<CsvRow>& rows) {
  std::vector<std::vector<std::string>> out;
  for (const CsvRow& r : rows) out.push_back(r.fields);
  return out;
}

TEST(CsvParseTest, ReadsQuotedFieldsLineEndsAndTheByteOrderMark) {
  // The byte order mark stands in its own literal because "\xBF" followed directly by "a" would be
  // read as one longer hex escape. The last row has no line end and must still be returned.
  const std::string text =
      "\xEF\xBB\xBF"
      "a,b,c\r\n"
      "\n"
      "\"x, y\",\"say \"\"hi\"\"\",\"two\nlines\"\n"
      ",,\n"
      " blank ,last";
  std::vector<CsvRow> rows;
  int line = 0;
  std::string why;
  ASSERT_TRUE(CsvParse(text, &rows, &line, &why)) << why;
  using V = std::vector<std::string>;
  // The blank line yields no row, while ",," yields one of three empty fields. Blanks around a
  // plain field are kept.
  EXPECT_EQ(Fields(rows), (std::vector<V>{V{"a", "b", "c"}, V{"x, y", "say \"hi\"", "two\nlines"}, V{"", "", ""},
                                          V{" blank ", "last"}}));
  // Line numbers count the blank line and the line end inside the quotes.
  EXPECT_EQ(rows[1].line, 3);
  EXPECT_EQ(rows[2].line, 5);
  EXPECT_EQ(rows[3].line, 6);
}

TEST(CsvParseTest, RefusesWhatIsNotCsvNamingTheLine) {
  struct Case {
    const char* name;
    std::string text;
    int line;
    const char* reason;
  };
  const Case cases[] = {
      {"open quote names the line it opened on", "a\n\"never\nclosed\n", 2, "not closed"},
      {"text after a closing quote", "a,b\n\"x\"y,z\n", 2, "after the closing quote"},
      {"quote inside a plain field", "a\nab\"c\n", 2, "quote inside"},
      {"NUL byte", std::string("a\nb\0c\n", 6), 2, "NUL"},
      {"too many fields", "a\n" + std::string(64, ','), 2, "more than 64"},
      {"field too long", "a\n" + std::string(5000, 'x'), 2, "longer than 4096"},
  };
  for (const Case& c : cases) {
    std::vector<CsvRow> rows;
    int line = 0;
    std::string why;
    EXPECT_FALSE(CsvParse(c.text, &rows, &line, &why)) << c.name;
    EXPECT_EQ(line, c.line) << c.name;
    EXPECT_NE(why.find(c.reason), std::string::npos) << c.name << ": " << why;
  }
}

TEST(CsvParseTest, WrittenRowsReadBack) {
  // The field ending in CR LF comes last, so the row's own line end has to stay apart from it; the
  // second row shows that it did.
  const std::vector<std::string> row = {"plain", "with, comma", "\"quoted\"", "line\nend", " edge ", "", "crlf\r\n"};
  std::string text;
  CsvAppendRow(&text, row);
  CsvAppendRow(&text, {"second"});
  std::vector<CsvRow> rows;
  int line = 0;
  std::string why;
  ASSERT_TRUE(CsvParse(text, &rows, &line, &why)) << why;
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].fields, row);
  EXPECT_EQ(rows[1].fields, std::vector<std::string>{"second"});
}

TEST(CsvHeaderTest, UnknownDuplicateAndMissingColumns) {
  CsvHeader header;
  std::string why;
  CsvRow good{1, {"name", "code"}};
  // The order in the file counts, not that of the known columns: "name" is second in the known
  // list but gets index 0. "extra" is known, absent and not required, so the check passes and Find
  // gives -1.
  EXPECT_TRUE(CsvHeaderCheck(good, {"code", "name", "extra"}, {"code"}, &header, &why));
  EXPECT_EQ(header.Find("name"), 0);
  EXPECT_EQ(header.Find("extra"), -1);
  EXPECT_FALSE(CsvHeaderCheck(CsvRow{1, {"code", "nmae"}}, {"code", "name"}, {}, &header, &why));
  EXPECT_NE(why.find("unknown column \"nmae\""), std::string::npos);
  EXPECT_FALSE(CsvHeaderCheck(CsvRow{1, {"code", "code"}}, {"code"}, {}, &header, &why));
  EXPECT_NE(why.find("twice"), std::string::npos);
  EXPECT_FALSE(CsvHeaderCheck(CsvRow{1, {"name"}}, {"code", "name"}, {"code"}, &header, &why));
  EXPECT_NE(why.find("\"code\" is missing"), std::string::npos);
}

UnitField Bytes(uint8_t b0, uint8_t b1, uint16_t english, uint16_t metric) {
  UnitField u{};
  u.selector = b0;
  u.flags = b1;
  u.english = english;
  u.metric = metric;
  return u;
}

TEST(CsvUnitTest, EachFormReadsAndWritesBack) {
  const UnitCode sqft = UnitCodeFromName("sqft"), m2 = UnitCodeFromName("m2"), each = UnitCodeFromName("each");
  const UnitCode cuyd = UnitCodeFromName("cuyd"), m3 = UnitCodeFromName("m3");
  // A custom unit's text lies over the same bytes as the selector, flags and codes, from the first
  // byte on; {} keeps the rest zero for the memcmp below.
  UnitField custom{};
  std::memcpy(&custom, "roll", 4);
  UnitField customTable{};
  std::memcpy(&customTable, "ft", 2);
  struct Case {
    const char* text;
    UnitField bytes;
  };
  // A bare name stands for a full set of values: "m2" means selector 1, metric m2 and sqyd as its
  // English partner. The longer form spells them out, so "sqft/m2@M:None" gives selector 1 and
  // kDigiNone. "#0008FFFF0000" lists the bytes in hex: selector 00, flags 08, english FFFF, metric
  // 0000.
  const Case cases[] = {
      {"", UnitField{}},
      {"sqft", Bytes(0, kDigiArea, sqft, m2)},
      {"m2", Bytes(1, kDigiArea, UnitCodeFromName("sqyd"), m2)},
      {"each", Bytes(0, kDigiCount, each, each)},
      {"roll", custom},
      {"'ft'", customTable},
      {"cuyd/m3@P", Bytes(2, kDigiNone, cuyd, m3)},
      {"sqft/m2:Perim", Bytes(0, kDigiPerim, sqft, m2)},
      {"sqft/m2@M:None", Bytes(1, kDigiNone, sqft, m2)},
      {"#0008FFFF0000", Bytes(0, 8, 0xFFFF, 0)},
  };
  for (const Case& c : cases) {
    UnitField read{};
    std::string why;
    ASSERT_TRUE(CsvUnitRead(c.text, &read, &why)) << c.text << ": " << why;
    EXPECT_EQ(std::memcmp(&read, &c.bytes, sizeof read), 0) << c.text;
    // Writing starts from the expected bytes, not from what was read, so a fault in the reader
    // can't hide one in the writer.
    EXPECT_EQ(CsvUnitWrite(c.bytes), c.text);
  }
}

TEST(CsvUnitTest, RefusesWhatNamesNoUnit) {
  for (const char* text : {"square feet", "sqft/meter", "sqft/m2@X", "sqft/m2:Volume", "sqft/m2 junk", "#12",
                           "#GG0000000000", "'toolong'", "a-b"}) {
    UnitField u{};
    std::string why;
    EXPECT_FALSE(CsvUnitRead(text, &u, &why)) << text;
    EXPECT_FALSE(why.empty()) << text;
  }
}

TEST(CsvFieldTest, TextsConvertToWindows1252WithinTheirWidth) {
  char field[8];
  std::string why;
  // The width is measured after conversion: the text is 9 bytes of UTF-8, too many for the field,
  // but 6 in Windows-1252, where both special characters take one byte.
  ASSERT_TRUE(CsvTextRead("caf\xC3\xA9 \xE2\x82\xAC", field, sizeof field, &why)) << why;  // "café €"
  EXPECT_STREQ(field, "caf\xE9 \x80");
  EXPECT_EQ(CsvTextWrite(field, sizeof field), "caf\xC3\xA9 \xE2\x82\xAC");
  EXPECT_TRUE(CsvTextRead("1234567", field, sizeof field, &why));
  EXPECT_FALSE(CsvTextRead("12345678", field, sizeof field, &why));
  EXPECT_NE(why.find("longer than 7"), std::string::npos);
  EXPECT_FALSE(CsvTextRead("\xE6\x97\xA5", field, sizeof field, &why));  // a character with no code page form
  EXPECT_NE(why.find("Windows-1252"), std::string::npos);
  EXPECT_FALSE(CsvTextRead("\xC3", field, sizeof field, &why));
  EXPECT_FALSE(CsvTextRead("tab\there", field, sizeof field, &why));
  // A full-width field without its NUL is read up to its width.
  std::memcpy(field, "ABCDEFGH", 8);
  EXPECT_EQ(CsvTextWrite(field, sizeof field), "ABCDEFGH");
}

TEST(CsvFieldTest, NumbersAndPriceCodes) {
  int32_t v = 0;
  std::string why;
  EXPECT_TRUE(CsvLongRead("-2147483648", &v, &why));
  EXPECT_EQ(v, INT32_MIN);
  EXPECT_TRUE(CsvLongRead("+42", &v, &why));
  EXPECT_EQ(v, 42);
  for (const char* bad : {"", "2147483648", "12a", "1.5", " 3"}) EXPECT_FALSE(CsvLongRead(bad, &v, &why)) << bad;

  // Starts at 1 so that the zero must come from reading the empty field. An empty whole number, by
  // contrast, is refused above.
  double d = 1;
  EXPECT_TRUE(CsvRealRead("", &d, &why));
  EXPECT_EQ(d, 0.0);
  for (double x : {0.1, 12.55, 1e-7, 3650.0, -0.0, 123456789.125}) {
    double back = 0;
    ASSERT_TRUE(CsvRealRead(CsvRealWrite(x), &back, &why)) << x;
    // Compares bytes because -0.0 == 0.0 would let a lost sign pass.
    EXPECT_EQ(std::memcmp(&back, &x, sizeof x), 0) << CsvRealWrite(x);
  }
  EXPECT_EQ(CsvRealWrite(12.55), "12.55");
  for (const char* bad : {"1,5", "nan", "inf", "1e999", "abc"}) EXPECT_FALSE(CsvRealRead(bad, &d, &why)) << bad;

  int32_t code[2] = {1, 1};
  EXPECT_TRUE(CsvPriceCodeRead("", code, &why));
  EXPECT_EQ(code[0] | code[1], 0);
  EXPECT_EQ(CsvPriceCodeWrite(code), "");
  EXPECT_TRUE(CsvPriceCodeRead("123456/12345", code, &why));
  EXPECT_EQ(code[0], 123456);
  EXPECT_EQ(code[1], 12345);
  EXPECT_EQ(CsvPriceCodeWrite(code), "123456/12345");
  EXPECT_FALSE(CsvPriceCodeRead("123456", code, &why));
  EXPECT_FALSE(CsvPriceCodeRead("1/x", code, &why));
}

}  // namespace
