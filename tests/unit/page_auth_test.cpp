/*
 * Checks which requests may load the page, trade the launch token or open the bridge. TradeToken
 * swaps the token once for a credential, and Check judges the facts of a request, including that
 * credential when the bridge is asked for. The trade therefore has to come before a bridge request
 * can pass. The remaining tests cover the page address, new tokens, and the content policy with
 * its hashes of inline scripts.
 */
#include "host/page_auth.h"

#include <gtest/gtest.h>

#include "host/page_policy.h"

namespace pellory {
namespace {

// The port has to match the one given to PageAuth in the tests below, since both Host and Origin
// are compared with the server's own address.
const std::string kHost = "127.0.0.1:4321";
const std::string kOrigin = "http://127.0.0.1:4321";

RequestFacts Facts(std::string_view method, std::string_view target, std::string_view host,
                   std::optional<std::string_view> origin, std::string_view protocols = "",
                   bool upgrade = false, std::size_t host_count = 1) {
  RequestFacts facts;
  facts.method = method;
  facts.target = target;
  facts.host = host;
  facts.origin = origin;
  // The count follows from the optional value and can be only 0 or 1; a test that needs more sets
  // the field itself.
  facts.origin_count = origin ? 1 : 0;
  facts.protocols = protocols;
  facts.websocket_upgrade = upgrade;
  facts.host_count = host_count;
  return facts;
}

TEST(PageAuth, TheTokenIsTradedOnceForAFreshCredential) {
  const std::string token(64, 'a');
  PageAuth auth(token, 4321);
  // A wrong token of the right length, an empty one and one that is a character short all fail
  // without using up the real token, which still trades below.
  EXPECT_FALSE(auth.TradeToken(std::string(64, 'b')).ok());
  EXPECT_FALSE(auth.TradeToken("").ok());
  EXPECT_FALSE(auth.TradeToken(token.substr(1)).ok());
  auto credential = auth.TradeToken(token);
  ASSERT_TRUE(credential.ok());
  EXPECT_EQ(credential->size(), 64u);
  // The launch token appears in the page address, so the credential must not be the same text.
  EXPECT_NE(*credential, token);
  auto again = auth.TradeToken(token);
  ASSERT_FALSE(again.ok());
  EXPECT_EQ(again.error().message, "the launch token is not valid");
}

TEST(PageAuth, Decisions) {
  const std::string token(64, 'a');
  PageAuth auth(token, 4321);
  // Before the trade no credential opens the bridge, not even an empty one.
  EXPECT_EQ(auth.Check(Facts("GET", "/bridge", kHost, kOrigin, "pellory, pellory.session.", true)),
            AuthDecision::kForbid);
  const std::string credential = *auth.TradeToken(token);
  // RequestFacts holds views: every text they show must outlive the table.
  const std::string offered = "pellory, pellory.session." + credential;
  // The credential stands in the middle of the list with spaces and a tab around the commas, so
  // entries have to be trimmed and their order must not matter.
  const std::string offered_spaced = "other ,\tpellory.session." + credential + " , pellory";
  const std::string offered_wrong = "pellory, pellory.session." + std::string(64, 'c');
  const std::string offered_token = "pellory, pellory.session." + token;
  const std::string offered_bare = credential;
  const std::string token_target = "/?token=" + token;
  struct Case {
    const char* name;
    RequestFacts facts;
    AuthDecision expected;
  };
  // One Host header with a wrong value is forbidden, while none or two make a bad request.
  // Browsers send the text "null" as the origin of opaque contexts such as sandboxed frames, and
  // it counts as foreign.
  const Case cases[] = {
      {"page", Facts("GET", "/", kHost, std::nullopt), AuthDecision::kServeFile},
      {"page from the token address", Facts("GET", token_target, kHost, std::nullopt),
       AuthDecision::kServeFile},
      {"asset with its origin", Facts("GET", "/assets/a.js", kHost, kOrigin),
       AuthDecision::kServeFile},
      {"head", Facts("HEAD", "/", kHost, std::nullopt), AuthDecision::kServeFile},
      {"foreign origin", Facts("GET", "/", kHost, "http://evil.example"), AuthDecision::kForbid},
      {"localhost origin", Facts("GET", "/", kHost, "http://localhost:4321"),
       AuthDecision::kForbid},
      {"localhost host", Facts("GET", "/", "localhost:4321", std::nullopt), AuthDecision::kForbid},
      {"rebound host name", Facts("GET", "/", "evil.example:4321", std::nullopt),
       AuthDecision::kForbid},
      {"other port", Facts("GET", "/", "127.0.0.1:4322", std::nullopt), AuthDecision::kForbid},
      {"two hosts", Facts("GET", "/", kHost, std::nullopt, "", false, 2),
       AuthDecision::kBadRequest},
      {"no host", Facts("GET", "/", "", std::nullopt, "", false, 0), AuthDecision::kBadRequest},
      {"trade", Facts("POST", "/session", kHost, kOrigin), AuthDecision::kTradeToken},
      {"trade without origin", Facts("POST", "/session", kHost, std::nullopt),
       AuthDecision::kForbid},
      {"trade from a foreign origin", Facts("POST", "/session", kHost, "null"),
       AuthDecision::kForbid},
      {"trade with a query", Facts("POST", "/session?token=x", kHost, kOrigin),
       AuthDecision::kForbid},
      {"post elsewhere", Facts("POST", "/", kHost, kOrigin), AuthDecision::kForbid},
      {"put", Facts("PUT", "/session", kHost, kOrigin), AuthDecision::kForbid},
      {"bridge", Facts("GET", "/bridge", kHost, kOrigin, offered, true), AuthDecision::kOpenBridge},
      {"bridge, credential among others",
       Facts("GET", "/bridge", kHost, kOrigin, offered_spaced, true), AuthDecision::kOpenBridge},
      {"bridge without origin", Facts("GET", "/bridge", kHost, std::nullopt, offered, true),
       AuthDecision::kForbid},
      {"bridge from a foreign origin", Facts("GET", "/bridge", kHost, "null", offered, true),
       AuthDecision::kForbid},
      {"bridge under another host", Facts("GET", "/bridge", "evil.example", kOrigin, offered, true),
       AuthDecision::kForbid},
      {"bridge without credential", Facts("GET", "/bridge", kHost, kOrigin, "pellory", true),
       AuthDecision::kForbid},
      {"bridge, wrong credential", Facts("GET", "/bridge", kHost, kOrigin, offered_wrong, true),
       AuthDecision::kForbid},
      {"bridge, the launch token", Facts("GET", "/bridge", kHost, kOrigin, offered_token, true),
       AuthDecision::kForbid},
      {"bridge, credential without prefix",
       Facts("GET", "/bridge", kHost, kOrigin, offered_bare, true), AuthDecision::kForbid},
      {"bridge, two hosts", Facts("GET", "/bridge", kHost, kOrigin, offered, true, 2),
       AuthDecision::kBadRequest},
  };
  // The credential opens the bridge in two cases, so checking it does not use it up. The "trade"
  // case is still routed to the trade although the token is already spent: Check decides the
  // route, and refusing a spent token is left to TradeToken.
  for (const auto& c : cases) EXPECT_EQ(auth.Check(c.facts), c.expected) << c.name;

  // The same request opens the bridge in the table above; only the second Origin header makes it a
  // bad one.
  RequestFacts two_origins = Facts("GET", "/bridge", kHost, kOrigin, offered, true);
  two_origins.origin_count = 2;
  EXPECT_EQ(auth.Check(two_origins), AuthDecision::kBadRequest);
}

TEST(PageAuth, AddressAndToken) {
  PageAuth auth("abc", 8080);
  EXPECT_EQ(auth.PageUrl(), "http://127.0.0.1:8080/?token=abc");
  EXPECT_EQ(auth.Origin(), "http://127.0.0.1:8080");
  std::string token = PageAuth::NewToken();
  EXPECT_EQ(token.size(), 64u);
  // Lower-case hex digits need no escaping in a query or in a protocol list.
  EXPECT_EQ(token.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_NE(token, PageAuth::NewToken());
}

TEST(PagePolicy, InlineScriptsAreHashedAsWritten) {
  // Gives two hashes for three scripts, in document order, as the one with src has no inline text.
  // A browser hashes the text between the tags exactly as it stands, so the line breaks count, and
  // the "</p>" inside the string must not end the script.
  const std::string html =
      "<html><head><script>alert(1)</script>"
      "<script type=\"module\" crossorigin src=\"/assets/index.js\"></script>"
      "<SCRIPT id=\"x\">\n  var a = \"</p>\";\n</SCRIPT></head></html>";
  EXPECT_EQ(InlineScriptHashes(html),
            (std::vector<std::string>{"'sha256-bhHHL3z2vDgxUt0W3dWQOrprscmda2Y5pLsLg4GF+pI='",
                                      "'sha256-4Z0jBvWzD2CUUVN5mCsqayCC1WemH84vdN95iW/aQbU='"}));
  EXPECT_TRUE(InlineScriptHashes("<p>no scripts</p><script>unclosed").empty());
}

TEST(PagePolicy, PolicyAllowsOnlyTheServerAndTheHashedScripts) {
  EXPECT_EQ(ContentSecurityPolicy("http://127.0.0.1:8080", {"'sha256-A'", "'sha256-B'"}),
            "default-src 'self'; script-src 'self' 'sha256-A' 'sha256-B'; "
            "style-src 'self' 'unsafe-inline'; img-src 'self' data: blob:; font-src 'self' data:; "
            "connect-src 'self' ws://127.0.0.1:8080; worker-src 'self'; object-src 'none'; "
            "base-uri 'none'; form-action 'none'; frame-ancestors 'none'");
}

}  // namespace
}  // namespace pellory
