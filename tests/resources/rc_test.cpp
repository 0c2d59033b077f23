// The resource compiler: what it accepts, and that every error names the
// file and line it was found on.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "rc_script.h"
#include "support/temp_dir.h"

namespace {

class Rc : public testing::Test {
 protected:
  void Write(const std::string& name, const std::string& text) { std::ofstream(dir_.File(name)) << text; }
  // Compiles main.rc; returns the error, or "" on success.
  std::string Compile() {
    std::vector<RcToken> tokens;
    std::string error;
    script_ = RcScript{};
    if (!RcLex(dir_.File("main.rc"), &tokens, &error)) return Relative(error);
    if (!RcParse(tokens, &script_, &error)) return Relative(error);
    return "";
  }
  std::string Relative(std::string error) {
    std::string prefix = std::string(dir_.path()) + "/";
    for (size_t at; (at = error.find(prefix)) != std::string::npos;) error.erase(at, prefix.size());
    return error;
  }

  TempDir dir_;
  RcScript script_;
};

TEST_F(Rc, StringTable) {
  Write("main.rc",
        "// comment\n"
        "#include \"more.rc\"\n"
        "STRINGTABLE\nBEGIN\n"
        "  16, \"The file %s does not exist.\"\n"
        "  17 \"joined \" /* inline */ \"text\\n\\ton \\\"two\\\" lines\\\\\"\n"
        "  18, \"caf\xC3\xA9 \xE2\x82\xAC \\x80\"\n"
        "END\n");
  Write("more.rc", "STRINGTABLE { 600, \"&Estimate Info...\" }\n");
  ASSERT_EQ(Compile(), "");
  EXPECT_EQ(script_.strings.at(16), "The file %s does not exist.");
  EXPECT_EQ(script_.strings.at(17), "joined text\n\ton \"two\" lines\\");
  EXPECT_EQ(script_.strings.at(18), "caf\xE9 \x80 \x80");  // UTF-8 in the script, Windows-1252 out
  EXPECT_EQ(script_.strings.at(600), "&Estimate Info...");
}

TEST_F(Rc, ErrorsNameFileAndLine) {
  struct Case {
    const char* script;
    const char* error;
  } cases[] = {
      {"STRINGTABLE\nBEGIN\n 16, \"a\"\n 16, \"b\"\nEND\n", "main.rc:4: string 16 is defined twice"},
      {"STRINGTABLE\nBEGIN\n 16, \"open\nEND\n", "main.rc:3: unterminated string"},
      {"\n\nMENU 1\n", "main.rc:3: unknown resource statement 'MENU'"},
      {"STRINGTABLE\nBEGIN\n 16, \"\\q\"\nEND\n", "main.rc:3: unknown escape \\q"},
      {"STRINGTABLE\nBEGIN\n 16 17\nEND\n", "main.rc:3: expected a string literal"},
      {"STRINGTABLE\nBEGIN\n 70000, \"x\"\nEND\n", "main.rc:3: string number out of range"},
      {"STRINGTABLE\nBEGIN\n 16, \"x\"\n", "main.rc:3: STRINGTABLE without END"},
      {"STRINGTABLE\nBEGIN\n 16, \"\xE4\xB8\xAD\"\nEND\n",
       "main.rc:3: the literal has a character with no Windows-1252 form"},
      {"\n#include \"missing.rc\"\n", "main.rc:2: cannot open missing.rc"},
      {"/* open\n\n", "main.rc:1: unterminated comment"},
  };
  for (const Case& c : cases) {
    Write("main.rc", c.script);
    EXPECT_EQ(Compile(), c.error) << c.script;
  }
  Write("main.rc", "STRINGTABLE\nBEGIN\n 16, \"" + std::string(300, 'x') + "\"\nEND\n");
  EXPECT_EQ(Compile(), "main.rc:3: string 16 is longer than 299 characters");
  Write("main.rc", "#include \"main.rc\"\n");
  EXPECT_EQ(Compile(), "main.rc:1: includes nested too deeply");
}

}  // namespace
