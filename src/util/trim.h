#pragma once

#include <string_view>

namespace pellory {

// Trims ASCII white space (spaces, tabs, line breaks, vertical tab, form feed) from both ends.
inline std::string_view TrimSpace(std::string_view text) {
  constexpr std::string_view kSpace = " \t\r\n\v\f";
  auto first = text.find_first_not_of(kSpace);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

}  // namespace pellory
