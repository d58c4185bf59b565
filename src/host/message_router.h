#pragma once
// Reads one message of a page and hands it to the bridge (call, cancel) or to the shell (host).
// A malformed message is answered with a TypeError (under a null id when it has no usable one);
// nothing here throws, so no message can end the process.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "bridge/bridge_session.h"
#include "host/host_shell.h"

namespace pellory {

class MessageRouter {
 public:
  using Sender = std::function<void(std::string)>;  // thread-safe, may outlive the page

  MessageRouter(std::shared_ptr<BridgeSession> bridge, HostShell& shell, Sender send);

  void Handle(std::string_view text) noexcept;

  // {"type":"host-result","id":…,"value"|"error":…}
  static std::string HostResultMessage(const Json& id, const Result<Json>& outcome);

 private:
  void Route(std::string_view text);
  void HandleHost(Json& message);
  void RefuseMessage(const Json& id, const std::string& why);

  std::shared_ptr<BridgeSession> bridge_;
  HostShell& shell_;
  Sender send_;
};

}  // namespace pellory
