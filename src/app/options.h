#pragma once

#include <string>
#include <vector>

#include "util/result.h"

namespace pellory {

// pellory [--browser] [--port N] [--no-open-browser] [--list-methods]
struct AppOptions {
  bool browser = false;       // serve only; the page opens in the default browser
  unsigned short port = 0;    // 0: any free port
  bool open_browser = true;   // browser mode: start the default browser on the page
  bool list_methods = false;  // print the bound-method table as JSON lines and exit
  bool help = false;
};

Result<AppOptions> ParseOptions(const std::vector<std::string>& args);
const char* UsageText();

}  // namespace pellory
