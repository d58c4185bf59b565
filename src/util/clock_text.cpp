/*
 * Formats a time in the local zone as text in two standard forms. Both functions use localtime_r
 * with a tm of their own, so they share no static result buffer.
 */
#include "util/clock_text.h"

#include <array>

#include <fmt/format.h>

namespace pellory {

std::string Rfc1123LocalTime(std::time_t when) {
  // Names are fixed English abbreviations whatever the process locale is.
  static constexpr std::array<const char*, 7> kDays = {"Sun", "Mon", "Tue", "Wed",
                                                       "Thu", "Fri", "Sat"};
  static constexpr std::array<const char*, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::tm local{};
  localtime_r(&when, &local);
  return fmt::format("{}, {:02} {} {:04} {:02}:{:02}:{:02} {}", kDays[local.tm_wday], local.tm_mday,
                     kMonths[local.tm_mon], local.tm_year + 1900, local.tm_hour, local.tm_min,
                     local.tm_sec, local.tm_zone ? local.tm_zone : "UTC");
}

std::string Rfc3339LocalTime(std::time_t when) {
  std::tm local{};
  localtime_r(&when, &local);
  std::string text =
      fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  // The offset is in seconds east of UTC: -18000 gives "-05:00", and 19800 gives 5 hours and 1800
  // / 60 = 30 minutes, "+05:30".
  long offset = local.tm_gmtoff;
  if (offset == 0) return text + "Z";
  char sign = offset < 0 ? '-' : '+';
  // The sign is removed before dividing, or the hours and minutes would each print a minus.
  offset = offset < 0 ? -offset : offset;
  return text + fmt::format("{}{:02}:{:02}", sign, offset / 3600, offset % 3600 / 60);
}

}  // namespace pellory
