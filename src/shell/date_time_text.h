// A time stamp as the program shows it: " 2-Jan-2027  4:05:09p" (day,
// three-letter month, four-digit year, hour on the 12-hour clock, minutes,
// seconds and "a" or "p"), in local time.
#pragma once

#include <cstddef>
#include <cstdint>

// Writes the text of `stamp` (an unsigned stored time stamp, seconds since
// 1970 UTC) into `out` (at most size-1 characters and a NUL); the empty text
// for 0, which means "never". Returns the length.
size_t DateTimeText(uint32_t stamp, char* out, size_t size);
