#include "platform/os/local_time.h"

#include <cstring>
#include <ctime>

bool LocalTimeBreak(int64_t seconds, LocalTime* out) {
  std::memset(out, 0, sizeof *out);
  time_t t = static_cast<time_t>(seconds);
  if (static_cast<int64_t>(t) != seconds) return false;
  // localtime_r does not promise to read TZ again; tzset does.
  tzset();
  tm parts{};
  if (!localtime_r(&t, &parts)) return false;
  out->year = parts.tm_year + 1900;
  out->month = parts.tm_mon + 1;
  out->day = parts.tm_mday;
  out->hour = parts.tm_hour;
  out->minute = parts.tm_min;
  out->second = parts.tm_sec;
  out->weekday = parts.tm_wday;
  return true;
}

const char* LocalTimeMonthName(int month) {
  static const char* const kNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  return month >= 1 && month <= 12 ? kNames[month - 1] : "???";
}
