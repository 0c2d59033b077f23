// Help: the old help call over HTML pages in a help window of the toolkit
// (a text browser with contents, back and forward, and a search over the
// pages' text).
//
// The pages are the book: docs/help/ of the sources, copied beside the
// program by the build (share/tarvik/help or docs/help next to its bin
// directory) or named by $TARVIK_HELP_DIR. index.html is the contents,
// how-to-use-help.html the help on help, and context.map maps context
// numbers to pages ("NUMBER PAGE" a line, "#" starts a comment).
//
// The window is the toolkit's, not one of ours: it follows the desktop's
// focus and stacking, and while one of our modal dialogs is up it is blocked
// like every other window of the program.
#pragma once

#include "platform/ui/window.h"

// clang-format off
enum : UINT {
  HELP_CONTEXT = 0x0001,     // data: the context number
  HELP_QUIT = 0x0002,        // closes the help window
  HELP_CONTENTS = 0x0003,    // the contents page
  HELP_INDEX = 0x0003,
  HELP_HELPONHELP = 0x0004,  // how to use help
  HELP_KEY = 0x0101,         // data: a keyword (LPCSTR); searches for it
  HELP_PARTIALKEY = 0x0105,  // data: a keyword (LPCSTR), empty for the search with nothing typed
};
// clang-format on

// Shows help. `file` names the book: a directory of pages, or any other
// name (the program's "tarvik.hlp") for the book found beside the program.
// FALSE when the book or the page cannot be found (nothing is shown); an
// unknown context number shows the contents.
BOOL WinHelp(HWND owner, LPCSTR file, UINT command, uintptr_t data);

// For tests and the status of the program: the file name of the page the
// help window shows (empty when none is open), and whether the search field
// has the focus.
int HelpCurrentPage(LPSTR out, int size);
BOOL HelpSearchFocused();
// The text the help window shows, without markup (empty when none is open).
int HelpShownText(LPSTR out, int size);
// The directory of the book `file` names (as WinHelp finds it) into `out`;
// FALSE when there is none.
BOOL HelpBookDirectory(LPCSTR file, LPSTR out, int size);
