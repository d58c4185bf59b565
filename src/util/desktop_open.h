#pragma once
// Hands an address, file or folder to the desktop (xdg-open) without a shell and without waiting.

#include <string>

#include "util/result.h"

namespace pellory {

// Opens an http(s) address in the default browser; other schemes are refused.
Status OpenUrlInBrowser(const std::string& url);

// Opens a local file or folder with the program the desktop picks for it.
Status OpenWithDesktop(const std::string& path);

}  // namespace pellory
