/*
 * Opens a tunnel from a connection's SSH settings and gives out its socket path, so that callers
 * can manage with a forward declaration of SshTunnel.
 */
#include "service/db/ssh_route.h"

#include "ssh/ssh_tunnel.h"

namespace pellory {

Result<std::shared_ptr<SshTunnel>> OpenSshRoute(const ConnectionConfig& config,
                                                const std::string& target_host, int target_port) {
  SshEndpoint endpoint{config.sshHost, config.sshPort, config.sshUser, config.sshKeyPath,
                       config.sshPassword};
  auto tunnel = SshTunnel::Open(endpoint, target_host, target_port);
  if (!tunnel.ok()) return tunnel.error();
  // Shared ownership lets the route and the session entry hold the same tunnel.
  return std::shared_ptr<SshTunnel>(std::move(tunnel).value());
}

std::string SshRouteSocket(const SshTunnel& tunnel) {
  return tunnel.socket_path();
}

}  // namespace pellory
