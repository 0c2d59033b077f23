// The clipboard: text as Windows-1252 (CF_TEXT, CR LF line ends) and the
// program's registered formats as MIME types ("TarvikItem" travels as
// application/x-tarvik-item), over the toolkit's clipboard, so other
// programs on the display see the text and other instances of the program
// see the private formats. Data travels in global memory blocks.
#pragma once

#include "platform/ui/win_types.h"

enum : UINT { CF_TEXT = 1, CF_BITMAP = 2, CF_OEMTEXT = 7 };

// Opens the clipboard for `hwnd` (may be 0). FALSE while another window
// holds it open.
BOOL OpenClipboard(HWND hwnd);
// FALSE when it was not open.
BOOL CloseClipboard();
// Removes every format (the previous owner gets WM_DESTROYCLIPBOARD) and
// makes the window that opened the clipboard its owner. FALSE unless open.
BOOL EmptyClipboard();
// Puts a global block under a format; the clipboard owns the block from then
// on (the caller must not free it) and frees it when the data is replaced or
// emptied. Returns the block, or 0 (not open, a format that cannot travel,
// a bad block: then the caller keeps it).
HGLOBAL SetClipboardData(UINT format, HGLOBAL mem);
// The block of a format, owned by the clipboard and valid until the
// clipboard next changes; 0 when absent or not open. CF_TEXT from another
// program is converted to Windows-1252 (characters without a form become '?').
HGLOBAL GetClipboardData(UINT format);
BOOL IsClipboardFormatAvailable(UINT format);
// The number of a format name (matched without regard to case), the same for
// every registration; numbers start at 0xC000. 0 for an empty name.
UINT RegisterClipboardFormat(LPCSTR name);
// Copies a registered format's name; 0 for another number.
int GetClipboardFormatName(UINT format, LPSTR out, int size);
HWND GetClipboardOwner();
int CountClipboardFormats();
