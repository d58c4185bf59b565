// The loopback server as a page and as other local processes see it.
#include "host/server.h"

#include <sys/wait.h>

#include <chrono>
#include <regex>

#include <gtest/gtest.h>

#include "backend_process.h"
#include "bridge_client.h"
#include "host/browser_shell.h"
#include "temp_dir.h"
#include "test_service.h"

namespace pellory {
namespace {

using testing::BridgeClient;
using testing::HttpGet;
using testing::PageHeaders;

std::string Qualified(const char* method) { return QualifiedMethodName("TestService", method); }

class BridgeServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::RegisterTestService(methods_, service_);
    ASSERT_TRUE(server_.Start(0).ok());
    port_ = server_.port();
    std::string url = server_.PageUrl();
    token_ = url.substr(url.find("token=") + 6);
  }

  std::unique_ptr<BridgeClient> Page() {
    auto client = BridgeClient::Connect(port_, PageHeaders(port_, token_));
    EXPECT_TRUE(client.ok()) << (client.ok() ? "" : client.error().message);
    return client.ok() ? std::move(*client) : nullptr;
  }

  MethodTable methods_;
  testing::TestService service_;
  BrowserShell shell_;
  Server server_{methods_, shell_};
  unsigned short port_ = 0;
  std::string token_;
};

TEST_F(BridgeServerTest, TokenIsTradedForCookieThenPageIsServed) {
  std::string host = "127.0.0.1:" + std::to_string(port_);
  auto exchange = HttpGet(port_, "/?token=" + token_, {{"Host", host}});
  EXPECT_EQ(exchange.status, 303);
  EXPECT_EQ(exchange.headers["location"], "/");
  EXPECT_EQ(exchange.headers["set-cookie"],
            "pellory_session_" + std::to_string(port_) + "=" + token_ + "; Path=/; HttpOnly; SameSite=Strict");

  auto page = HttpGet(port_, "/", PageHeaders(port_, token_));
  EXPECT_EQ(page.status, 200);
  EXPECT_NE(page.body.find("<"), std::string::npos);
  EXPECT_EQ(page.headers["content-type"], "text/html; charset=utf-8");
  EXPECT_EQ(HttpGet(port_, "/no/such/file", PageHeaders(port_, token_)).status, 404);
}

TEST_F(BridgeServerTest, StrangersAreRefusedAndRunNothing) {
  std::string host = "127.0.0.1:" + std::to_string(port_);
  std::string cookie = "pellory_session_" + std::to_string(port_) + "=" + token_;
  std::string origin = "http://" + host;
  // The same cookie with its last digit changed (to one it does not already have).
  std::string wrong_cookie = cookie;
  wrong_cookie.back() = wrong_cookie.back() == '0' ? '1' : '0';
  using Headers = std::map<std::string, std::string>;
  struct Case {
    const char* name;
    Headers headers;
  };
  const Case cases[] = {
      {"no cookie", {{"Host", host}, {"Origin", origin}}},
      {"wrong token", {{"Host", host}, {"Origin", origin}, {"Cookie", wrong_cookie}}},
      {"foreign origin", {{"Host", host}, {"Origin", "http://attacker.example"}, {"Cookie", cookie}}},
      {"wrong host", {{"Host", "attacker.example:" + std::to_string(port_)}, {"Origin", origin}, {"Cookie", cookie}}},
      {"no origin", {{"Host", host}, {"Cookie", cookie}}},
  };
  for (const auto& c : cases) {
    auto client = BridgeClient::Connect(port_, c.headers);
    ASSERT_FALSE(client.ok()) << c.name;
    EXPECT_TRUE(client.error().message.starts_with("403")) << c.name << ": " << client.error().message;
    Headers plain = c.headers;
    if (std::string(c.name) != "no origin") {
      EXPECT_EQ(HttpGet(port_, "/", plain).status, 403) << c.name;
    }
  }
  EXPECT_EQ(HttpGet(port_, "/?token=" + std::string(64, '0'), {{"Host", host}}).status, 403);
  EXPECT_EQ(service_.touched.load(), 0);
  auto page = Page();
  ASSERT_TRUE(page);
  EXPECT_EQ(page->Call(Qualified("Touch"), Json::array())["value"], 1);
}

TEST_F(BridgeServerTest, CallsResultsErrorsAndCancellationOverTheSocket) {
  auto page = Page();
  ASSERT_TRUE(page);
  EXPECT_EQ(page->Call(Qualified("Add"), {20, 22}, "a")["value"], 42);
  Json failed = page->Call(Qualified("Fail"), {"nope"}, "b");
  EXPECT_EQ(failed["error"], Json({{"kind", "RuntimeError"}, {"message", "nope"}}));

  page->SendText("this is not json");
  auto refused = page->Receive();
  ASSERT_TRUE(refused);
  EXPECT_EQ((*refused)["error"]["kind"], "TypeError");

  auto started = std::chrono::steady_clock::now();
  page->Send({{"type", "call"}, {"id", "slow"}, {"method", Fnv1a32(Qualified("Sleep"))}, {"args", {60000}}});
  page->Send({{"type", "cancel"}, {"id", "slow"}});
  EXPECT_EQ(page->ResultFor("slow")["value"], false);
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
}

TEST_F(BridgeServerTest, LargeAndBinaryArgumentsCrossByteForByte) {
  auto page = Page();
  ASSERT_TRUE(page);
  std::string big(64 << 20, 'x');
  EXPECT_EQ(page->Call(Qualified("Length"), {big}, "big")["value"], big.size());

  std::string bytes;
  for (int i = 0; i < 256; ++i) bytes.push_back(static_cast<char>(i));
  bytes += "\xF0\x9F\x92\x80 \xEF\xB7\x90 end";
  EXPECT_EQ(page->Call(Qualified("Echo"), {bytes}, "bin")["value"], bytes);
}

TEST_F(BridgeServerTest, EventsReachEveryPage) {
  auto first = Page();
  auto second = Page();
  ASSERT_TRUE(first && second);
  // Both sockets are registered once a call has gone through each.
  first->Call(Qualified("Add"), {0, 0}, "w1");
  second->Call(Qualified("Add"), {0, 0}, "w2");
  server_.hub().Emit("export-progress", {{"status", "starting"}});
  for (auto* page : {first.get(), second.get()}) {
    auto event = page->Receive();
    ASSERT_TRUE(event);
    EXPECT_EQ(*event, Json({{"type", "event"}, {"name", "export-progress"}, {"data", {{"status", "starting"}}}}));
  }
}

// The real process: prints its address on a line of its own, serves it, sends the clock event.
TEST(BrowserModeProcess, PrintsUrlServesAndTicks) {
  testing::TempDir data;
  auto backend = testing::BackendProcess::Start(PELLORY_TEST_HOST_BIN, data.path().string());
  ASSERT_TRUE(backend.ok()) << backend.error().message;
  unsigned short port = (*backend)->port();
  const std::string& token = (*backend)->token();
  EXPECT_EQ(HttpGet(port, "/", PageHeaders(port, token)).status, 200);
  auto page = BridgeClient::Connect(port, PageHeaders(port, token));
  ASSERT_TRUE(page.ok());
  EXPECT_EQ((*page)->Call(QualifiedMethodName("UpdateService", "GetAppVersion"), Json::array())["value"], "3.4.0");
  Json event = Json::object();
  for (int i = 0; i < 5 && event.value("name", "") != "time"; ++i) event = (*page)->Receive().value_or(Json());
  ASSERT_EQ(event.value("name", ""), "time");
  EXPECT_TRUE(std::regex_match(event["data"].get<std::string>(),
                               std::regex(R"([A-Z][a-z]{2}, \d\d [A-Z][a-z]{2} \d{4} \d\d:\d\d:\d\d \S+)")));
  EXPECT_TRUE(std::filesystem::is_directory(data.path()));

  int status = (*backend)->Stop();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

}  // namespace
}  // namespace pellory
