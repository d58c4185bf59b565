#include "util/clock_text.h"

#include <cstdlib>
#include <ctime>

#include <gtest/gtest.h>

namespace pellory {
namespace {

TEST(ClockText, Rfc1123WithZoneAbbreviation) {
  const char* old = std::getenv("TZ");
  std::string saved = old ? old : "";
  struct Case {
    const char* zone;
    std::time_t when;
    const char* text;
  };
  const Case cases[] = {
      {"UTC", 0, "Thu, 01 Jan 1970 00:00:00 UTC"},
      {"UTC", 1797307728, "Tue, 15 Dec 2026 04:08:48 UTC"},
      {"America/New_York", 1797307728, "Mon, 14 Dec 2026 23:08:48 EST"},
      {"Asia/Shanghai", 1781000000, "Tue, 09 Jun 2026 18:13:20 CST"},
  };
  for (const auto& c : cases) {
    setenv("TZ", c.zone, 1);
    tzset();
    EXPECT_EQ(Rfc1123LocalTime(c.when), c.text) << c.zone;
  }
  if (old) {
    setenv("TZ", saved.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
}

}  // namespace
}  // namespace pellory
