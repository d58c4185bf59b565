/*
 * Decides what a request to the loopback server may do, and keeps the secrets behind that
 * decision. Check sorts a request by host, origin, method and offered subprotocols without
 * changing any state. TradeToken swaps the launch token for a session credential; until that
 * happens SessionOffered has nothing to match, so Check forbids upgrades. The mutex guards what
 * the trade changes, while token, host and origin stay fixed from construction.
 */
#include "host/page_auth.h"

#include <array>
#include <stdexcept>

#include <fmt/format.h>
#include <openssl/crypto.h>
#include <openssl/rand.h>

namespace pellory {
namespace {

// The sizes must match first because CRYPTO_memcmp reads a.size() bytes from both; its time does
// not depend on where they differ.
bool SameSecret(std::string_view a, std::string_view b) {
  return !a.empty() && a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

}  // namespace

PageAuth::PageAuth(std::string token, unsigned short port)
    : token_(std::move(token)),
      host_(fmt::format("127.0.0.1:{}", port)),
      origin_(fmt::format("http://127.0.0.1:{}", port)) {}

std::string PageAuth::NewToken() {
  std::array<unsigned char, 32> bytes{};
  if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) {
    throw std::runtime_error("no random source for the page token");
  }
  std::string hex;
  // Two digits per byte keep leading zeros: 10 becomes "0a", so 32 bytes give 64 characters.
  for (unsigned char b : bytes) hex += fmt::format("{:02x}", b);
  return hex;
}

std::string PageAuth::PageUrl() const {
  return fmt::format("http://{}/?token={}", host_, token_);
}

std::string PageAuth::Origin() const {
  return origin_;
}

AuthDecision PageAuth::Check(const RequestFacts& request) const {
  // Two Host or Origin headers could be read differently by different parts; refuse outright.
  if (request.host_count != 1 || request.origin_count > 1) return AuthDecision::kBadRequest;
  if (request.host != host_) return AuthDecision::kForbid;
  if (request.origin && *request.origin != origin_) return AuthDecision::kForbid;
  // Browsers always send Origin on WebSocket upgrades and on POST.
  if (request.websocket_upgrade) {
    if (!request.origin) return AuthDecision::kForbid;
    return SessionOffered(request.protocols) ? AuthDecision::kOpenBridge : AuthDecision::kForbid;
  }
  // A WebSocket upgrade is also a GET, so it has to be decided before this line.
  if (request.method == "GET" || request.method == "HEAD") return AuthDecision::kServeFile;
  if (request.method == "POST" && request.target == "/session" && request.origin) {
    return AuthDecision::kTradeToken;
  }
  return AuthDecision::kForbid;
}

Result<std::string> PageAuth::TradeToken(std::string_view presented) {
  std::function<void()> then;
  std::string session;
  {
    std::lock_guard lock(mutex_);
    if (token_spent_ || !SameSecret(presented, token_)) {
      return Error{"the launch token is not valid"};
    }
    token_spent_ = true;
    session_ = NewToken();
    session = session_;
    then = std::move(on_traded_);
  }
  // Called after the lock is released, so the callback may use this object without deadlocking on
  // the mutex.
  if (then) then();
  return session;
}

void PageAuth::OnTraded(std::function<void()> then) {
  std::lock_guard lock(mutex_);
  on_traded_ = std::move(then);
}

bool PageAuth::SessionOffered(std::string_view protocols) const {
  std::lock_guard lock(mutex_);
  if (session_.empty()) return false;
  while (!protocols.empty()) {
    auto comma = protocols.find(',');
    // Without a comma, substr takes the whole rest; "a, b" yields "a", then " b" trimmed to "b".
    std::string_view item = Trim(protocols.substr(0, comma));
    if (item.starts_with(kSessionProtocolPrefix) &&
        SameSecret(item.substr(kSessionProtocolPrefix.size()), session_)) {
      return true;
    }
    if (comma == std::string_view::npos) break;
    protocols.remove_prefix(comma + 1);
  }
  return false;
}

}  // namespace pellory
