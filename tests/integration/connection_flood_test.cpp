// Local programs that open connections to the loopback server and send nothing cannot starve the
// app of descriptors: such connections are capped and get a few seconds for their request, and
// the bridge, the file calls and the database go on answering.
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>

#include <chrono>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include "backend_process.h"
#include "bridge/method_table.h"
#include "bridge_client.h"
#include "server_env.h"
#include "temp_dir.h"

namespace pellory {
namespace {

using testing::BridgeClient;
using testing::Env;
using testing::PageHeaders;
using tcp = boost::asio::ip::tcp;

template <typename Condition>
bool WaitFor(Condition condition) {
  for (int i = 0; i < 1500; ++i) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

// How many of `sockets` the other side has closed.
std::size_t ClosedByServer(std::vector<tcp::socket>& sockets) {
  std::size_t closed = 0;
  for (auto& socket : sockets) {
    char byte = 0;
    if (::recv(socket.native_handle(), &byte, 1, MSG_PEEK | MSG_DONTWAIT) == 0) ++closed;
  }
  return closed;
}

std::string Qualified(const char* service, const char* method) {
  return QualifiedMethodName(service, method);
}

TEST(ConnectionFlood, HalfOpenConnectionsDoNotStarveTheApp) {
  testing::TempDir data;
  const std::string note = data.Write("note.txt", "still readable");
  auto backend = testing::BackendProcess::Start(PELLORY_TEST_HOST_BIN, data.path().string());
  ASSERT_TRUE(backend.ok()) << backend.error().message;
  const pid_t pid = (*backend)->pid();
  const unsigned short port = (*backend)->port();
  auto connected = BridgeClient::Connect(port, PageHeaders(port, (*backend)->token()));
  ASSERT_TRUE(connected.ok()) << connected.error().message;
  BridgeClient& page = **connected;

  // At start the soft descriptor limit was raised to the hard one.
  rlimit started{};
  ASSERT_EQ(prlimit(pid, RLIMIT_NOFILE, nullptr, &started), 0);
  EXPECT_EQ(started.rlim_cur, started.rlim_max);
  // From here on the usual budget of a desktop session, which the flood below would exceed.
  const rlimit usual{256, 256};
  ASSERT_EQ(prlimit(pid, RLIMIT_NOFILE, &usual, nullptr), 0);

  Json config = {{"id", "flood"},
                 {"name", "flood"},
                 {"host", Env("PELLORY_TEST_MYSQL_HOST")},
                 {"port", Env("PELLORY_TEST_MYSQL_PORT")},
                 {"user", Env("PELLORY_TEST_MYSQL_USER")},
                 {"password", Env("PELLORY_TEST_MYSQL_PASSWORD")},
                 {"dbname", Env("PELLORY_TEST_MYSQL_DATABASE")},
                 {"useSsh", false},
                 {"sshHost", ""},
                 {"sshPort", ""},
                 {"sshUser", ""},
                 {"sshKeyPath", ""},
                 {"sshPassword", ""}};

  boost::asio::io_context io;
  std::vector<tcp::socket> flood;
  constexpr std::size_t kFlood = 1000;
  for (std::size_t i = 0; i < kFlood; ++i) {
    flood.emplace_back(io).connect({boost::asio::ip::make_address_v4("127.0.0.1"), port});
  }
  // Beyond the few that may wait for their request, every one is closed at once.
  ASSERT_TRUE(WaitFor([&] { return ClosedByServer(flood) >= kFlood - 64; }))
      << ClosedByServer(flood) << " closed";

  Json env = page.Call(Qualified("HostService", "EnvInfo"), Json::array(), "env");
  EXPECT_EQ(env["value"]["mode"], "browser") << env.dump();
  Json read = page.Call(Qualified("DBService", "ReadFile"), {note}, "read");
  EXPECT_EQ(read["value"], "still readable") << read.dump();
  Json opened = page.Call(Qualified("DBService", "Connect"), Json::array({config}), "connect");
  EXPECT_FALSE(opened.contains("error")) << opened.dump();
  Json query = page.Call(Qualified("DBService", "ExecuteQuery"), {"flood", "SELECT 40 + 2"}, "q");
  EXPECT_EQ(query["value"]["error"], "") << query.dump();
  EXPECT_EQ(query["value"]["rows"].dump().find("42") != std::string::npos, true) << query.dump();

  // Those that were let in are closed too once their time for a request is over.
  EXPECT_TRUE(WaitFor([&] { return ClosedByServer(flood) == kFlood; }))
      << ClosedByServer(flood) << " closed";
  flood.clear();
  const std::map<std::string, std::string> host = {{"Host", "127.0.0.1:" + std::to_string(port)}};
  EXPECT_EQ(testing::HttpGet(port, "/", host).status, 200);
  int status = (*backend)->Stop();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

}  // namespace
}  // namespace pellory
