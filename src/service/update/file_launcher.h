#pragma once
// Hands a local file or folder to the desktop (xdg-open) without a shell and without waiting.

#include <string>

#include "util/result.h"

namespace pellory {

Status OpenWithDesktop(const std::string& path);

}  // namespace pellory
