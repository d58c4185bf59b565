/*
 * Works out where the known hosts file is and turns libssh's verdict on a server's key into a
 * Status. VerifyHostKey uses its label and path arguments in error texts alone, so the session
 * must already be connected and have been given the same file through its options.
 */
#include "ssh/known_hosts.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include <fmt/format.h>

namespace pellory {

std::string KnownHostsPath() {
  if (const char* path = std::getenv("PELLORY_SSH_KNOWN_HOSTS"); path != nullptr && *path) {
    return path;
  }
  std::string home;
  // An empty HOME counts as unset, and the home directory then comes from the user database entry
  // for the real user id.
  if (const char* env_home = std::getenv("HOME"); env_home != nullptr && *env_home) {
    home = env_home;
  } else if (const passwd* entry = ::getpwuid(::getuid()); entry != nullptr) {
    home = entry->pw_dir;
  }
  return home + "/.ssh/known_hosts";
}

Status VerifyHostKey(ssh_session session, const std::string& host_label,
                     const std::string& known_hosts_path) {
  switch (ssh_session_is_known_server(session)) {
    case SSH_KNOWN_HOSTS_OK:
      return Ok();
    case SSH_KNOWN_HOSTS_CHANGED:
      return Error{
          fmt::format("host key verification failed: the host key of {} differs from the one in {}",
                      host_label, known_hosts_path)};
    case SSH_KNOWN_HOSTS_OTHER:
      return Error{fmt::format(
          "host key verification failed: {} offered a host key of a type not listed in {}",
          host_label, known_hosts_path)};
    case SSH_KNOWN_HOSTS_UNKNOWN:
      return Error{fmt::format("host key verification failed: {} is not listed in {}", host_label,
                               known_hosts_path)};
    case SSH_KNOWN_HOSTS_NOT_FOUND:
      return Error{fmt::format("host key verification failed: known hosts file {} not found",
                               known_hosts_path)};
    // This case leaves the switch to reach the last return, which adds libssh's own error text and
    // also catches a value not listed above.
    case SSH_KNOWN_HOSTS_ERROR:
      break;
  }
  return Error{fmt::format("host key verification failed: {}", ssh_get_error(session))};
}

}  // namespace pellory
