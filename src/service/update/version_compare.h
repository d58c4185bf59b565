#pragma once
// Version ordering with pre-release tags, and the byte-speed text of download progress.

#include <cstdint>
#include <string>
#include <string_view>

#include "util/trim.h"

namespace pellory {

// -1, 0 or 1. "3.4" equals "3.4.0"; a pre-release sorts before its release; an empty version is
// older than any other.
int CompareVersions(std::string_view a, std::string_view b);

// "0 B/s", "1023 B/s", "1.5 KB/s", "1.0 MB/s", "1.00 GB/s".
std::string FormatByteSpeed(std::int64_t bytesPerSecond);

}  // namespace pellory
