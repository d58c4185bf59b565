#pragma once
// File paths that come from the page: blank and relative ones are refused, so nothing is ever
// read or written relative to the backend's working directory.

#include <string_view>

#include "util/result.h"

namespace pellory::transfer {

inline constexpr std::string_view kFilePathEmpty = "file path is empty";

// "file path is empty" for blank paths, "file path must be absolute: <path>" for relative ones.
Status CheckPagePath(std::string_view path);

}  // namespace pellory::transfer
