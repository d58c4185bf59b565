#include "host/browser_shell.h"

#include <fmt/format.h>

namespace pellory {

void BrowserShell::Handle(const std::string& op, const Json& args, Reply reply) {
  if (op == "env.info") return reply(HostEnvironmentInfo("browser"));
  if (op == "window.isMaximised") return reply(Json(false));
  if (op.starts_with("window.")) return reply(Json(nullptr));
  if (op == "browser.open") {
    if (!args.is_array() || args.empty() || !args[0].is_string()) {
      return reply(Error{"browser.open expects an address"});
    }
    Status opened = OpenUrlInBrowser(args[0].get<std::string>());
    if (!opened) return reply(opened.error());
    return reply(Json(nullptr));
  }
  reply(Error{fmt::format("{} is not available in browser mode", op)});
}

}  // namespace pellory
