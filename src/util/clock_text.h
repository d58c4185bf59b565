#pragma once

#include <ctime>
#include <string>

namespace pellory {

// Local time in RFC 1123 form with the zone abbreviation: "Tue, 15 Dec 2026 04:08:48 UTC".
std::string Rfc1123LocalTime(std::time_t when);

}  // namespace pellory
