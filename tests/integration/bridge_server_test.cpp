// The loopback server as a page and as other local processes see it.
#include "host/server.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>
#include <vector>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "backend_process.h"
#include "bridge_client.h"
#include "host/host_service.h"
#include "host/page_policy.h"
#include "temp_dir.h"
#include "test_service.h"

namespace pellory {
namespace {

using testing::BridgeClient;
using testing::HeaderList;
using testing::HttpGet;
using testing::HttpSend;
using testing::OpenSession;
using testing::PageHeaders;

// Exercises the loopback server over real sockets in two ways: the fixture runs a Server inside
// this process with a test service, and the BrowserModeProcess tests start the host program and
// watch it through HTTP, its WebSocket and /proc. A page trades the launch token from the address
// for a session credential, offers that credential when it opens /bridge, and then exchanges JSON
// messages. The token can be spent once, so the fixture trades it on first need and keeps the
// result. Where requests must be refused, the test service's touched counter has to stay at 0.
std::string Qualified(const char* method) {
  return QualifiedMethodName("TestService", method);
}

// What a browser adds to a WebSocket upgrade.
const HeaderList kUpgrade = {{"Connection", "Upgrade"},
                             {"Upgrade", "websocket"},
                             {"Sec-WebSocket-Version", "13"},
                             {"Sec-WebSocket-Key", "dGhlIHNhbXBsZSBub25jZQ=="}};

// Appends and replaces nothing, so order and repeated names survive. The cases with two Host or
// two Origin headers rely on repeated names being sent as given.
HeaderList Plus(HeaderList base, const HeaderList& more) {
  base.insert(base.end(), more.begin(), more.end());
  return base;
}

// `secret` with its last hex digit changed.
std::string Altered(std::string secret) {
  // Length and alphabet stay the same, so a refusal is about the value and not its form. A last
  // digit of 0 becomes 1 and any other becomes 0, which makes the result differ every time. The
  // text must not be empty, because back() needs a character.
  secret.back() = secret.back() == '0' ? '1' : '0';
  return secret;
}

// GoogleTest builds a new fixture for each test, so every test starts with its own server, an
// unspent launch token and a counter at 0.
class BridgeServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::RegisterTestService(methods_, &service_);
    // Port 0 lets the system pick a free port, so a server that is already running does not get in
    // the way. The number is known only after Start.
    ASSERT_TRUE(server_.Start(0).ok());
    port_ = server_.port();
    std::string url = server_.PageUrl();
    // Skips the 6 characters of "token=" and takes all the rest, which relies on the token being
    // the last part of the address.
    token_ = url.substr(url.find("token=") + 6);
    // Built from the numeric address, port included, because the server compares Host and Origin
    // with exactly this form; "localhost" with the same port is refused.
    host_ = "127.0.0.1:" + std::to_string(port_);
    origin_ = "http://" + host_;
  }

  // The session credential; the first use trades the launch token.
  const std::string& Credential() {
    // The trade waits for the first use, so a test that never asks for the credential can still
    // spend the token itself. After a failed trade the credential stays empty and the test is
    // marked as failed.
    if (credential_.empty()) {
      auto session = OpenSession(port_, token_);
      EXPECT_TRUE(session.ok()) << (session.ok() ? "" : session.error().message);
      if (session.ok()) credential_ = *session;
    }
    return credential_;
  }

  // Opens another socket on each call, all with the same credential, which unlike the launch token
  // can be used again. A failed connection is recorded and gives null, so callers assert the
  // pointer before using it.
  std::unique_ptr<BridgeClient> Page() {
    auto client = BridgeClient::Connect(port_, PageHeaders(port_, Credential()));
    EXPECT_TRUE(client.ok()) << (client.ok() ? "" : client.error().message);
    return client.ok() ? std::move(*client) : nullptr;
  }

  // The body for hand-made trades through HttpSend. OpenSession would not do there, as those cases
  // need headers that are wrong on purpose.
  std::string TradeBody(const std::string& token) const {
    return DumpByteJson(Json{{"token", token}});
  }

  // Order matters: server_ is constructed from methods_, and members are destroyed in reverse, so
  // the server goes away while the table and the service it calls still exist.
  MethodTable methods_;
  testing::TestService service_;
  Server server_{methods_};
  unsigned short port_ = 0;
  std::string token_;
  std::string credential_;
  std::string host_;
  std::string origin_;
};

TEST_F(BridgeServerTest, TheLaunchTokenIsTradedOnceAndNeverForAWrongRequest) {
  struct Case {
    const char* name;
    const char* method;
    std::string target;
    HeaderList headers;
    std::string body;
    int status;
  };
  const HeaderList json = {{"Content-Type", "application/json"}};
  // Each case departs from a valid trade in one respect, so its status belongs to that one check:
  // 403 for an origin, host or token that is not accepted, 400 for a header that comes twice, and
  // 404 for the wrong method.
  const Case refused[] = {
      {"no origin", "POST", "/session", Plus({{"Host", host_}}, json), TradeBody(token_), 403},
      {"foreign origin", "POST", "/session",
       Plus({{"Host", host_}, {"Origin", "http://127.0.0.1:1"}}, json), TradeBody(token_), 403},
      {"null origin", "POST", "/session", Plus({{"Host", host_}, {"Origin", "null"}}, json),
       TradeBody(token_), 403},
      {"rebound host name", "POST", "/session",
       Plus({{"Host", "attacker.example:" + std::to_string(port_)}, {"Origin", origin_}}, json),
       TradeBody(token_), 403},
      {"two hosts", "POST", "/session",
       Plus({{"Host", host_}, {"Host", host_}, {"Origin", origin_}}, json), TradeBody(token_), 400},
      {"two origins", "POST", "/session",
       Plus({{"Host", host_}, {"Origin", origin_}, {"Origin", origin_}}, json), TradeBody(token_),
       400},
      {"wrong token", "POST", "/session", Plus({{"Host", host_}, {"Origin", origin_}}, json),
       TradeBody(Altered(token_)), 403},
      {"token not in the body", "POST", "/session?token=" + token_,
       Plus({{"Host", host_}, {"Origin", origin_}}, json), "", 403},
      {"a GET", "GET", "/session", {{"Host", host_}, {"Origin", origin_}}, "", 404},
  };
  for (const auto& c : refused) {
    auto reply = HttpSend(port_, c.method, c.target, c.headers, c.body);
    EXPECT_EQ(reply.status, c.status) << c.name;
    // The right status is not enough: the body of a refusal must not carry a session beside it.
    EXPECT_EQ(reply.body.find("session"), std::string::npos) << c.name;
  }
  // None of that spent the token: the page's own trade works, exactly once.
  auto first = OpenSession(port_, token_);
  ASSERT_TRUE(first.ok()) << first.error().message;
  EXPECT_EQ(first->size(), 64u);
  // The credential must be a new value. Were it the token itself, the address in the browser's
  // history would keep opening sessions.
  EXPECT_NE(*first, token_);
  auto second = OpenSession(port_, token_);
  ASSERT_FALSE(second.ok());
  EXPECT_EQ(second.error().message, "HTTP 403");
  EXPECT_EQ(service_.touched.load(), 0);
}

TEST_F(BridgeServerTest, PagesAreServedWithGuardHeadersAndNoCookie) {
  // The address with the token is a plain page load: the files hold no secret, nothing is set.
  const std::vector<std::string> targets = {"/", "/?token=" + token_, "/index.html"};
  for (const std::string& target : targets) {
    auto page = HttpGet(port_, target, {{"Host", host_}});
    EXPECT_EQ(page.status, 200) << target;
    EXPECT_EQ(page.headers["content-type"], "text/html; charset=utf-8") << target;
    // Counted rather than read with [], which gives an empty text for an absent header and so
    // could not tell it from an empty one.
    EXPECT_EQ(page.headers.count("set-cookie"), 0u) << target;
    EXPECT_EQ(page.headers["x-frame-options"], "DENY") << target;
    EXPECT_EQ(page.headers["referrer-policy"], "no-referrer") << target;
    EXPECT_EQ(page.headers["x-content-type-options"], "nosniff") << target;
    const std::string& policy = page.headers["content-security-policy"];
    EXPECT_NE(policy.find("frame-ancestors 'none'"), std::string::npos) << policy;
    // Each inline start-up script is allowed by its own hash, and nothing else inline.
    auto hashes = InlineScriptHashes(page.body);
    // Without this count, a helper that found no scripts would leave the expected text below
    // without any hash, and the comparison would no longer cover them.
    EXPECT_EQ(hashes.size(), 2u);
    std::string scripts = "script-src 'self'";
    for (const auto& hash : hashes) scripts += " " + hash;
    // The semicolon ends the directive, so the sources have to be 'self' and the hashes in page
    // order with nothing after them: "script-src 'self' HASH1 HASH2;".
    EXPECT_NE(policy.find(scripts + ";"), std::string::npos) << policy;
    EXPECT_EQ(policy.find("unsafe-eval"), std::string::npos) << policy;
    EXPECT_NE(policy.find("connect-src 'self' ws://" + host_ + ";"), std::string::npos) << policy;
  }
  // The name leads to the same socket, but it is not the host the server goes by. The refusal has
  // to carry the guard headers too.
  auto refused = HttpGet(port_, "/", {{"Host", "localhost:" + std::to_string(port_)}});
  EXPECT_EQ(refused.status, 403);
  EXPECT_EQ(refused.headers["x-frame-options"], "DENY");
  EXPECT_EQ(HttpGet(port_, "/no/such/file", {{"Host", host_}}).status, 404);
}

TEST_F(BridgeServerTest, StrangersAreRefusedAndRunNothing) {
  // Called first so that the launch token is already spent when a case below offers it in place of
  // the credential.
  const std::string& credential = Credential();
  // Script in a browser cannot add its own headers to a WebSocket, but it can list protocols, so
  // the credential travels as a second protocol name behind the plain one.
  const std::string offered = "pellory, pellory.session." + credential;
  // Holds the right credential. Browsers attach cookies on their own, even to requests started by
  // another page, so a cookie must not count as proof.
  const std::string cookie = "pellory_session_" + std::to_string(port_) + "=" + credential;
  const std::string bridge = "/bridge";
  struct Case {
    const char* name;
    std::string target;
    HeaderList headers;
    int status;
  };
  const Case cases[] = {
      {"no credential", bridge, {{"Host", host_}, {"Origin", origin_}}, 403},
      {"only the plain protocol",
       bridge,
       {{"Host", host_}, {"Origin", origin_}, {"Sec-WebSocket-Protocol", "pellory"}},
       403},
      {"wrong credential",
       bridge,
       {{"Host", host_},
        {"Origin", origin_},
        {"Sec-WebSocket-Protocol", "pellory, pellory.session." + Altered(credential)}},
       403},
      {"the spent launch token",
       bridge,
       {{"Host", host_},
        {"Origin", origin_},
        {"Sec-WebSocket-Protocol", "pellory, pellory.session." + token_}},
       403},
      {"credential in a cookie only",
       bridge,
       {{"Host", host_}, {"Origin", origin_}, {"Cookie", cookie}},
       403},
      {"credential in the address",
       bridge + "?session=" + credential,
       {{"Host", host_}, {"Origin", origin_}},
       403},
      {"foreign origin",
       bridge,
       {{"Host", host_},
        {"Origin", "http://attacker.example"},
        {"Sec-WebSocket-Protocol", offered}},
       403},
      {"no origin", bridge, {{"Host", host_}, {"Sec-WebSocket-Protocol", offered}}, 403},
      {"rebound host name",
       bridge,
       {{"Host", "attacker.example:" + std::to_string(port_)},
        {"Origin", origin_},
        {"Sec-WebSocket-Protocol", offered}},
       403},
      {"two hosts",
       bridge,
       {{"Host", host_}, {"Host", host_}, {"Origin", origin_}, {"Sec-WebSocket-Protocol", offered}},
       400},
      {"two origins",
       bridge,
       {{"Host", host_},
        {"Origin", origin_},
        {"Origin", origin_},
        {"Sec-WebSocket-Protocol", offered}},
       400},
      {"two hosts, the first one right",
       bridge,
       {{"Host", host_},
        {"Host", "attacker.example"},
        {"Origin", origin_},
        {"Sec-WebSocket-Protocol", offered}},
       400},
  };
  for (const auto& c : cases) {
    // With the upgrade headers in place each request is a complete WebSocket handshake, so a
    // refusal cannot be put down to a malformed upgrade.
    auto reply = HttpSend(port_, "GET", c.target, Plus(kUpgrade, c.headers));
    EXPECT_EQ(reply.status, c.status) << c.name;
  }
  // Pages as well: two Host or Origin headers are a bad request.
  EXPECT_EQ(HttpSend(port_, "GET", "/", {{"Host", host_}, {"Host", host_}}).status, 400);
  EXPECT_EQ(HttpSend(port_, "GET", "/", {{"Host", host_}, {"Origin", origin_}, {"Origin", origin_}})
                .status,
            400);
  EXPECT_EQ(HttpSend(port_, "PUT", "/", {{"Host", host_}, {"Origin", origin_}}).status, 403);
  // Read before the accepted page calls Touch. That call then returns 1, which shows that the
  // counter works and that it was the first to get through.
  EXPECT_EQ(service_.touched.load(), 0);

  // The page's own upgrade works, and the answer names only the plain protocol.
  auto accepted = HttpSend(
      port_, "GET", "/bridge",
      Plus(kUpgrade, {{"Host", host_}, {"Origin", origin_}, {"Sec-WebSocket-Protocol", offered}}));
  EXPECT_EQ(accepted.status, 101);
  auto page = Page();
  ASSERT_TRUE(page);
  // The handshake answer names a single protocol. Choosing the plain one keeps the credential from
  // being echoed back.
  EXPECT_EQ(page->accepted_protocol(), "pellory");
  EXPECT_EQ(page->Call(Qualified("Touch"), Json::array())["value"], 1);
}

TEST_F(BridgeServerTest, CallsResultsErrorsAndCancellationOverTheSocket) {
  auto page = Page();
  ASSERT_TRUE(page);
  EXPECT_EQ(page->Call(Qualified("Add"), {20, 22}, "a")["value"], 42);
  Json failed = page->Call(Qualified("Fail"), {"nope"}, "b");
  // Compares the whole error object, so an additional field would fail as well as a wrong text.
  EXPECT_EQ(failed["error"], Json({{"kind", "RuntimeError"}, {"message", "nope"}}));

  // Text that cannot be parsed has no id, so the answer is taken with Receive as the next message
  // instead of being looked up by id.
  page->SendText("this is not json");
  auto refused = page->Receive();
  ASSERT_TRUE(refused);
  EXPECT_EQ((*refused)["error"]["kind"], "TypeError");

  auto started = std::chrono::steady_clock::now();
  page->Send({{"type", "call"},
              {"id", "slow"},
              {"method", Fnv1a32(Qualified("Sleep"))},
              {"args", {60000}}});
  // Sent on the same socket after the call, with the same id to tie the two together. Sleep would
  // run for 60000 ms; the cancel has to end it with false well inside the 5 seconds allowed below.
  page->Send({{"type", "cancel"}, {"id", "slow"}});
  EXPECT_EQ(page->ResultFor("slow")["value"], false);
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
}

TEST_F(BridgeServerTest, LargeAndBinaryArgumentsCrossByteForByte) {
  auto page = Page();
  ASSERT_TRUE(page);
  // 64 << 20 is 67108864 bytes in one message. Length answers with a number, so just the way in
  // has to carry the size.
  std::string big(64 << 20, 'x');
  EXPECT_EQ(page->Call(Qualified("Length"), {big}, "big")["value"], big.size());

  std::string bytes;
  // Every byte value from 0 to 255 once, including NUL and bytes that are not valid UTF-8 in this
  // order. JSON text has to be UTF-8, so an equal echo shows that raw bytes are encoded and
  // decoded alike in both directions.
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
    // The calls above have already taken their own answers, so the next message on each socket has
    // to be the event.
    auto event = page->Receive();
    ASSERT_TRUE(event);
    EXPECT_EQ(
        *event,
        Json({{"type", "event"}, {"name", "export-progress"}, {"data", {{"status", "starting"}}}}));
  }
}

// The real process: prints its address on a line of its own, serves it, sends the clock event.
TEST(BrowserModeProcess, PrintsUrlServesAndTicks) {
  // Declared before the backend, so the folder is removed only after the process object that uses
  // it is gone.
  testing::TempDir data;
  auto backend = testing::BackendProcess::Start(PELLORY_TEST_HOST_BIN, data.path().string());
  ASSERT_TRUE(backend.ok()) << backend.error().message;
  unsigned short port = (*backend)->port();
  // This is the session credential, the same kind of value the fixture gets from Credential(). The
  // one printed in the address is launch_token().
  const std::string& token = (*backend)->token();
  // Start traded the printed token; the address cannot be traded a second time.
  EXPECT_EQ(OpenSession(port, (*backend)->launch_token()).error().message, "HTTP 403");
  EXPECT_EQ(HttpGet(port, "/", PageHeaders(port, token)).status, 200);
  auto page = BridgeClient::Connect(port, PageHeaders(port, token));
  ASSERT_TRUE(page.ok());
  EXPECT_EQ(
      (*page)->Call(QualifiedMethodName("UpdateService", "GetAppVersion"), Json::array())["value"],
      "3.4.0");
  Json event = Json::object();
  // Other messages may come before the clock event, so up to five are read. The default in value()
  // covers messages that have no name.
  for (int i = 0; i < 5 && event.value("name", "") != "time"; ++i)
    event = (*page)->Receive().value_or(Json());
  ASSERT_EQ(event.value("name", ""), "time");
  EXPECT_TRUE(std::regex_match(
      event["data"].get<std::string>(),
      std::regex(R"([A-Z][a-z]{2}, \d\d [A-Z][a-z]{2} \d{4} \d\d:\d\d:\d\d \S+)")));
  EXPECT_TRUE(std::filesystem::is_directory(data.path()));

  // Stop returns a wait status and not an exit code. WIFEXITED has to hold before WEXITSTATUS
  // means anything, which tells a clean exit with 0 from a death by signal.
  int status = (*backend)->Stop();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

// The next message that is not an event (the clock ticks every second).
std::optional<Json> NextReply(BridgeClient& page) {
  // Has no limit of its own: it ends at the first message that is not an event, or when Receive
  // has nothing to give, which the caller sees as an empty optional.
  for (;;) {
    auto message = page.Receive();
    if (!message || (*message)["type"] != "event") return message;
  }
}

// Every malformed message gets its answer and the process goes on serving.
TEST(BrowserModeProcess, MalformedMessagesAreAnsweredAndTheProcessGoesOn) {
  testing::TempDir data;
  auto backend = testing::BackendProcess::Start(PELLORY_TEST_HOST_BIN, data.path().string());
  ASSERT_TRUE(backend.ok()) << backend.error().message;
  unsigned short port = (*backend)->port();
  auto connected = BridgeClient::Connect(port, PageHeaders(port, (*backend)->token()));
  ASSERT_TRUE(connected.ok()) << connected.error().message;
  // The first star opens the result and the second the pointer inside it. The reference is valid
  // as long as connected is.
  BridgeClient& page = **connected;

  // Methods are called by number, so the hash of the name is turned into decimal text that can be
  // spliced into the raw messages.
  const std::string echo = std::to_string(Fnv1a32(Qualified("Echo")));
  // TypeError stands for a message turned down before its method does any work, RuntimeError below
  // for a failure the method reports. For the same method, "red" as a colour is the first kind,
  // and 300, a number out of range, is the second. The id is null where the message has none that
  // is a non-empty text.
  auto refused = [](Json id, const std::string& why) {
    return Json{
        {"type", "result"}, {"id", id}, {"error", {{"kind", "TypeError"}, {"message", why}}}};
  };
  // Doubled braces are literal ones in a format string, and args goes in unquoted, so it may be
  // any JSON: h3 becomes {"type":"call","id":"h3","method":N,"args":[1,2,3]}, with N the hash of
  // the name.
  auto host_call = [](const char* id, const char* method, const char* args) {
    return fmt::format(R"({{"type":"call","id":"{}","method":{},"args":{}}})", id,
                       Fnv1a32(QualifiedMethodName("HostService", method)), args);
  };
  auto host_failed = [](const char* id, const std::string& why) {
    return Json{
        {"type", "result"}, {"id", id}, {"error", {{"kind", "RuntimeError"}, {"message", why}}}};
  };
  // All cases share one connection, so each answer also has to leave it usable for the next. The
  // method numbers probe conversion: 4294967296 is one more than 32 bits can hold and must not
  // wrap to 0, and 1.5 must not be cut to 1.
  const std::pair<std::string, Json> cases[] = {
      {R"({"type":1})", refused(nullptr, "message type must be a text")},
      {R"({"type":["call"]})", refused(nullptr, "message type must be a text")},
      {R"({"type":null,"id":"t"})", refused("t", "message type must be a text")},
      {R"({})", refused(nullptr, "message type must be a text")},
      {R"({"type":"nope","id":"n"})", refused("n", "unknown message type: nope")},
      {R"([1,2])", refused(nullptr, "message is not an object")},
      {R"("call")", refused(nullptr, "message is not an object")},
      {R"(null)", refused(nullptr, "message is not an object")},
      {R"({"type":"call","id":7,"method":)" + echo + R"(,"args":["x"]})",
       refused(nullptr, "missing argument 'call-id'")},
      {R"({"type":"call","id":"","method":)" + echo + R"(,"args":["x"]})",
       refused(nullptr, "missing argument 'call-id'")},
      {R"({"type":"call","id":"a","method":)" + echo + R"(,"args":{"0":"x"}})",
       refused("a", "call arguments must be a list")},
      {R"({"type":"call","id":"b","method":)" + echo + R"(,"args":"x"})",
       refused("b", "call arguments must be a list")},
      {R"({"type":"call","id":"c","method":"Echo","args":[]})",
       refused("c", R"(unknown bound method id "Echo")")},
      {R"({"type":"call","id":"d","method":-1,"args":[]})",
       refused("d", "unknown bound method id -1")},
      {R"({"type":"call","id":"e","method":1.5,"args":[]})",
       refused("e", "unknown bound method id 1.5")},
      {R"({"type":"call","id":"f","method":4294967296,"args":[]})",
       refused("f", "unknown bound method id 4294967296")},
      {R"({"type":"call","id":"g","args":[]})", refused("g", "unknown bound method id (none)")},
      {R"({"type":"cancel","id":{}})", refused(nullptr, "missing argument 'call-id'")},
      {R"({"type":"host","id":"h","op":"env.info","args":[]})",
       refused("h", "unknown message type: host")},
      {host_call("h1", "EnvInfo", "{}"), refused("h1", "call arguments must be a list")},
      {host_call("h2", "WindowSetBackgroundColour", R"(["red",0,0,255])"),
       refused("h2", "could not parse argument #0: type must be number, but is string")},
      {host_call("h3", "WindowSetBackgroundColour", "[1,2,3]"),
       refused("h3", QualifiedMethodName("HostService", "WindowSetBackgroundColour") +
                         " expects 4 arguments, got 3")},
      {host_call("h4", "WindowSetBackgroundColour", "[0,0,300,255]"),
       host_failed("h4", "window.setBackgroundColour expects numbers from 0 to 255")},
      {host_call("h5", "DialogOpenFile", R"([{"title":5}])"),
       refused("h5", "could not parse argument #0: title must be a text")},
      {host_call("h6", "DialogSaveFile", R"([{"filters":[1]}])"),
       refused("h6", "could not parse argument #0: each filter must be an object")},
      {host_call("h7", "DialogSaveFile", R"([{"filters":[{"patterns":"*.sql"}]}])"),
       refused("h7", "could not parse argument #0: patterns must be a list")},
      {host_call("h8", "DialogOpenFile", "[[]]"),
       refused("h8", "could not parse argument #0: the options must be an object")},
      {host_call("h9", "BrowserOpen", "[42]"),
       refused("h9", "could not parse argument #0: type must be string, but is number")},
      {host_call("h10", "ClipboardWrite", "[]"),
       refused("h10", QualifiedMethodName("HostService", "ClipboardWrite") +
                          " expects 1 arguments, got 0")},
      {host_call("h11", "DialogOpenFile", "[null]"),
       host_failed("h11", "dialog.openFile is not available in browser mode")},
      {host_call("h12", "BrowserOpen", R"(["file:///etc/passwd"])"),
       host_failed("h12", "only http and https addresses can be opened")},
      {host_call("h13", "WindowIsMaximised", "[]"),
       Json{{"type", "result"}, {"id", "h13"}, {"value", false}}},
  };
  for (const auto& [text, expected] : cases) {
    // Sent as raw text, because many of these messages could not be built through Call, which
    // fills in a proper type, id and argument list.
    page.SendText(text);
    auto reply = NextReply(page);
    ASSERT_TRUE(reply) << "no answer to " << text;
    EXPECT_EQ(*reply, expected) << text;
  }
  // Kept out of the table because the rest of the error text comes from the parser; just its
  // beginning is fixed.
  page.SendText("{\"type\":");
  auto broken = NextReply(page);
  ASSERT_TRUE(broken);
  EXPECT_EQ((*broken)["id"], nullptr);
  EXPECT_TRUE((*broken)["error"]["message"].get<std::string>().starts_with("invalid message: "));

  // Signal 0 is not delivered; kill then reports only whether the pid exists. The call after it
  // shows that the same connection still works.
  EXPECT_EQ(kill((*backend)->pid(), 0), 0) << "the backend ended";
  EXPECT_EQ(page.Call(Qualified("Add"), {20, 22}, "after")["value"], 42);
  int status = (*backend)->Stop();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

// CPU seconds the process has used so far.
double CpuSeconds(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  // The second field is the program name in parentheses and may itself contain spaces or a
  // parenthesis, so splitting starts after the last ')'. Adding 2 skips it and the space, which
  // makes field 3 the first one read.
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::string field;
  double ticks = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14 || i == 15) ticks += std::stod(field);  // utime, stime
  }
  // The kernel counts in clock ticks: at 100 ticks a second, 25 user and 5 system ticks make 0.3
  // seconds.
  return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// How many descriptor numbers below `limit` the process has not used yet.
std::size_t FreeDescriptorsBelow(pid_t pid, std::size_t limit) {
  // Each entry in the fd folder is named after an open descriptor. Numbers at or above the limit
  // are left out, since lowering a limit does not close them. With 0 to 59 open and a limit of 64,
  // 4 are free.
  std::size_t used = 0;
  for (const auto& entry :
       std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd")) {
    if (std::stoul(entry.path().filename().string()) < limit) ++used;
  }
  return limit - used;
}

// With every descriptor in use the server cannot accept; it waits instead of spinning, and
// serves again once connections close.
TEST(BrowserModeProcess, OutOfDescriptorsTheServerWaitsAndRecovers) {
  testing::TempDir data;
  auto backend = testing::BackendProcess::Start(PELLORY_TEST_HOST_BIN, data.path().string());
  ASSERT_TRUE(backend.ok()) << backend.error().message;
  pid_t pid = (*backend)->pid();
  unsigned short port = (*backend)->port();
  const std::map<std::string, std::string> host = {{"Host", "127.0.0.1:" + std::to_string(port)}};
  // Shows that the server answers under its normal limit, so what follows can be put down to the
  // lowered one.
  ASSERT_EQ(HttpGet(port, "/", host).status, 200);

  // Room for a few connections only.
  rlimit old{};
  // prlimit works on another running process, so the server need not be restarted. A null new
  // limit only reads the current one.
  ASSERT_EQ(prlimit(pid, RLIMIT_NOFILE, nullptr, &old), 0);
  // Copying keeps the hard limit as it was. An unprivileged process may raise its soft limit up to
  // the hard one again, but could not undo a lowered hard limit.
  rlimit tight = old;
  // The loop below lowers this until at most 4 numbers are free: with 0 to 19 open, it stops at
  // 24.
  tight.rlim_cur = 64;
  while (FreeDescriptorsBelow(pid, tight.rlim_cur) > 4) --tight.rlim_cur;
  ASSERT_EQ(prlimit(pid, RLIMIT_NOFILE, &tight, nullptr), 0);

  // Declared before the sockets, which must be destroyed before the io_context they belong to.
  boost::asio::io_context io;
  std::vector<boost::asio::ip::tcp::socket> idle;
  // Far more clients than free descriptors. The kernel completes a connection while it waits in
  // the listen queue, so connect succeeds even for those the server cannot accept yet.
  for (int i = 0; i < 24; ++i) {
    idle.emplace_back(io).connect({boost::asio::ip::make_address_v4("127.0.0.1"), port});
  }
  // Wait until the server has taken what it can: every descriptor below the limit is in use.
  for (int i = 0; i < 500 && FreeDescriptorsBelow(pid, tight.rlim_cur) > 0; ++i) {
    // At most 500 waits of 10 ms, so 5 seconds in all.
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // If a descriptor were still free, the CPU time below would be that of a server that can accept
  // as usual.
  ASSERT_EQ(FreeDescriptorsBelow(pid, tight.rlim_cur), 0u);
  // Only the growth over the next second counts, since the total includes start-up. A spinning
  // thread would add about 1 second.
  double before = CpuSeconds(pid);
  std::this_thread::sleep_for(std::chrono::seconds(1));
  // A loop that retried at once would burn a core all along; waiting between tries costs little.
  EXPECT_LT(CpuSeconds(pid) - before, 0.3);

  // Closes all 24 connections. The request after the limit is restored has to come through the
  // same accept loop, so it shows that the loop outlived the shortage.
  idle.clear();
  ASSERT_EQ(prlimit(pid, RLIMIT_NOFILE, &old, nullptr), 0);
  EXPECT_EQ(HttpGet(port, "/", host).status, 200);
  int status = (*backend)->Stop();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

}  // namespace
}  // namespace pellory
