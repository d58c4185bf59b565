#pragma once

#include <string_view>

namespace pellory {

// The standard logger: one line on standard error with a "YYYY/MM/DD hh:mm:ss " prefix.
void LogLine(std::string_view message);

}  // namespace pellory
