#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ssh/channel_relay.h"
#include "ssh/private_socket.h"
#include "ssh/ssh_endpoint.h"
#include "ssh/ssh_handles.h"
#include "util/result.h"

namespace pellory {

// One SSH session and a private Unix socket: every connection accepted on the socket becomes a
// new direct-tcpip channel to target_host:target_port as seen from the SSH server. libssh
// sessions are not thread-safe, so all of the session's I/O runs on the tunnel's own thread.
class SshTunnel {
 public:
  static Result<std::unique_ptr<SshTunnel>> Open(const SshEndpoint& ssh, std::string target_host,
                                                 int target_port);
  SshTunnel(SshSessionPtr session, std::unique_ptr<PrivateSocket> socket, UniqueFd wake,
            std::string target_host, int target_port);
  ~SshTunnel();
  SshTunnel(const SshTunnel&) = delete;
  SshTunnel& operator=(const SshTunnel&) = delete;

  // Where the MySQL client connects (its unix_socket parameter).
  std::string socket_path() const { return socket_->path(); }
  // False once the SSH session has dropped; connections are then refused.
  bool alive() const { return alive_.load(); }

 private:
  void Run(const std::stop_token& stop);
  void AcceptAll();
  void StepRelays(const std::vector<short>& revents);
  bool AnyRelayReady() const;
  void DriveSession();

  SshSessionPtr session_;
  SshEventPtr event_;
  std::unique_ptr<PrivateSocket> socket_;
  UniqueFd wake_;
  std::string target_host_;
  int target_port_;
  std::vector<std::unique_ptr<ChannelRelay>> relays_;
  std::atomic<bool> alive_{true};
  std::jthread thread_;
};

}  // namespace pellory
