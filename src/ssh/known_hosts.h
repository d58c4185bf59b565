#pragma once

#include <string>

#include <libssh/libssh.h>

#include "util/result.h"

namespace pellory {

// $PELLORY_SSH_KNOWN_HOSTS when set, else ~/.ssh/known_hosts.
std::string KnownHostsPath();

// Accepts the connected server only when its host key is listed for host_label
// (host:port) in known_hosts_path; unknown and changed keys are refused.
Status VerifyHostKey(ssh_session session, const std::string& host_label,
                     const std::string& known_hosts_path);

}  // namespace pellory
