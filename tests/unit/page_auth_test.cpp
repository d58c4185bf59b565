#include "host/page_auth.h"

#include <gtest/gtest.h>

namespace pellory {
namespace {

TEST(PageAuth, Decisions) {
  const std::string token(64, 'a');
  PageAuth auth(token, 4321);
  const std::string cookie = "pellory_session_4321=" + token;
  const std::string origin = "http://127.0.0.1:4321";
  const std::string host = "127.0.0.1:4321";
  const std::string other_token(64, 'b');
  const std::string token_target = "/?token=" + token;
  const std::string wrong_target = "/?token=" + other_token;
  // RequestFacts holds views: every text they show must outlive the table.
  const std::string many_cookies = "x=1; " + cookie + "; y=2";
  const std::string other_instance = "pellory_session_9999=" + token;
  const std::string wrong_value = "pellory_session_4321=" + other_token;
  const std::string bridge_with_token = "/bridge?token=" + token;
  struct Case {
    const char* name;
    RequestFacts facts;
    AuthDecision expected;
  };
  const Case cases[] = {
      {"token exchange", {"GET", token_target, host, std::nullopt, "", false}, AuthDecision::kExchangeToken},
      {"wrong token", {"GET", wrong_target, host, std::nullopt, "", false}, AuthDecision::kForbid},
      {"empty token", {"GET", "/?token=", host, std::nullopt, "", false}, AuthDecision::kForbid},
      {"token on wrong host", {"GET", token_target, "localhost:4321", std::nullopt, "", false}, AuthDecision::kForbid},
      {"page with cookie", {"GET", "/", host, std::nullopt, cookie, false}, AuthDecision::kAllow},
      {"cookie among others", {"GET", "/assets/a.js", host, origin, many_cookies, false}, AuthDecision::kAllow},
      {"no cookie", {"GET", "/", host, std::nullopt, "", false}, AuthDecision::kForbid},
      {"cookie of another instance", {"GET", "/", host, std::nullopt, other_instance, false}, AuthDecision::kForbid},
      {"wrong cookie value", {"GET", "/", host, std::nullopt, wrong_value, false}, AuthDecision::kForbid},
      {"foreign origin", {"GET", "/", host, "http://evil.example", cookie, false}, AuthDecision::kForbid},
      {"localhost origin", {"GET", "/", host, "http://localhost:4321", cookie, false}, AuthDecision::kForbid},
      {"rebound host name", {"GET", "/", "evil.example:4321", std::nullopt, cookie, false}, AuthDecision::kForbid},
      {"websocket ok", {"GET", "/bridge", host, origin, cookie, true}, AuthDecision::kAllow},
      {"websocket without origin", {"GET", "/bridge", host, std::nullopt, cookie, true}, AuthDecision::kForbid},
      {"websocket foreign origin", {"GET", "/bridge", host, "null", cookie, true}, AuthDecision::kForbid},
      {"websocket without cookie", {"GET", "/bridge", host, origin, "", true}, AuthDecision::kForbid},
      {"websocket token in query", {"GET", bridge_with_token, host, origin, "", true}, AuthDecision::kForbid},
      {"post without origin", {"POST", "/", host, std::nullopt, cookie, false}, AuthDecision::kForbid},
  };
  for (const auto& c : cases) EXPECT_EQ(auth.Check(c.facts), c.expected) << c.name;
}

TEST(PageAuth, UrlsAndCookie) {
  PageAuth auth("abc", 8080);
  EXPECT_EQ(auth.PageUrl(), "http://127.0.0.1:8080/?token=abc");
  EXPECT_EQ(auth.Origin(), "http://127.0.0.1:8080");
  EXPECT_EQ(auth.SetCookieHeader(), "pellory_session_8080=abc; Path=/; HttpOnly; SameSite=Strict");
  std::string token = PageAuth::NewToken();
  EXPECT_EQ(token.size(), 64u);
  EXPECT_NE(token, PageAuth::NewToken());
}

}  // namespace
}  // namespace pellory
