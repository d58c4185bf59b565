#pragma once
// Who may talk to the loopback server. The launch token (in the page address) is traded once, by
// the page's start-up script (POST /session), for a fresh session credential that the page keeps
// to itself (sessionStorage) and offers on every WebSocket upgrade as the subprotocol
// "pellory.session.<credential>". No cookie is used: browsers send the cookies of 127.0.0.1 to
// every port, so any other local server would receive one. Every request needs one exact Host;
// an Origin, where present, must be single and exact, and the upgrade and the trade need one.
// This keeps other local processes and web pages (DNS rebinding, cross-site WebSocket hijacking)
// away from the bridge. The static files hold no secrets and are served on a plain GET.

#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "util/result.h"

namespace pellory {

// The subprotocol the server answers an upgrade with; the credential travels beside it.
inline constexpr char kBridgeProtocol[] = "pellory";
inline constexpr std::string_view kSessionProtocolPrefix = "pellory.session.";

struct RequestFacts {
  std::string_view method;  // "GET", "POST", …
  std::string_view target;  // path and query
  std::string_view host;
  std::optional<std::string_view> origin;
  std::string_view protocols;  // Sec-WebSocket-Protocol values, comma separated
  bool websocket_upgrade = false;
  std::size_t host_count = 1;
  std::size_t origin_count = 0;
};

enum class AuthDecision {
  kServeFile,   // GET/HEAD of a static file
  kTradeToken,  // POST /session: the body must hold the unspent launch token
  kOpenBridge,  // WebSocket upgrade with the session credential
  kBadRequest,  // Host or Origin given more than once
  kForbid,
};

class PageAuth {
 public:
  PageAuth(std::string token, unsigned short port);

  static std::string NewToken();  // 256 random bits as hex

  AuthDecision Check(const RequestFacts& request) const;
  // The first presentation of the right token gives the session credential; every later one,
  // and any wrong token, is refused.
  Result<std::string> TradeToken(std::string_view presented);
  // Runs once, right after the token is traded (browser mode deletes its launch page then).
  void OnTraded(std::function<void()> then);

  std::string PageUrl() const;  // http://127.0.0.1:PORT/?token=…
  std::string Origin() const;   // http://127.0.0.1:PORT

 private:
  bool SessionOffered(std::string_view protocols) const;

  const std::string token_;
  const std::string host_;
  const std::string origin_;
  mutable std::mutex mutex_;
  bool token_spent_ = false;
  std::string session_;  // empty until the token is traded
  std::function<void()> on_traded_;
};

}  // namespace pellory
