#pragma once
// Who may talk to the loopback server: only the page opened with this launch's token. The token
// is traded once for an HttpOnly, SameSite=Strict cookie; every later request and the WebSocket
// upgrade must carry the cookie, the exact Host and (where a browser sends one) the exact Origin.
// This keeps other local processes and web pages (DNS rebinding, cross-site WebSocket hijacking)
// away from the bridge.

#include <optional>
#include <string>
#include <string_view>

namespace pellory {

struct RequestFacts {
  std::string_view method;  // "GET", "POST", …
  std::string_view target;  // path and query
  std::string_view host;
  std::optional<std::string_view> origin;
  std::string_view cookies;  // the Cookie header, possibly empty
  bool websocket_upgrade = false;
};

enum class AuthDecision { kAllow, kExchangeToken, kForbid };

class PageAuth {
 public:
  PageAuth(std::string token, unsigned short port);

  static std::string NewToken();  // 256 random bits as hex

  AuthDecision Check(const RequestFacts& request) const;

  std::string PageUrl() const;       // http://127.0.0.1:PORT/?token=…
  std::string Origin() const;        // http://127.0.0.1:PORT
  std::string SetCookieHeader() const;

 private:
  bool CookieMatches(std::string_view cookies) const;
  std::string token_;
  unsigned short port_;
  std::string host_;
  std::string cookie_name_;
};

}  // namespace pellory
