/*
 * Checks the ordering of version strings and the text of byte speeds against tables of cases.
 */
#include "service/update/version_compare.h"

#include <gtest/gtest.h>

namespace pellory {
namespace {

struct VersionCase {
  const char* a;
  const char* b;
  int expected;
};

TEST(CompareVersions, OrdersReleasesAndPreReleases) {
  // Parts compare as numbers, so 3.10 is above 3.4 and beta.2 below beta.10. A missing or
  // non-numeric part equals 0, and a pre-release sorts below its release.
  const VersionCase cases[] = {
      {"3.4.0", "v3.4.0", 0},      {"3.4", "3.4.0", 0},
      {"3.4.0", "3.10.0", -1},     {"3.5.0-beta.2", "3.5.0-beta.10", -1},
      {"3.5.0-rc.1", "3.5.0", -1}, {"3.5.0-alpha", "3.5.0-alpha.1", -1},
      {"", "0.0.1", -1},           {"V3.4.0 ", " 3.4.0", 0},
      {"3.4.x", "3.4.0", 0},       {"3.5.0-beta", "3.5.0-alpha", 1},
      {"4.0.0", "3.99.99", 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CompareVersions(c.a, c.b), c.expected) << c.a << " vs " << c.b;
    // The swapped call must give the exact negation, so `expected` has to be -1, 0 or 1.
    EXPECT_EQ(CompareVersions(c.b, c.a), -c.expected) << c.b << " vs " << c.a;
  }
}

TEST(FormatByteSpeed, UsesTheUnitOfTheSize) {
  // Each unit starts at its power of 1024: 1536 / 1024 gives 1.5 KB/s. GB shows two decimals.
  const std::pair<std::int64_t, const char*> cases[] = {
      {0, "0 B/s"},
      {-5, "0 B/s"},
      {1023, "1023 B/s"},
      {1024, "1.0 KB/s"},
      {1536, "1.5 KB/s"},
      {1048576, "1.0 MB/s"},
      {1073741824, "1.00 GB/s"},
      {1610612736, "1.50 GB/s"},
  };
  for (const auto& [bytes, text] : cases) EXPECT_EQ(FormatByteSpeed(bytes), text) << bytes;
}

}  // namespace
}  // namespace pellory
