#include "host/browser_shell.h"

#include <fmt/format.h>

namespace pellory {

void BrowserShell::Handle(HostRequest request, Reply reply) {
  const std::string& op = request.op;
  if (op == "env.info") return reply(HostEnvironmentInfo("browser"));
  if (op == "window.isMaximised") return reply(Json(false));
  if (op.starts_with("window.")) return reply(Json(nullptr));
  if (op == "browser.open") {
    Status opened = OpenUrlInBrowser(request.text);
    if (!opened) return reply(opened.error());
    return reply(Json(nullptr));
  }
  reply(Error{fmt::format("{} is not available in browser mode", op)});
}

}  // namespace pellory
