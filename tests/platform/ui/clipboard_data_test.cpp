// The clipboard's byte conversions: other programs' UTF-8 text to CF_TEXT
// (line ends, characters without a form, malformed bytes), our text back out,
// the MIME types of format names, and foreign blocks.
#include "platform/ui/clipboard_data.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/ui/clipboard.h"
#include "platform/ui/global_memory.h"

namespace {

TEST(ClipboardData, ForeignTextBecomesWindows1252) {
  // A character without a form gives one "?" however many bytes it has, while malformed input
  // gives one for each byte: the last seven come from sequences of 2, 3 and 2 bytes. The NUL is
  // replaced too, since it would end the text early, and its row needs an explicit length for the
  // same reason.
  struct Case {
    const char* name;
    std::string in;
    std::string out;
  } cases[] = {
      {"line ends of every kind", "a\nb\r\nc\rd\r\r\n", "a\r\nb\r\nc\r\nd\r\n\r\n"},
      {"letters of the code page", "Caf\xC3\xA9 \xE2\x82\xAC\xE2\x80\x94", "Caf\xE9 \x80\x97"},
      {"no form, NUL", std::string("\xE4\xB8\xAD\xF0\x9F\x98\x80|\0|", 10), "??|?|"},
      {"malformed bytes one each",
       "\xFF"
       "a\xC3"
       "b\xC0\xAF\xED\xA0\x80\xE2\x82",
       "?a?b???????"},
      {"empty", "", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ClipTextFromUtf8(c.in.data(), c.in.size()), c.out) << c.name;
}

TEST(ClipboardData, OurTextGoesOutAsUtf8) {
  const char text[] = "Caf\xE9\r\n\x80 5\x81\rx\0hidden";
  // Conversion stops at the first NUL. CR LF becomes LF, but a lone CR stays. 0x81, which has no
  // character in the code page, goes out as U+0081.
  EXPECT_EQ(ClipTextToUtf8(text, sizeof text), "Caf\xC3\xA9\n\xE2\x82\xAC 5\xC2\x81\rx");
  EXPECT_EQ(ClipTextToUtf8(text, 4), "Caf\xC3\xA9");  // at most n bytes
}

TEST(ClipboardData, MimeTypesOfFormatNames) {
  // A leading "Tarvik" is dropped unless nothing would be left. A name without usable characters
  // is written as "x" and its bytes in hex, "*" being 2a.
  const char* cases[][2] = {
      {"TarvikItem", "application/x-tarvik-item"},
      {"Budget Lines", "application/x-tarvik-budget-lines"},
      {"tarvik_takeoff2", "application/x-tarvik-takeoff2"},
      {"Tarvik", "application/x-tarvik-tarvik"},
      {"**", "application/x-tarvik-x2a2a"},
  };
  for (auto& c : cases) EXPECT_EQ(ClipMimeOfName(c[0]), c[1]) << c[0];
}

TEST(ClipboardData, ForeignBlocks) {
  unsigned live = GlobalMemLiveBlocks();
  HGLOBAL text = ClipBlockFromForeign(CF_TEXT, "a\nb", 3);
  ASSERT_NE(text, 0);
  // The LF grows to CR LF and a terminator is added: 3 bytes become 5.
  EXPECT_EQ(GlobalSize(text), 5u);
  EXPECT_STREQ(static_cast<const char*>(GlobalLock(text)), "a\r\nb");
  GlobalUnlock(text);
  const char item[] = {'\x01', '\0', '\xFF', '\n'};
  HGLOBAL priv = ClipBlockFromForeign(0xC000, item, sizeof item);
  ASSERT_NE(priv, 0);
  ASSERT_EQ(GlobalSize(priv), sizeof item);
  EXPECT_EQ(std::memcmp(GlobalLock(priv), item, sizeof item), 0);  // untouched
  GlobalUnlock(priv);
  HGLOBAL empty = ClipBlockFromForeign(0xC000, nullptr, 0);
  // Empty data still gives a real block, distinct from the 0 of a failure.
  EXPECT_NE(empty, 0);
  EXPECT_EQ(GlobalSize(empty), 0u);
  for (HGLOBAL m : {text, priv, empty}) EXPECT_EQ(GlobalFree(m), 0);
  EXPECT_EQ(GlobalMemLiveBlocks(), live);
}

}  // namespace
