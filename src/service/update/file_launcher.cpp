#include "service/update/file_launcher.h"

#include <spawn.h>
#include <sys/wait.h>

#include <thread>
#include <vector>

#include <fmt/format.h>

#include "util/session_bus.h"

namespace pellory {

Status OpenWithDesktop(const std::string& path) {
  // argv, not a command line: the path is never read by a shell.
  std::vector<char*> argv = {const_cast<char*>("xdg-open"), const_cast<char*>(path.c_str()),
                             nullptr};
  std::vector<char*> env = LaunchEnvironment();
  pid_t pid = 0;
  if (int rc = posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv.data(), env.data()); rc != 0) {
    return Error{fmt::format("cannot open {}: xdg-open could not be started", path)};
  }
  std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();  // reap without blocking the caller
  return Ok();
}

}  // namespace pellory
