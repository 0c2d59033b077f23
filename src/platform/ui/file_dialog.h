// The common dialogs for opening and saving files, over the toolkit's own
// (not the desktop's) file dialog.
//
// The filter is pairs of NUL-terminated texts, a description and its
// patterns ("*.est;*.ebk"), ended by an empty text; nFilterIndex is 1-based
// and comes back as the filter the user left chosen. lpstrFile holds the
// initial name (a bare name, a path, or empty) and receives the chosen path
// in Windows-1252; nFileOffset and nFileExtension are the offsets of its
// name and extension (the extension's offset is the end of the text when
// there is none). lpstrDefExt is added to a name typed without an extension.
// OFN_FILEMUSTEXIST only lets existing files be chosen; OFN_OVERWRITEPROMPT
// asks before an existing file is chosen to save. FALSE for Cancel and for
// failures, which CommDlgExtendedError tells apart (0 for Cancel).
//
// The dialog runs the toolkit's own loop, during which our posted messages
// and timers keep being dispatched; the owner's top-level window is disabled.
#pragma once

#include "platform/ui/window.h"

// clang-format off
enum : DWORD {
  OFN_READONLY = 0x00000001, OFN_OVERWRITEPROMPT = 0x00000002, OFN_HIDEREADONLY = 0x00000004,
  OFN_NOCHANGEDIR = 0x00000008, OFN_SHOWHELP = 0x00000010, OFN_NOVALIDATE = 0x00000100,
  OFN_ALLOWMULTISELECT = 0x00000200, OFN_EXTENSIONDIFFERENT = 0x00000400, OFN_PATHMUSTEXIST = 0x00000800,
  OFN_FILEMUSTEXIST = 0x00001000, OFN_CREATEPROMPT = 0x00002000, OFN_NOREADONLYRETURN = 0x00008000,
  OFN_NOTESTFILECREATE = 0x00010000,
};
// CommDlgExtendedError codes
enum : DWORD {
  CDERR_STRUCTSIZE = 0x0001, CDERR_INITIALIZATION = 0x0002, CDERR_GENERALCODES = 0x0000,
  FNERR_SUBCLASSFAILURE = 0x3001, FNERR_INVALIDFILENAME = 0x3002, FNERR_BUFFERTOOSMALL = 0x3003,
};
// clang-format on

struct OPENFILENAME {
  DWORD lStructSize;
  HWND hwndOwner;
  HINSTANCE hInstance;
  LPCSTR lpstrFilter;
  LPSTR lpstrCustomFilter;
  DWORD nMaxCustFilter;
  DWORD nFilterIndex;
  LPSTR lpstrFile;  // in: the initial name; out: the chosen path
  DWORD nMaxFile;
  LPSTR lpstrFileTitle;  // out (may be null): the chosen name without its directory
  DWORD nMaxFileTitle;
  LPCSTR lpstrInitialDir;
  LPCSTR lpstrTitle;  // null: "Open" or "Save As"
  DWORD Flags;
  WORD nFileOffset;
  WORD nFileExtension;
  LPCSTR lpstrDefExt;  // without the dot, e.g. "est"
  LPARAM lCustData;
  void* lpfnHook;         // unused
  LPCSTR lpTemplateName;  // unused
};

BOOL GetOpenFileName(OPENFILENAME* ofn);
BOOL GetSaveFileName(OPENFILENAME* ofn);
// The failure of the last common dialog, 0 when the user cancelled.
DWORD CommDlgExtendedError();
// Sets what CommDlgExtendedError answers (for the other common dialogs).
void CommDlgErrorSet(DWORD code);
