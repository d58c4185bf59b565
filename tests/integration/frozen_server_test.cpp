// Stopping a statement on a server that does not answer must not hold up the page's other calls
// or its events: the kill is sent from elsewhere.
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "backend_process.h"
#include "bridge/method_table.h"
#include "bridge_client.h"
#include "private_mariadb.h"
#include "temp_dir.h"

namespace pellory {
namespace {

using testing::BridgeClient;
using testing::PageHeaders;

// Connections into 127.0.0.1:port whose latest request the server has not read yet: with the
// server frozen, a request sent after the freeze stays there while its sender still waits.
int UnreadRequestsAt(unsigned port) {
  std::ifstream table("/proc/net/tcp");
  std::string line;
  std::getline(table, line);  // header
  const std::string server_port = fmt::format(":{:04X}", port);
  int count = 0;
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string slot, local, remote, state, queues;
    fields >> slot >> local >> remote >> state >> queues;
    const std::string unread = queues.substr(queues.find(':') + 1);
    if (local.ends_with(server_port) && state == "01" && std::stoul(unread, nullptr, 16) > 0) {
      ++count;
    }
  }
  return count;
}

Json ConnectionConfig(const testing::PrivateMariadb& server) {
  return Json{{"id", "frozen"},
              {"name", "frozen"},
              {"host", "127.0.0.1"},
              {"port", std::to_string(server.port())},
              {"user", testing::PrivateMariadb::kUser},
              {"password", testing::PrivateMariadb::kPassword},
              {"dbname", "mysql"},
              {"useSsh", false},
              {"sshHost", ""},
              {"sshPort", ""},
              {"sshUser", ""},
              {"sshKeyPath", ""},
              {"sshPassword", ""}};
}

template <typename Condition>
bool WaitFor(Condition condition) {
  for (int i = 0; i < 1000; ++i) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

Json Call(const char* service, const char* method, Json args) {
  return Json{{"type", "call"},
              {"method", Fnv1a32(QualifiedMethodName(service, method))},
              {"args", std::move(args)}};
}

TEST(FrozenServer, StopReturnsAtOnceAndTheRestOfThePageGoesOn) {
  testing::PrivateMariadb server;
  ASSERT_TRUE(server.ok());
  testing::TempDir data;
  auto backend = testing::BackendProcess::Start(PELLORY_TEST_HOST_BIN, data.path().string());
  ASSERT_TRUE(backend.ok()) << backend.error().message;
  unsigned short port = (*backend)->port();
  auto connected = BridgeClient::Connect(port, PageHeaders(port, (*backend)->token()));
  ASSERT_TRUE(connected.ok()) << connected.error().message;
  BridgeClient& page = **connected;
  // However the test ends, the server thaws before the page closes (a close waits for an answer).
  struct ThawAtEnd {
    const testing::PrivateMariadb& server;
    ~ThawAtEnd() { server.Thaw(); }
  } thaw_at_end{server};

  Json opened = page.Call(QualifiedMethodName("DBService", "Connect"),
                          Json::array({ConnectionConfig(server)}), "connect");
  ASSERT_FALSE(opened.contains("error")) << opened.dump();
  Json slow = Call("DBService", "ExecuteQuery", {"frozen", "SELECT SLEEP(60)"});
  slow["id"] = "slow";
  page.Send(slow);
  int probe = 0;
  ASSERT_TRUE(WaitFor([&] {
    Json seen = page.Call(QualifiedMethodName("DBService", "ExecuteQuery"),
                          {"frozen",
                           "SELECT COUNT(*) FROM information_schema.PROCESSLIST "
                           "WHERE INFO = 'SELECT SLEEP(60)'"},
                          fmt::format("probe{}", ++probe));
    return seen["value"]["rows"] == Json::array({Json::array({"1"})}) ||
           seen["value"]["rows"] == Json::array({Json::array({1})});
  })) << "the statement never started";

  server.Freeze();
  ASSERT_EQ(UnreadRequestsAt(server.port()), 0);
  page.Send({{"type", "cancel"}, {"id", "slow"}});
  // The kill is sent and waits for an answer that will not come while the server is frozen.
  ASSERT_TRUE(WaitFor([&] { return UnreadRequestsAt(server.port()) > 0; }));

  Json env = Call("HostService", "EnvInfo", Json::array());
  env["id"] = "env";
  page.Send(env);
  bool env_answered = false;
  bool ticked = false;
  // The stopped call itself may end meanwhile: its socket is cut when the kill goes unanswered.
  Json stopped;
  while (!(env_answered && ticked)) {
    auto message = page.Receive();
    ASSERT_TRUE(message) << "the page heard nothing while the kill waited";
    if ((*message)["type"] == "event" && (*message)["name"] == "time") ticked = true;
    if ((*message)["id"] == "slow") stopped = *message;
    if ((*message)["id"] == "env") {
      EXPECT_EQ((*message)["value"]["mode"], "browser") << message->dump();
      env_answered = true;
    }
  }
  // Both arrived while the kill still waited on the frozen server.
  EXPECT_GT(UnreadRequestsAt(server.port()), 0);

  server.Thaw();
  if (stopped.is_null()) stopped = page.ResultFor("slow", std::chrono::seconds(60));
  EXPECT_EQ(stopped["id"], "slow");
  int status = (*backend)->Stop();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

}  // namespace
}  // namespace pellory
