#include "host/page_auth.h"

#include <array>

#include <fmt/format.h>
#include <openssl/crypto.h>
#include <openssl/rand.h>

namespace pellory {
namespace {

bool SameSecret(std::string_view a, std::string_view b) {
  return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// The value of `name` in a query string, if present.
std::optional<std::string_view> QueryValue(std::string_view query, std::string_view name) {
  while (!query.empty()) {
    auto amp = query.find('&');
    std::string_view pair = query.substr(0, amp);
    auto eq = pair.find('=');
    if (pair.substr(0, eq) == name) {
      return eq == std::string_view::npos ? std::string_view{} : pair.substr(eq + 1);
    }
    if (amp == std::string_view::npos) break;
    query.remove_prefix(amp + 1);
  }
  return std::nullopt;
}

}  // namespace

PageAuth::PageAuth(std::string token, unsigned short port)
    : token_(std::move(token)),
      port_(port),
      host_(fmt::format("127.0.0.1:{}", port)),
      // Cookies are not kept apart by port: two instances must not overwrite each other's.
      cookie_name_(fmt::format("pellory_session_{}", port)) {}

std::string PageAuth::NewToken() {
  std::array<unsigned char, 32> bytes{};
  if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) {
    throw std::runtime_error("no random source for the page token");
  }
  std::string hex;
  for (unsigned char b : bytes) hex += fmt::format("{:02x}", b);
  return hex;
}

std::string PageAuth::PageUrl() const { return fmt::format("http://{}/?token={}", host_, token_); }

std::string PageAuth::Origin() const { return fmt::format("http://{}", host_); }

std::string PageAuth::SetCookieHeader() const {
  return fmt::format("{}={}; Path=/; HttpOnly; SameSite=Strict", cookie_name_, token_);
}

bool PageAuth::CookieMatches(std::string_view cookies) const {
  while (!cookies.empty()) {
    auto semi = cookies.find(';');
    std::string_view pair = Trim(cookies.substr(0, semi));
    auto eq = pair.find('=');
    if (eq != std::string_view::npos && pair.substr(0, eq) == cookie_name_ &&
        SameSecret(pair.substr(eq + 1), token_)) {
      return true;
    }
    if (semi == std::string_view::npos) break;
    cookies.remove_prefix(semi + 1);
  }
  return false;
}

AuthDecision PageAuth::Check(const RequestFacts& request) const {
  if (request.host != host_) return AuthDecision::kForbid;
  if (request.origin && *request.origin != Origin()) return AuthDecision::kForbid;
  bool reads_only = request.method == "GET" || request.method == "HEAD";
  // Browsers always send Origin on WebSocket upgrades and on state-changing requests.
  if ((request.websocket_upgrade || !reads_only) && !request.origin) return AuthDecision::kForbid;

  std::string_view target = request.target;
  auto question = target.find('?');
  std::string_view path = target.substr(0, question);
  if (question != std::string_view::npos && path == "/" && reads_only && !request.websocket_upgrade) {
    if (auto token = QueryValue(target.substr(question + 1), "token")) {
      return SameSecret(*token, token_) ? AuthDecision::kExchangeToken : AuthDecision::kForbid;
    }
  }
  return CookieMatches(request.cookies) ? AuthDecision::kAllow : AuthDecision::kForbid;
}

}  // namespace pellory
