// The local-time breakdown of calendar seconds (the machine's time zone),
// for dates in cells, printed page headers and the audit trail. Years have
// four digits everywhere; times after 2038 work.
#pragma once

#include <cstddef>
#include <cstdint>

struct LocalTime {
  int32_t year;     // e.g. 2026
  int32_t month;    // 1..12
  int32_t day;      // 1..31
  int32_t hour;     // 0..23
  int32_t minute;   // 0..59
  int32_t second;   // 0..60
  int32_t weekday;  // 0 Sunday .. 6 Saturday
};

// Breaks `seconds` (since 1970-01-01 00:00 UTC) into local time. False when
// the system cannot (the fields are then those of 1970-01-01 00:00:00).
bool LocalTimeBreak(int64_t seconds, LocalTime* out);

// English abbreviations: "Sun".."Sat" and "Jan".."Dec" (index as in LocalTime).
const char* LocalTimeWeekdayName(int weekday);
const char* LocalTimeMonthName(int month);

// "Mon Dec 21": weekday, month and day, the first three words of the
// system's date text. Returns the length written (at most size - 1).
size_t LocalTimeShortDate(const LocalTime& t, char* out, size_t size);
