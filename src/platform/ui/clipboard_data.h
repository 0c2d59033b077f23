// The clipboard's data as bytes: our formats to and from what other programs
// see on the display's clipboard (UTF-8 text, MIME types). Pure conversions
// with no toolkit behind them, so they run without a display.
#pragma once

#include <cstddef>
#include <string>

#include "platform/ui/win_types.h"

// CF_TEXT of another program's text (UTF-8 as the display gives it):
// Windows-1252 with CR LF line ends (LF, CR LF and a lone CR each end one
// line), NUL-terminated. A character without a Windows-1252 form, a NUL and
// each malformed UTF-8 byte become '?', so the text keeps its length and
// nothing after a bad byte is lost.
std::string ClipTextFromUtf8(const char* utf8, size_t n);
// The other way, for what we publish: the CF_TEXT bytes up to the NUL (at most
// `n`), CR LF as one LF, as UTF-8.
std::string ClipTextToUtf8(const char* text, size_t n);
// The MIME type a registered format's name travels as: "TarvikItem" ->
// "application/x-tarvik-item", "Budget Lines" -> "application/x-tarvik-budget-lines".
// A name with no letter or digit to show travels under its bytes in hex.
std::string ClipMimeOfName(const char* name);
// A new global block holding another program's data of `format`: CF_TEXT and
// CF_OEMTEXT converted as ClipTextFromUtf8 does, every other format the bytes
// as they came. 0 when out of memory.
HGLOBAL ClipBlockFromForeign(UINT format, const char* bytes, size_t n);
