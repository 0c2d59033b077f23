// The resource compiler: what each section compiles to (checked through the
// compiler's own listing of the blocks it wrote), and that every error names
// the file and line it was found on.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "platform/os/resource_format.h"
#include "rc_script.h"
#include "support/temp_dir.h"

namespace {

// A 2×3 RGB image.
const std::string kPng(
    "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x02\x00\x00\x00\x03\x08\x02\x00"
    "\x00\x00\x36\x88\x49\xd6\x00\x00\x00\x10\x49\x44\x41\x54\x78\x9c\x63\xf8\xcf\xc0\x00\x44\x0c\x28\x14\x00\x44"
    "\xd0\x05\xfb\xa4\xcf\xde\x80\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82",
    73);

// The header line reads: 3 wide, 2 high, 2 colours, 1 character per pixel, hotspot at 1,0. That
// hotspot lets a CURSOR statement use this image without HOTSPOT. The text is 98 bytes long, the
// size the listing shows for it.
const char kXpm[] =
    "/* XPM */\nstatic const char* arrow[] = {\n\"3 2 2 1 1 0\",\n\". c None\",\n\"k c #000000\",\n"
    "\"k.k\",\n\".k.\"};\n";

// Gives each test its own directory of script files and runs the two compiler stages on main.rc in
// it. Included scripts and images must be written before Compile or List is called, because the
// compiler opens them from disk.
class Rc : public testing::Test {
 protected:
  // Binary mode and std::string keep newlines and zero bytes as given, which the image and data
  // tests need. The stream is a temporary, so the file is closed when the statement ends and can
  // be read straight away. Writing the same name again replaces the content.
  void Write(const std::string& name, const std::string& text) {
    std::ofstream(dir_.File(name), std::ios::binary) << text;
  }
  // Compiles main.rc; returns the error, or "" on success.
  std::string Compile() {
    std::vector<RcToken> tokens;
    std::string error;
    // A test may compile several scripts in turn. Without this reset, resources of an earlier run
    // would stay in script_ and could show up in the next listing or count as defined twice.
    script_ = RcScript{};
    // Parsing starts only when lexing has succeeded, so an unterminated string or comment is
    // reported before any error of grammar.
    if (!RcLex(dir_.File("main.rc"), &tokens, &error)) return Relative(error);
    if (!RcParse(tokens, &script_, &error)) return Relative(error);
    return "";
  }
  // Compiles `text` as main.rc and lists every resource but the strings.
  std::string List(const std::string& text) {
    Write("main.rc", text);
    std::string error = Compile();
    // A compile error takes the place of the listing, so a failed comparison shows the compiler's
    // message instead of an empty text.
    if (!error.empty()) return error;
    std::string out;
    // The listing follows the order of the container, not of the script: ImagesAndData writes its
    // bitmap first but expects the cursors ahead of it. Strings are kept apart in script_.strings
    // and have to be checked there.
    for (const auto& entry : script_.resources) out += RcListResource(entry.second);
    return out;
  }
  // Cuts the temporary directory out of a message, wherever it occurs, so expected texts hold on
  // any run. For example "<dir>/main.rc:4: ..." becomes "main.rc:4: ...". Each pass erases one
  // occurrence, so the loop ends.
  std::string Relative(std::string error) {
    std::string prefix = std::string(dir_.path()) + "/";
    for (size_t at; (at = error.find(prefix)) != std::string::npos;) error.erase(at, prefix.size());
    return error;
  }

  TempDir dir_;
  RcScript script_;
};

TEST_F(Rc, StringTable) {
  // String 17 is two literals with a comment between them, which must come out as one string with
  // its escapes decoded. In string 18 the euro sign, three bytes of UTF-8, and the escape \x80
  // must both end as the single byte 0x80, so an escape gives the byte itself and is not read as
  // UTF-8.
  Write("main.rc",
        "// comment\n"
        "#include \"more.rc\"\n"
        "STRINGTABLE\nBEGIN\n"
        "  16, \"The file %s does not exist.\"\n"
        "  17 \"joined \" /* inline */ \"text\\n\\ton \\\"two\\\" lines\\\\\"\n"
        "  18, \"caf\xC3\xA9 \xE2\x82\xAC \\x80\"\n"
        "END\n");
  // Braces stand for BEGIN and END. The included table adds to the same set of strings as the one
  // in main.rc, so 600 is found next to 16.
  Write("more.rc", "STRINGTABLE { 600, \"&Estimate Info...\" }\n");
  ASSERT_EQ(Compile(), "");
  EXPECT_EQ(script_.strings.at(16), "The file %s does not exist.");
  EXPECT_EQ(script_.strings.at(17), "joined text\n\ton \"two\" lines\\");
  EXPECT_EQ(script_.strings.at(18), "caf\xE9 \x80 \x80");  // UTF-8 in the script, Windows-1252 out
  EXPECT_EQ(script_.strings.at(600), "&Estimate Info...");
}

TEST_F(Rc, MenuNestsPopupsAndKeepsOptions) {
  // Indentation in the listing shows how deep a popup is nested. The script also covers looser
  // forms: CHECKED follows 490 without a comma, 800+54 is worked out to 854, and DISCARDABLE is
  // accepted but not listed. A doubled && stays doubled in the stored text.
  EXPECT_EQ(List("1 MENU DISCARDABLE\n"
                 "BEGIN\n"
                 "  POPUP \"&Edit\"\n"
                 "  BEGIN\n"
                 "    MENUITEM \"&Undo\\tCtrl+Z\", 204\n"
                 "    MENUITEM SEPARATOR\n"
                 "    MENUITEM \"&Fill Down\", 220, GRAYED\n"
                 "    MENUITEM \"Tool&bar\", 490 CHECKED, MENUBREAK\n"
                 "    POPUP \"&Reports\" { POPUP \"&Database\" { MENUITEM \"&Unit && Productivity\", 800+54 } }\n"
                 "  END\n"
                 "  POPUP \"&Help\", HELP\n"
                 "  { MENUITEM \"&About\", 999, INACTIVE }\n"
                 "END\n"),
            "1 MENU\n"
            "POPUP \"&Edit\"\n"
            "  MENUITEM \"&Undo\\tCtrl+Z\" 204\n"
            "  MENUITEM SEPARATOR\n"
            "  MENUITEM \"&Fill Down\" 220 GRAYED\n"
            "  MENUITEM \"Tool&bar\" 490 CHECKED MENUBREAK\n"
            "  POPUP \"&Reports\"\n"
            "    POPUP \"&Database\"\n"
            "      MENUITEM \"&Unit && Productivity\" 854\n"
            "POPUP \"&Help\" HELP\n"
            "  MENUITEM \"&About\" 999 INACTIVE\n");
}

TEST_F(Rc, DialogStylesDefaultsAndClasses) {
  EXPECT_EQ(List("ABOUT DIALOG 0, 0, 184, 84\n"
                 "STYLE DS_MODALFRAME | WS_POPUP | WS_SYSMENU\n"
                 "EXSTYLE WS_EX_TOPMOST\n"
                 "CAPTION \"About\"\n"
                 "FONT 8, \"Sans Serif\"\n"
                 "CLASS \"Tarvik:About\"\n"
                 "MENU 1\n"
                 "BEGIN\n"
                 "  ICON 1, -1, 10, 10\n"
                 "  LTEXT \"&Name\", IDC_STATIC, 40, 10, 134, 10, NOT WS_GROUP\n"
                 "  EDITTEXT 1410, 40, 22, 60, 12, ES_AUTOHSCROLL | NOT WS_BORDER\n"
                 "  DEFPUSHBUTTON \"OK\", IDOK, 67, 60, 50, 14, WS_DISABLED, WS_EX_TRANSPARENT\n"
                 "  CONTROL \"\", 250, \"Spread\", WS_CHILD | WS_VSCROLL | WS_HSCROLL, 0, 0, 100, 50\n"
                 "  CONTROL \"x\", 254, BUTTON, BS_AUTORADIOBUTTON | WS_GROUP | NOT WS_VISIBLE, 1, 2, 3, 4,"
                 " WS_EX_NOPARENTNOTIFY\n"
                 "  COMBOBOX 520, 5, 6, 7, 80, CBS_DROPDOWNLIST | WS_VSCROLL\n"
                 "END\n"),
            "ABOUT DIALOG 0 0 184 84 style=0x80C800C0 exstyle=0x8 caption=\"About\" font=8,\"Sans Serif\""
            " class=\"Tarvik:About\" menu=1\n"
            "  \"STATIC\" -1 10 10 0 0 style=0x50000003 text=#1\n"
            "  \"STATIC\" -1 40 10 134 10 style=0x50000000 text=\"&Name\"\n"
            "  \"EDIT\" 1410 40 22 60 12 style=0x50010080 text=<none>\n"
            "  \"BUTTON\" 1 67 60 50 14 style=0x58010001 exstyle=0x20 text=\"OK\"\n"
            "  \"Spread\" 250 0 0 100 50 style=0x50300000 text=\"\"\n"
            "  \"BUTTON\" 254 1 2 3 4 style=0x40020009 exstyle=0x4 text=\"x\"\n"
            "  \"COMBOBOX\" 520 5 6 7 80 style=0x50210003 text=<none>\n");
  // Without STYLE: a bordered popup with a system menu; without CAPTION no caption bar.
  EXPECT_EQ(List("2 DIALOG 1, 2, 3, 4 { }\n"), "2 DIALOG 1 2 3 4 style=0x80880000 caption=\"\"\n");
}

TEST_F(Rc, AcceleratorKinds) {
  // A key without a type is ASCII, so 65 is listed that way. "^Z" becomes the control character
  // 26, which is 'Z' (90) minus 64. With VIRTKEY the letter "a" turns into key code 0x41, the
  // capital, while as ASCII it keeps its case and stays 97.
  EXPECT_EQ(List("1 ACCELERATORS\n"
                 "BEGIN\n"
                 "  VK_F1, 900, VIRTKEY\n"
                 "  VK_F1, 902, VIRTKEY, SHIFT\n"
                 "  VK_BACK, 204, VIRTKEY, ALT\n"
                 "  \"^Z\", 204\n"
                 "  \"a\", 100, VIRTKEY, CONTROL, NOINVERT\n"
                 "  \"a\", 101, ASCII, ALT\n"
                 "  65, 102\n"
                 "END\n"),
            "1 ACCELERATORS\n"
            "VIRTKEY 0x70 900\n"
            "VIRTKEY 0x70 902 SHIFT\n"
            "VIRTKEY 0x8 204 ALT\n"
            "ASCII 26 204\n"
            "VIRTKEY 0x41 100 CONTROL NOINVERT\n"
            "ASCII 97 101 ALT\n"
            "ASCII 65 102\n");
}

TEST_F(Rc, ImagesAndData) {
  Write("mark.png", kPng);
  Write("arrow.xpm", kXpm);
  // The length 6 is given because the text holds a zero byte; built from the bare literal, the
  // string would end after "fltr".
  Write("filter.bin", std::string("fltr\0\x01", 6));
  // Inline data is packed without padding or added terminators: "ab" gives 61 62, a plain number
  // two bytes with the low one first (-1 is FF FF), and the L suffix four bytes (04 03 02 01).
  // "c\0" has its zero only because the script writes it. The type names FILTER and filter both
  // list as FILTER. An explicit HOTSPOT is needed for the PNG cursor, while the XPM brings 1,0
  // along.
  EXPECT_EQ(List("99 BITMAP \"mark.png\"\n"
                 "1 ICON \"arrow.xpm\"\n"
                 "2 CURSOR \"arrow.xpm\"\n"
                 "3 CURSOR \"mark.png\" HOTSPOT 1, 2\n"
                 "10097 FILTER \"filter.bin\"\n"
                 "10098 filter BEGIN \"ab\", 1, -1, 0x01020304L \"c\\0\" END\n"
                 "7 RCDATA { 2 }\n"),
            "2 CURSOR XPM 3x2 hotspot 1,0 bytes 98\n"
            "3 CURSOR PNG 2x3 hotspot 1,2 bytes 73\n"
            "99 BITMAP PNG 2x3 hotspot 0,0 bytes 73\n"
            "1 ICON XPM 3x2 hotspot 0,0 bytes 98\n"
            "7 RCDATA 02 00\n"
            "10097 FILTER 66 6C 74 72 00 01\n"
            "10098 FILTER 61 62 01 00 FF FF 04 03 02 01 63 00\n");
}

TEST_F(Rc, ErrorsNameFileAndLine) {
  Write("mark.png", kPng);
  Write("arrow.xpm", kXpm);
  // The signature takes 8 bytes and the IHDR chunk 25, so 40 bytes end 7 bytes into the header of
  // the next chunk. The first chunk is whole, and the error must come from the missing rest.
  std::string cut = kPng.substr(0, 40), badCrc = kPng;
  // Byte 20 is the first byte of the height inside IHDR. Flipping a bit there leaves the stored
  // checksum stale, and the message must be about the checksum, not about the changed size.
  badCrc[20] ^= 1;
  Write("cut.png", cut);
  Write("crc.png", badCrc);
  // The header promises rows of 3 pixels and the second row has 2. Rows are counted from 1 in the
  // message.
  Write("row.xpm", "/* XPM */\n{\"3 2 1 1\",\". c None\",\"...\",\"..\"};\n");
  Write("text.txt", "hello");
  // Each case pairs a whole script with the exact message, including its line. A missing comma is
  // reported on the line of the token found instead, as in the dialog whose height is missing. A
  // menu, dialog or data block without END names the line of its BEGIN, while a string table names
  // the line of its last entry.
  struct Case {
    const char* script;
    const char* error;
  } cases[] = {
      // Strings and the lexer
      {"STRINGTABLE\nBEGIN\n 16, \"a\"\n 16, \"b\"\nEND\n", "main.rc:4: string 16 is defined twice"},
      {"STRINGTABLE\nBEGIN\n 16, \"open\nEND\n", "main.rc:3: unterminated string"},
      {"STRINGTABLE\nBEGIN\n 16, \"\\q\"\nEND\n", "main.rc:3: unknown escape \\q"},
      {"STRINGTABLE\nBEGIN\n 16 17\nEND\n", "main.rc:3: expected a string literal"},
      {"STRINGTABLE\nBEGIN\n 70000, \"x\"\nEND\n", "main.rc:3: string number out of range"},
      {"STRINGTABLE\nBEGIN\n 16, \"x\"\n", "main.rc:3: STRINGTABLE without END"},
      {"STRINGTABLE\nBEGIN\n 16, \"\xE4\xB8\xAD\"\nEND\n",
       "main.rc:3: the literal has a character with no Windows-1252 form"},
      {"\n#include \"missing.rc\"\n", "main.rc:2: cannot open missing.rc"},
      {"/* open\n\n", "main.rc:1: unterminated comment"},
      {"\n1 MENU { MENUITEM \"a\", 12x }\n", "main.rc:2: bad number 12x"},
      {"\n= 1\n", "main.rc:2: unknown resource statement '='"},
      {"1 MENU { }\n1 MENU { MENUITEM \"a\", 1 }\n", "main.rc:1: menu has no items"},
      {"1 MENU { MENUITEM \"a\", 1 }\n\n1 MENU { MENUITEM \"b\", 2 }\n", "main.rc:3: MENU 1 is defined twice"},
      {"0 MENU { MENUITEM \"a\", 1 }\n", "main.rc:1: resource number out of range (1..65535)"},
      // Menus
      {"1 MENU\nBEGIN\n POPUP \"&File\"\n BEGIN\n END\nEND\n", "main.rc:3: popup \"&File\" has no items"},
      {"1 MENU\nBEGIN\n MENUITEM \"a\", 70000\nEND\n", "main.rc:3: command number out of range (0..65535)"},
      {"1 MENU\nBEGIN\n MENUITEM \"a\", 1, BOLD\nEND\n", "main.rc:3: unknown menu option 'BOLD'"},
      {"1 MENU\nBEGIN\n MENUITEM 100\nEND\n", "main.rc:3: expected the item's text or SEPARATOR"},
      {"1 MENU\nBEGIN\n ITEM \"a\", 1\nEND\n", "main.rc:3: expected MENUITEM, POPUP or END, found 'ITEM'"},
      {"1 MENU\nBEGIN\n MENUITEM \"a\", 1\n", "main.rc:2: menu without END"},
      {"1 MENU\nBEGIN\n MENUITEM \"a\", WS_NONE\nEND\n", "main.rc:3: unknown name 'WS_NONE'"},
      // Dialogs
      {"1 DIALOG 0, 0, 10\nBEGIN\nEND\n", "main.rc:2: expected ',' after width"},
      {"1 DIALOG 0, 0, 10, 10\nSTILE 0\nBEGIN\nEND\n", "main.rc:2: unknown dialog statement 'STILE'"},
      {"1 DIALOG 0, 0, 10, 10\nBEGIN\n LTEXT \"a\" 1, 0, 0, 1, 1\nEND\n", "main.rc:3: expected ',' after the text"},
      {"1 DIALOG 0, 0, 10, 10\nBEGIN\n BUTTON \"a\", 1, 0, 0, 1, 1\nEND\n",
       "main.rc:3: expected a control statement or END, found 'BUTTON'"},
      {"1 DIALOG 0, 0, 10, 10\nBEGIN\n CONTROL \"a\", 1, Spread, 0, 0, 0, 1, 1\nEND\n",
       "main.rc:3: unknown control class 'Spread' (quote the program's own classes)"},
      {"1 DIALOG 0, 0, 10, 10\nBEGIN\n EDITTEXT 1, 0, 0, 1, 40000\nEND\n",
       "main.rc:3: height out of range (-32768..32767)"},
      {"1 DIALOG 0, 0, 10, 10\nFONT 0, \"x\"\nBEGIN\nEND\n", "main.rc:2: font size out of range (1..72)"},
      {"1 DIALOG 0, 0, 10, 10\nBEGIN\n LTEXT \"a\", 1, 0, 0, 1, 1\n", "main.rc:2: DIALOG without END"},
      {"1 DIALOG 0, 0, 10, 10\nSTYLE ((((((((((((((((((((((((((((((((((1))))))))))))))))))))))))))))))))))\n{}\n",
       "main.rc:2: expression nested too deeply"},
      // Accelerators
      {"1 ACCELERATORS\nBEGIN\n VK_F1, 900\nEND\n", "main.rc:3: a VK_ key needs VIRTKEY"},
      {"1 ACCELERATORS\nBEGIN\n \"a\", 1, SHIFT\nEND\n", "main.rc:3: SHIFT and CONTROL need VIRTKEY"},
      {"1 ACCELERATORS\nBEGIN\n \"^Z\", 1, VIRTKEY\nEND\n", "main.rc:3: a '^' key cannot be VIRTKEY"},
      {"1 ACCELERATORS\nBEGIN\n \"ab\", 1\nEND\n", "main.rc:3: a key is one character or '^' and a letter"},
      {"1 ACCELERATORS\nBEGIN\n VK_F1, 1, VIRTKEY\n 0x70, 2, VIRTKEY\nEND\n", "main.rc:4: this key is defined twice"},
      {"1 ACCELERATORS\nBEGIN\n VK_F1, 1, VIRTKEY, ASCII\nEND\n",
       "main.rc:3: an accelerator is ASCII or VIRTKEY, not both"},
      {"1 ACCELERATORS\nBEGIN\n VK_F1 1\nEND\n", "main.rc:3: expected ',' after the key"},
      {"1 ACCELERATORS\nBEGIN\n VK_F1, 1, VIRTKEY, HYPER\nEND\n", "main.rc:3: unknown accelerator option 'HYPER'"},
      {"1 ACCELERATORS\nBEGIN\nEND\n", "main.rc:2: ACCELERATORS has no entries"},
      // Images and data
      {"\n1 ICON \"none.png\"\n", "main.rc:2: cannot open none.png"},
      {"1 ICON \"text.txt\"\n", "main.rc:1: text.txt is neither a PNG nor an XPM image"},
      {"1 ICON \"cut.png\"\n", "main.rc:1: cut.png: the PNG file is cut short"},
      {"1 ICON \"crc.png\"\n", "main.rc:1: crc.png: bad checksum in chunk IHDR"},
      {"1 ICON \"row.xpm\"\n", "main.rc:1: row.xpm: XPM pixel row 2 does not match the width"},
      {"1 CURSOR \"mark.png\"\n", "main.rc:1: a cursor needs a hotspot: HOTSPOT x, y"},
      {"1 CURSOR \"mark.png\" HOTSPOT 2, 0\n", "main.rc:1: hotspot x out of range (0..1)"},
      {"1 ICON \"arrow.xpm\" HOTSPOT 0, 0\n", "main.rc:1: only a cursor has a hotspot"},
      {"1 ICON arrow\n", "main.rc:1: expected the image's file name in quotes"},
      {"1 FILTER\nBEGIN\n 70000\nEND\n", "main.rc:3: a 2-byte value is out of range (write L for 4 bytes)"},
      {"1 FILTER\nBEGIN\n 1,\n", "main.rc:2: data without END"},
      {"1 FILTER\nBEGIN\n MENUITEM\nEND\n", "main.rc:3: unknown name 'MENUITEM'"},
  };
  // Every case overwrites main.rc, while the image files written above stay for the cases that
  // name them. EXPECT_EQ lets the remaining cases run after a mismatch, and the script is printed
  // to tell which one it was.
  for (const Case& c : cases) {
    Write("main.rc", c.script);
    EXPECT_EQ(Compile(), c.error) << c.script;
  }
  // With 300 characters the string is one over the limit of 299.
  Write("main.rc", "STRINGTABLE\nBEGIN\n 16, \"" + std::string(300, 'x') + "\"\nEND\n");
  EXPECT_EQ(Compile(), "main.rc:3: string 16 is longer than 299 characters");
  // A script that includes itself would never end by itself; the depth limit has to stop it with
  // an error.
  Write("main.rc", "#include \"main.rc\"\n");
  EXPECT_EQ(Compile(), "main.rc:1: includes nested too deeply");
  // Nine popups are opened inside the menu, and ten closing braces match them and the menu itself.
  // The script is otherwise well formed, so depth is the only thing left to report.
  std::string deep = "1 MENU {";
  for (int i = 0; i < 9; ++i) deep += " POPUP \"p\" {";
  Write("main.rc", deep + " MENUITEM \"a\", 1" + std::string(10, '}'));
  EXPECT_EQ(Compile(), "main.rc:1: popups nested too deeply");
}

// An included script's errors name the included file.
TEST_F(Rc, ErrorInIncludedFile) {
  Write("menus.rc", "1 MENU\nBEGIN\n\n  MENUITEM \"a\" 1, GRAYD\nEND\n");
  Write("main.rc", "STRINGTABLE { 16, \"x\" }\n#include \"menus.rc\"\n");
  EXPECT_EQ(Compile(), "menus.rc:4: unknown menu option 'GRAYD'");
}

}  // namespace
