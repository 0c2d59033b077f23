// Help: the help call opening each kind of page and quitting, the search,
// and the book itself: every link and image of every page resolves, and
// every context number names a page.
#include "platform/ui/help.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "platform/ui/message_queue.h"

namespace {

// Opens pages through WinHelp and reads back what the help window holds through HelpCurrentPage
// and HelpShownText. The fixture starts the UI before a test and sends HELP_QUIT after it, so no
// test begins on a page left by another. The last test opens no window: it reads the book's files
// straight from the source tree.
const std::string kBook = std::string(TARVIK_SOURCE_DIR) + "/docs/help";

// An empty string is how the tests see that no help window is open.
std::string Page() {
  char page[256];
  HelpCurrentPage(page, sizeof page);
  return page;
}

// The static buffer keeps 64 KB off the stack. The caller gets a copy, so a later call does not
// change an earlier result.
std::string Shown() {
  static char text[65536];
  HelpShownText(text, sizeof text);
  return text;
}

class HelpTest : public testing::Test {
 protected:
  void SetUp() override { UiStart(); }
  // This also runs after a test that has already quit, so a quit with no window open has to be
  // harmless.
  void TearDown() override { WinHelp(0, kBook.c_str(), HELP_QUIT, 0); }
};

TEST_F(HelpTest, EachKindOfPage) {
  struct Case {
    UINT command;
    uintptr_t data;
    const char* page;
  };
  const Case cases[] = {
      {HELP_CONTENTS, 0, "index.html"},      {HELP_CONTEXT, 0, "estimate-sheet.html"},
      {HELP_CONTEXT, 1, "totals-page.html"}, {HELP_CONTEXT, 2, "item-takeoff.html"},
      {HELP_CONTEXT, 99, "index.html"},      {HELP_HELPONHELP, 0, "how-to-use-help.html"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(WinHelp(0, kBook.c_str(), c.command, c.data)) << c.page;
    EXPECT_EQ(Page(), c.page) << c.command << " " << c.data;
  }
  // This relies on HELP_HELPONHELP being the last case in the table, since its page is the one
  // still open.
  EXPECT_NE(Shown().find("How to use Help"), std::string::npos);
  ASSERT_TRUE(WinHelp(0, kBook.c_str(), HELP_QUIT, 0));
  EXPECT_EQ(Page(), "") << "the window is gone";
}

TEST_F(HelpTest, SearchWithAnEmptyKeyAndWithWords) {
  // The key commands carry a pointer in the argument where HELP_CONTEXT carries a number, hence
  // the cast.
  ASSERT_TRUE(WinHelp(0, kBook.c_str(), HELP_PARTIALKEY, reinterpret_cast<uintptr_t>("")));
  EXPECT_TRUE(HelpSearchFocused());
  EXPECT_NE(Shown().find("Type words"), std::string::npos);
  ASSERT_TRUE(WinHelp(0, kBook.c_str(), HELP_PARTIALKEY, reinterpret_cast<uintptr_t>("backup ebk")));
  std::string results = Shown();
  EXPECT_NE(results.find("Estimate files and backups"), std::string::npos) << results;
  // A search that listed every page would pass the check above and fail here.
  EXPECT_EQ(results.find("The Totals Page"), std::string::npos) << results;
  // A search without a match still succeeds as a call; the window then says so.
  ASSERT_TRUE(WinHelp(0, kBook.c_str(), HELP_KEY, reinterpret_cast<uintptr_t>("zzzz-nowhere")));
  EXPECT_NE(Shown().find("No page holds"), std::string::npos);
}

TEST_F(HelpTest, NoBookShowsNothing) {
  // An inherited variable could supply a book and hide the failure expected next.
  unsetenv("TARVIK_HELP_DIR");
  EXPECT_FALSE(WinHelp(0, "no-such-book.hlp", HELP_CONTENTS, 0));
  EXPECT_EQ(Page(), "");
  setenv("TARVIK_HELP_DIR", kBook.c_str(), 1);
  EXPECT_TRUE(WinHelp(0, "tarvik.hlp", HELP_CONTENTS, 0)) << "the program's book by its old name";
  char dir[1024];
  ASSERT_TRUE(HelpBookDirectory("tarvik.hlp", dir, sizeof dir));
  // Both sides are made canonical because one directory can be spelled in several ways.
  EXPECT_EQ(std::filesystem::canonical(dir), std::filesystem::canonical(kBook));
  unsetenv("TARVIK_HELP_DIR");
}

TEST(HelpBook, EveryLinkResolvesAndEveryPageHasATitle) {
  int pages = 0;
  std::regex link("(?:href|src)=\"([^\"]*)\"");
  for (const auto& entry : std::filesystem::directory_iterator(kBook)) {
    if (entry.path().extension() != ".html") continue;
    ++pages;
    std::ifstream in(entry.path());
    std::stringstream ss;
    ss << in.rdbuf();
    std::string html = ss.str();
    EXPECT_NE(html.find("<title>"), std::string::npos) << entry.path();
    for (auto it = std::sregex_iterator(html.begin(), html.end(), link); it != std::sregex_iterator(); ++it) {
      std::string target = (*it)[1];
      if (target.rfind("http", 0) == 0 || target.rfind("mailto:", 0) == 0) continue;
      // "page.html#part" becomes "page.html", and "#part" becomes empty, a link within the same
      // page. Without a '#', find returns npos and substr keeps the whole target.
      target = target.substr(0, target.find('#'));
      if (target.empty()) continue;
      EXPECT_TRUE(std::filesystem::exists(kBook + "/" + target)) << entry.path().filename() << " links " << target;
    }
  }
  // With no pages in the directory the loop would check nothing and pass. A lower bound lets the
  // book grow.
  EXPECT_GE(pages, 8);
  std::ifstream map(kBook + "/context.map");
  std::string line;
  int contexts = 0;
  // If the map cannot be opened, the loop ends at once and the count below fails.
  while (std::getline(map, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    int number;
    std::string page;
    // A line is a number, white space and a file name, so the name cannot hold spaces.
    ASSERT_TRUE(fields >> number >> page) << line;
    EXPECT_TRUE(std::filesystem::exists(kBook + "/" + page)) << line;
    ++contexts;
  }
  EXPECT_EQ(contexts, 3) << "the three views";
}

}  // namespace
