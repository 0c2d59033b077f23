// tarvik-rc: compiles the resource script into C++ data.
//
//   tarvik-rc --strings STRINGS.cpp --data DATA.cpp SCRIPT.rc
//   tarvik-rc --list SCRIPT.rc
//
// The string table goes to STRINGS.cpp, every other resource to DATA.cpp;
// --list prints every resource but the strings as a readable listing.
//
// Errors name the file and line and fail the build.
//
// The script, in brief (BEGIN/END or braces; // and /* */ comments;
// #include "file" relative to the including script; names of resources and
// of named types are matched without regard to case):
//
//   STRINGTABLE BEGIN 16, "text" ... END
//   1 MENU BEGIN POPUP "&File" BEGIN MENUITEM "&New", 100 [, GRAYED | CHECKED |
//     INACTIVE | MENUBREAK | MENUBARBREAK | HELP] MENUITEM SEPARATOR END END
//   1 ACCELERATORS BEGIN VK_F1, 900, VIRTKEY [, SHIFT] [, CONTROL] [, ALT]
//     "^Z", 204   "a", 101, ASCII, ALT END
//   1 DIALOG x, y, cx, cy  STYLE ... EXSTYLE ... CAPTION "..." FONT 8, "face"
//     CLASS "..." MENU 1  BEGIN LTEXT/RTEXT/CTEXT/PUSHBUTTON/DEFPUSHBUTTON/
//     CHECKBOX/AUTOCHECKBOX/RADIOBUTTON/AUTORADIOBUTTON/STATE3/AUTO3STATE/
//     GROUPBOX "text", id, x, y, cx, cy [, style [, exstyle]]
//     EDITTEXT/LISTBOX/COMBOBOX/SCROLLBAR id, x, y, cx, cy [, style [, exstyle]]
//     ICON 1, id, x, y   CONTROL "text", id, "Class", style, x, y, cx, cy [, exstyle] END
//   1 ICON "file.png"   99 BITMAP "file.xpm"   2 CURSOR "file.png" HOTSPOT 3, 4
//   10097 FILTER "file"   10098 FILTER BEGIN "text", 16, 0x10000L END
//   1 FILTER BEGIN NAME "..." KIND 16 FIXED 4 VIEW 0 FIELD/COLUMN/SORT ... END
//     (a filter layout as text, see rc_filter.cpp)
//
// Styles are expressions of numbers and the usual names joined by | + - &
// with NOT to take bits out of a control's defaults.
#include <cstdio>
#include <cstring>
#include <string>

#include "rc_script.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: tarvik-rc --strings STRINGS.cpp [--data DATA.cpp] SCRIPT.rc\n"
               "       tarvik-rc --list SCRIPT.rc\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string stringsOut, dataOut, script;
  bool list = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--strings") == 0 && i + 1 < argc) {
      stringsOut = argv[++i];
    } else if (std::strcmp(argv[i], "--data") == 0 && i + 1 < argc) {
      dataOut = argv[++i];
    } else if (std::strcmp(argv[i], "--list") == 0) {
      list = true;
    } else if (argv[i][0] != '-' && script.empty()) {
      script = argv[i];
    } else {
      return Usage();
    }
  }
  if (script.empty() || (stringsOut.empty() && !list)) return Usage();

  std::vector<RcToken> tokens;
  std::string error;
  if (!RcLex(script, &tokens, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  RcScript result;
  if (!RcParse(tokens, &result, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  if (list) {
    for (const auto& entry : result.resources) std::fputs(RcListResource(entry.second).c_str(), stdout);
    return 0;
  }
  if (!RcWriteStrings(result, stringsOut, &error) || (!dataOut.empty() && !RcWriteData(result, dataOut, &error))) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  return 0;
}
