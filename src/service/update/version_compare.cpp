/*
 * Orders version strings and formats byte rates. CompareVersions strips the prefix, compares the
 * dotted numbers before the first hyphen, and looks at the pre-release tags only when those are
 * equal.
 */
#include "service/update/version_compare.h"

#include <charconv>
#include <optional>
#include <vector>

#include <fmt/format.h>

namespace pellory {
namespace {

// Empty parts are kept: "3..1" gives "3", "" and "1", and an empty text gives one empty part.
std::vector<std::string_view> SplitDots(std::string_view text) {
  std::vector<std::string_view> parts;
  for (;;) {
    auto dot = text.find('.');
    parts.push_back(text.substr(0, dot));
    if (dot == std::string_view::npos) return parts;
    text.remove_prefix(dot + 1);
  }
}

// The whole text has to be a number that fits 64 bits; "4a", an empty text or an overflow gives
// nullopt.
std::optional<std::int64_t> ReadInteger(std::string_view text) {
  std::int64_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

int Sign(auto a, auto b) {
  return a < b ? -1 : (a > b ? 1 : 0);
}

std::string_view Clean(std::string_view v) {
  if (v.starts_with('v')) v.remove_prefix(1);
  if (v.starts_with('V')) v.remove_prefix(1);
  return TrimSpace(v);
}

// Parts compare as numbers, so 3.10 is newer than 3.9, where text order would say the opposite.
int CompareCores(std::string_view a, std::string_view b) {
  auto left = SplitDots(a);
  auto right = SplitDots(b);
  for (std::size_t i = 0; i < std::max(left.size(), right.size()); ++i) {
    // A missing or non-numeric part counts as 0.
    std::int64_t x = i < left.size() ? ReadInteger(left[i]).value_or(0) : 0;
    std::int64_t y = i < right.size() ? ReadInteger(right[i]).value_or(0) : 0;
    if (x != y) return Sign(x, y);
  }
  return 0;
}

int ComparePreReleases(std::string_view a, std::string_view b) {
  auto left = SplitDots(a);
  auto right = SplitDots(b);
  for (std::size_t i = 0; i < std::min(left.size(), right.size()); ++i) {
    auto x = ReadInteger(left[i]);
    auto y = ReadInteger(right[i]);
    // Numeric only when both parts are numbers: beta.2 sorts before beta.10, while "rc" against
    // "beta" compares as text.
    int order = x && y ? Sign(*x, *y) : Sign(left[i].compare(right[i]), 0);
    if (order != 0) return order;
  }
  // With all shared parts equal the shorter tag is older: "rc" before "rc.1".
  return Sign(left.size(), right.size());
}

}  // namespace

int CompareVersions(std::string_view a, std::string_view b) {
  a = Clean(a);
  b = Clean(b);
  if (a == b) return 0;
  if (a.empty()) return -1;
  if (b.empty()) return 1;
  auto hyphenA = a.find('-');
  auto hyphenB = b.find('-');
  if (int order = CompareCores(a.substr(0, hyphenA), b.substr(0, hyphenB)); order != 0) {
    return order;
  }
  bool preA = hyphenA != std::string_view::npos;
  bool preB = hyphenB != std::string_view::npos;
  if (!preA && !preB) return 0;
  // With equal cores the side without a tag wins: 3.4.0 against 3.4.0-beta gives 1.
  if (!preA) return 1;
  if (!preB) return -1;
  return ComparePreReleases(a.substr(hyphenA + 1), b.substr(hyphenB + 1));
}

// Units are steps of 1024, so 1,572,864 bytes give "1.5 MB/s"; zero and negative rates read "0
// B/s".
std::string FormatByteSpeed(std::int64_t b) {
  constexpr std::int64_t kKiB = 1024;
  constexpr std::int64_t kMiB = kKiB * 1024;
  constexpr std::int64_t kGiB = kMiB * 1024;
  if (b <= 0) return "0 B/s";
  if (b >= kGiB) return fmt::format("{:.2f} GB/s", static_cast<double>(b) / kGiB);
  if (b >= kMiB) return fmt::format("{:.1f} MB/s", static_cast<double>(b) / kMiB);
  if (b < kKiB) return fmt::format("{} B/s", b);
  return fmt::format("{:.1f} KB/s", static_cast<double>(b) / kKiB);
}

}  // namespace pellory
