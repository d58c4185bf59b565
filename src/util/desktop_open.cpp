#include "util/desktop_open.h"

#include <spawn.h>
#include <sys/wait.h>

#include <thread>
#include <vector>

#include <fmt/format.h>

#include "util/session_bus.h"

namespace pellory {
namespace {

// Starts `xdg-open target` and reaps it on a thread of its own; false when it could not start.
bool SpawnXdgOpen(const std::string& target) {
  // argv, not a command line: the target is never read by a shell.
  std::vector<char*> argv = {const_cast<char*>("xdg-open"), const_cast<char*>(target.c_str()),
                             nullptr};
  // The launched program gets the session's own bus setting back (see session_bus.h).
  std::vector<char*> env = LaunchEnvironment();
  pid_t pid = 0;
  if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv.data(), env.data()) != 0) return false;
  std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();  // reap without blocking the caller
  return true;
}

}  // namespace

Status OpenUrlInBrowser(const std::string& url) {
  if (!url.starts_with("http://") && !url.starts_with("https://")) {
    return Error{"only http and https addresses can be opened"};
  }
  if (!SpawnXdgOpen(url)) {
    return Error{"no program to open the address with (xdg-open is missing)"};
  }
  return Ok();
}

Status OpenWithDesktop(const std::string& path) {
  if (!SpawnXdgOpen(path)) {
    return Error{fmt::format("cannot open {}: xdg-open could not be started", path)};
  }
  return Ok();
}

}  // namespace pellory
