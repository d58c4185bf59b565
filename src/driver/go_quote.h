#pragma once

#include <string>
#include <string_view>

namespace pellory::driver {

// A double-quoted, escaped form of `text` for error messages ("%q").
std::string GoQuote(std::string_view text);

}  // namespace pellory::driver
