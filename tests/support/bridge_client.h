#pragma once
// Test-side clients of the loopback server: plain HTTP requests and a page's WebSocket.

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "util/json_text.h"
#include "util/result.h"

namespace pellory::testing {

struct HttpReply {
  int status = 0;
  std::map<std::string, std::string> headers;  // names in lower case
  std::string body;
};

// GET `target` from 127.0.0.1:port with exactly the given headers (Host included).
HttpReply HttpGet(unsigned short port, const std::string& target,
                  const std::map<std::string, std::string>& headers);

class BridgeClient {
 public:
  // Opens ws://127.0.0.1:port/bridge with the given headers; fails with the refusal.
  static Result<std::unique_ptr<BridgeClient>> Connect(
      unsigned short port, const std::map<std::string, std::string>& headers);
  ~BridgeClient();

  void Send(const Json& message);
  void SendText(const std::string& text);
  // Next message, or nullopt when none arrives within `timeout`.
  std::optional<Json> Receive(std::chrono::milliseconds timeout = std::chrono::seconds(10));
  // Next message of type "result" with this id, skipping events.
  Json ResultFor(const std::string& id, std::chrono::milliseconds timeout = std::chrono::seconds(20));
  // Sends a call and waits for its result.
  Json Call(const std::string& qualifiedName, const Json& args, const std::string& id = "c1");

  struct Impl;

 private:
  explicit BridgeClient(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// The headers a logged-in page sends, for a server on `port` with `token`.
std::map<std::string, std::string> PageHeaders(unsigned short port, const std::string& token);

}  // namespace pellory::testing
