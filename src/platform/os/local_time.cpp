/*
 * Breaks calendar seconds into local date fields through localtime_r and builds a short date from
 * fixed English names, so the text does not depend on the locale.
 */
#include "platform/os/local_time.h"

#include <cstdio>
#include <ctime>

namespace {

constexpr const char* kWeekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

}  // namespace

bool LocalTimeBreak(int64_t seconds, LocalTime* out) {
  *out = LocalTime{1970, 1, 1, 0, 0, 0, 4};
  // A time_t narrower than 64 bits would change a large value, so the cast must survive the way
  // back.
  time_t t = static_cast<time_t>(seconds);
  if (static_cast<int64_t>(t) != seconds) return false;
  struct tm tm {};
  if (!localtime_r(&t, &tm)) return false;
  *out = LocalTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, tm.tm_wday};
  return true;
}

const char* LocalTimeWeekdayName(int weekday) { return weekday >= 0 && weekday < 7 ? kWeekdays[weekday] : "???"; }
const char* LocalTimeMonthName(int month) { return month >= 1 && month <= 12 ? kMonths[month - 1] : "???"; }

size_t LocalTimeShortDate(const LocalTime& t, char* out, size_t size) {
  if (!out || size == 0) return 0;
  int n = snprintf(out, size, "%s %s %d", LocalTimeWeekdayName(t.weekday), LocalTimeMonthName(t.month), t.day);
  if (n < 0) {
    out[0] = '\0';
    return 0;
  }
  // snprintf returns the full length even when it cuts: "Mon Dec 21" with size 5 gives 10,
  // reported as 4.
  return static_cast<size_t>(n) < size ? static_cast<size_t>(n) : size - 1;
}
