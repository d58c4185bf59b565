/*
 * Reads the arguments from left to right into AppOptions and stops at the first one it cannot
 * accept, returning the message for the caller to print. A repeated option is allowed, and the
 * last port wins.
 */
#include "app/options.h"

#include <charconv>

#include <fmt/format.h>

namespace pellory {

const char* UsageText() {
  return "usage: pellory [--browser] [--port N] [--no-open-browser] [--list-methods]\n"
         "  --browser          serve the UI and print its address instead of opening a window\n"
         "  --port N           listen on 127.0.0.1:N (default: a free port)\n"
         "  --no-open-browser  in browser mode, do not start the default browser\n"
         "  --list-methods     print the bound backend methods and exit\n";
}

Result<AppOptions> ParseOptions(const std::vector<std::string>& args) {
  AppOptions options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--browser") {
      options.browser = true;
    } else if (arg == "--no-open-browser") {
      options.open_browser = false;
    } else if (arg == "--list-methods") {
      options.list_methods = true;
    } else if (arg == "--help" || arg == "-h") {
      options.help = true;
    } else if (arg == "--port" || arg.starts_with("--port=")) {
      std::string value;
      if (arg == "--port") {
        if (i + 1 >= args.size()) return Error{"--port needs a number"};
        // Advancing i consumes the number, so the loop does not take it for an option.
        value = args[++i];
      } else {
        value = arg.substr(7);
      }
      unsigned int port = 0;
      auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), port);
      // The end check rejects trailing text such as "80x", and an empty value fails in from_chars.
      // Without the upper bound, 70000 would be narrowed to port 4464.
      if (ec != std::errc() || end != value.data() + value.size() || port > 65535) {
        return Error{fmt::format("invalid port {:?}", value)};
      }
      options.port = static_cast<unsigned short>(port);
    } else {
      return Error{fmt::format("unknown option {}", arg)};
    }
  }
  return options;
}

}  // namespace pellory
