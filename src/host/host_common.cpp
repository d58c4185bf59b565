/*
 * Collects basic facts about the host as JSON, and opens web addresses by starting a desktop
 * program that runs on its own.
 */
#include "host/host_shell.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <thread>
#include <vector>

#include "util/platform.h"

extern char** environ;

namespace pellory {

Json HostEnvironmentInfo(const char* mode) {
  const char* home = std::getenv("HOME");
  return Json{{"os", OperatingSystemName()},
              {"arch", ArchitectureName()},
              {"mode", mode},
              {"homeDir", home ? home : "/"}};
}

Status OpenUrlInBrowser(const std::string& url) {
  if (!url.starts_with("http://") && !url.starts_with("https://")) {
    return Error{"only http and https addresses can be opened"};
  }
  // argv, not a command line: the address is never read by a shell.
  std::vector<char*> argv = {const_cast<char*>("xdg-open"), const_cast<char*>(url.c_str()),
                             nullptr};
  pid_t pid = 0;
  // Zero means that a child was started, not that the address was opened: its exit status is
  // dropped below.
  if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv.data(), environ) != 0) {
    return Error{"no program to open the address with (xdg-open is missing)"};
  }
  std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();  // reap without blocking the caller
  return Ok();
}

}  // namespace pellory
