/*
 * Breaks a stamp into local time and prints it, leaving the empty text for 0 or a failed
 * conversion.
 */
#include "shell/date_time_text.h"

#include <cstdio>

#include "platform/os/local_time.h"

size_t DateTimeText(uint32_t stamp, char* out, size_t size) {
  if (size == 0) return 0;
  out[0] = '\0';
  LocalTime t;
  if (stamp == 0 || !LocalTimeBreak(static_cast<int64_t>(stamp), &t)) return 0;
  // Hours 0 and 12 both show as 12, and 13 as 1.
  int hour = t.hour % 12 == 0 ? 12 : t.hour % 12;
  int n = snprintf(out, size, "%2d-%s-%4d %2d:%02d:%02d%c", t.day, LocalTimeMonthName(t.month), t.year, hour, t.minute,
                   t.second, t.hour < 12 ? 'a' : 'p');
  if (n < 0) return 0;
  // snprintf returns the length it wanted, so a cut text reports size - 1.
  return static_cast<size_t>(n) < size ? static_cast<size_t>(n) : size - 1;
}
