#pragma once
// Reads one message of a page and hands it to the bridge (call, cancel).
// A malformed message is answered with a TypeError (under a null id when it has no usable one);
// nothing here throws, so no message can end the process.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "bridge/bridge_session.h"

namespace pellory {

class MessageRouter {
 public:
  using Sender = std::function<void(std::string)>;  // thread-safe, may outlive the page

  MessageRouter(std::shared_ptr<BridgeSession> bridge, Sender send);

  void Handle(std::string_view text) noexcept;

 private:
  void Route(std::string_view text);
  void RefuseMessage(const Json& id, const std::string& why);

  std::shared_ptr<BridgeSession> bridge_;
  Sender send_;
};

}  // namespace pellory
