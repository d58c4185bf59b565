#pragma once
// The one place where sessions meet the SSH tunnel.

#include <memory>
#include <string>

#include "service/records/connection_config.h"
#include "util/result.h"

namespace pellory {

class SshTunnel;

// Opens an SSH session to the configured server and a tunnel to target_host:target_port as
// seen from it.
Result<std::shared_ptr<SshTunnel>> OpenSshRoute(const ConnectionConfig& config,
                                                const std::string& target_host, int target_port);

// The Unix socket the MySQL client connects to.
std::string SshRouteSocket(const SshTunnel& tunnel);

}  // namespace pellory
