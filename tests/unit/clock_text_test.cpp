/*
 * Checks two local-time formatters against fixed instants in several zones. Each test passes its
 * table and formatter to CheckInZones, which changes TZ for the whole process while it runs.
 */
#include "util/clock_text.h"

#include <cstdlib>
#include <ctime>

#include <gtest/gtest.h>

namespace pellory {
namespace {

struct Case {
  const char* zone;
  std::time_t when;
  const char* text;
};

// Formats each case under its TZ, then restores the process's zone.
template <typename Format>
void CheckInZones(const Case (&cases)[4], Format format) {
  const char* old = std::getenv("TZ");
  // Copied, because setenv may invalidate the pointer that getenv returned.
  std::string saved = old ? old : "";
  for (const auto& c : cases) {
    setenv("TZ", c.zone, 1);
    // Makes the C library read the changed TZ.
    tzset();
    EXPECT_EQ(format(c.when), c.text) << c.zone;
  }
  // An unset TZ selects the system's zone, so it must be removed again, not set to empty.
  if (old) {
    setenv("TZ", saved.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
}

TEST(ClockText, Rfc1123WithZoneAbbreviation) {
  const Case cases[] = {
      {"UTC", 0, "Thu, 01 Jan 1970 00:00:00 UTC"},
      {"UTC", 1797307728, "Tue, 15 Dec 2026 04:08:48 UTC"},
      {"America/New_York", 1797307728, "Mon, 14 Dec 2026 23:08:48 EST"},
      {"Asia/Shanghai", 1781000000, "Tue, 09 Jun 2026 18:13:20 CST"},
  };
  CheckInZones(cases, Rfc1123LocalTime);
}

TEST(ClockText, Rfc3339WithOffset) {
  // New York is five hours behind, so 04:08:48 falls on the previous day.
  const Case cases[] = {
      {"UTC", 1797307728, "2026-12-15T04:08:48Z"},
      {"America/New_York", 1797307728, "2026-12-14T23:08:48-05:00"},
      {"Asia/Kolkata", 1797307728, "2026-12-15T09:38:48+05:30"},
      {"Asia/Shanghai", 1781000000, "2026-06-09T18:13:20+08:00"},
  };
  CheckInZones(cases, Rfc3339LocalTime);
}

}  // namespace
}  // namespace pellory
