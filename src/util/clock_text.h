#pragma once

#include <ctime>
#include <string>

namespace pellory {

// Local time in RFC 1123 form with the zone abbreviation: "Tue, 15 Dec 2026 04:08:48 UTC".
std::string Rfc1123LocalTime(std::time_t when);

// Local time in RFC 3339 form with seconds and the zone offset, "Z" for UTC:
// "2026-12-14T23:08:48-05:00".
std::string Rfc3339LocalTime(std::time_t when);

}  // namespace pellory
