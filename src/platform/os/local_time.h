// Local time: the calendar breakdown of a time stamp in the user's time zone,
// the one helper behind every date the program shows or prints.
#pragma once

#include <cstdint>

struct LocalTime {
  int year;     // four digits, e.g. 2038
  int month;    // 1..12
  int day;      // 1..31
  int hour;     // 0..23
  int minute;   // 0..59
  int second;   // 0..60
  int weekday;  // 0 Sunday .. 6 Saturday
};

// Breaks `seconds` (calendar seconds since 1970-01-01 00:00 UTC) down in the
// local time zone (TZ). False, and *out zeroed, when the system cannot.
bool LocalTimeBreak(int64_t seconds, LocalTime* out);

// The three-letter English name of `month` (1..12), "???" for any other.
const char* LocalTimeMonthName(int month);
