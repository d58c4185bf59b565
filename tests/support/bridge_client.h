#pragma once
// Test-side clients of the loopback server: plain HTTP requests and a page's WebSocket.

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "util/json_text.h"
#include "util/result.h"

namespace pellory::testing {

struct HttpReply {
  int status = 0;
  std::map<std::string, std::string> headers;  // names in lower case
  std::string body;
};

// Headers in order, a name possibly more than once.
using HeaderList = std::vector<std::pair<std::string, std::string>>;

// One request to 127.0.0.1:port with exactly the given headers (Host included). Status 0 when
// the connection ended without an answer.
HttpReply HttpSend(unsigned short port, const std::string& method, const std::string& target,
                   const HeaderList& headers, const std::string& body = "");
HttpReply HttpGet(unsigned short port, const std::string& target,
                  const std::map<std::string, std::string>& headers);

// Trades the launch token as the page's start-up script does (POST /session with the exact Host
// and Origin); gives the session credential, or the refusal as "HTTP <status>".
Result<std::string> OpenSession(unsigned short port, const std::string& token);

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
  Json ResultFor(const std::string& id,
                 std::chrono::milliseconds timeout = std::chrono::seconds(20));
  // Sends a call and waits for its result.
  Json Call(const std::string& qualifiedName, const Json& args, const std::string& id = "c1");
  // The subprotocol the server named in its answer to the upgrade.
  const std::string& accepted_protocol() const;

  struct Impl;

 private:
  explicit BridgeClient(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// The headers the page's bridge upgrade carries: the exact Host and Origin, and the session
// credential offered as a subprotocol beside the plain one.
std::map<std::string, std::string> PageHeaders(unsigned short port, const std::string& credential);

}  // namespace pellory::testing
