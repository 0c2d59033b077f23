// The command line: options apart from the estimate's name.
#include "shell/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(CommandLine, OptionsAreSetApartTheFirstNameIsTheEstimate) {
  struct Case {
    // Only the words after the program's name, which the loop puts in front as argv[0].
    std::vector<const char*> words;
    const char* file;
    bool noSplash;
  };
  const Case cases[] = {
      {{}, "", false},
      {{"  ", "\t\r\n"}, "", false},
      {{"/nosplash"}, "", true},
      {{"-NOSPLASH", "job.est"}, "job.est", true},
      {{"/x", "-y", " JOB.EST ", "other.est"}, "JOB.EST", false},
      {{"/home/ann/my job.est"}, "/home/ann/my job.est", false},
      {{"/nosplashy", "a.est"}, "a.est", false},
  };
  for (const Case& c : cases) {
    std::vector<const char*> argv{"tarvik"};
    argv.insert(argv.end(), c.words.begin(), c.words.end());
    CommandLine cl;
    // Among "/x", "-y", " JOB.EST " and "other.est", the unknown options are passed over, the
    // blanks are trimmed and the second name is ignored. A word starting with a slash can still be
    // a path, as the sixth case shows.
    CommandLineParse(static_cast<int>(argv.size()), argv.data(), &cl);
    EXPECT_STREQ(cl.file, c.file) << c.words.size();
    EXPECT_EQ(cl.noSplash, c.noSplash) << c.file;
  }
}

}  // namespace
