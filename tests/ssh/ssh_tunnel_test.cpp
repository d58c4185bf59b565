// The tunnel end to end: MySQL logins through the private socket and the sshd, and cleanup.
#include <gtest/gtest.h>
#include <mariadb/mysql.h>
#include <sys/stat.h>
#include <unistd.h>
#include <chrono>
#include <csignal>

#include <filesystem>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "ssh/ssh_tunnel.h"
#include "ssh_test_env.h"

namespace pellory::testing {
namespace {

// Also frees the handle that mysql_init allocated. unique_ptr skips the call when it holds null.
struct MysqlCloser {
  void operator()(MYSQL* mysql) const { mysql_close(mysql); }
};
using MysqlPtr = std::unique_ptr<MYSQL, MysqlCloser>;
// Rows and their values point into the result, so they must be copied out before this runs.
struct ResultFree {
  void operator()(MYSQL_RES* result) const { mysql_free_result(result); }
};
using ResultPtr = std::unique_ptr<MYSQL_RES, ResultFree>;

class SshTunnelTest : public SshServerTest {
 protected:
  // Gives null after recording the failure, so each test has to assert the pointer before using
  // it.
  std::unique_ptr<SshTunnel> OpenTunnel() {
    auto tunnel = SshTunnel::Open(Endpoint(servers_.key_ed25519, ""), servers_.mysql_host,
                                  std::stoi(servers_.mysql_port));
    EXPECT_TRUE(tunnel.ok()) << (tunnel.ok() ? "" : tunnel.error().message);
    return tunnel.ok() ? std::move(tunnel).value() : nullptr;
  }

  // Logs in through the tunnel's socket and gives null, with a failure recorded, when that does
  // not work. The options must be set before mysql_real_connect, which is when they take effect.
  MysqlPtr ConnectMysql(const SshTunnel& tunnel) {
    MysqlPtr mysql(mysql_init(nullptr));
    // Forces the Unix socket, so a login cannot succeed over TCP and bypass the tunnel.
    unsigned int protocol = MYSQL_PROTOCOL_SOCKET;
    unsigned int timeout = 20;  // a stuck relay fails the test instead of hanging it
    mysql_optionsv(mysql.get(), MYSQL_OPT_PROTOCOL, &protocol);
    mysql_optionsv(mysql.get(), MYSQL_OPT_READ_TIMEOUT, &timeout);
    mysql_optionsv(mysql.get(), MYSQL_OPT_WRITE_TIMEOUT, &timeout);
    mysql_optionsv(mysql.get(), MYSQL_OPT_CONNECT_TIMEOUT, &timeout);
    // Owns the characters that c_str() hands to the connect call below.
    const std::string socket = tunnel.socket_path();
    if (!mysql_real_connect(mysql.get(), "localhost", servers_.mysql_user.c_str(),
                            servers_.mysql_password.c_str(), servers_.mysql_database.c_str(), 0,
                            socket.c_str(), 0)) {
      // The error text belongs to the handle, so it is read before the return closes it.
      ADD_FAILURE() << "MySQL login through the tunnel failed: " << mysql_error(mysql.get());
      return nullptr;
    }
    return mysql;
  }
};

// Runs a one-row, one-column query; the value, or nullopt with a failure recorded.
std::optional<std::string> QueryValue(MYSQL* mysql, const std::string& sql) {
  if (mysql_real_query(mysql, sql.data(), sql.size()) != 0) {
    ADD_FAILURE() << mysql_error(mysql);
    return std::nullopt;
  }
  // Fetches the complete result at once, which leaves the connection free for the next query. It
  // gives null for a statement without a result set too, so only queries belong here.
  ResultPtr result(mysql_store_result(mysql));
  if (!result) {
    ADD_FAILURE() << mysql_error(mysql);
    return std::nullopt;
  }
  MYSQL_ROW row = mysql_fetch_row(result.get());
  // A null row means there was none; a null first column is an SQL NULL. The order matters, as the
  // column can be read only if the row exists.
  if (row == nullptr || row[0] == nullptr) {
    // Cut to 60 characters because the upload queries can run to millions.
    ADD_FAILURE() << "no value for " << sql.substr(0, 60);
    return std::nullopt;
  }
  // Uses the reported length, so a value with zero bytes inside is not cut short.
  return std::string(row[0], mysql_fetch_lengths(result.get())[0]);
}

// An endpoint with neither key nor password fails before any tunnel exists, and the client's
// message must come through unchanged.
TEST_F(SshTunnelTest, OpenFailsWithTheClientError) {
  auto tunnel = SshTunnel::Open(Endpoint("", ""), servers_.mysql_host, 3306);
  ASSERT_FALSE(tunnel.ok());
  EXPECT_EQ(tunnel.error().message, "no SSH authentication method provided");
}

TEST_F(SshTunnelTest, SocketLivesInAPrivateFolder) {
  auto tunnel = OpenTunnel();
  ASSERT_TRUE(tunnel);
  const std::filesystem::path socket = tunnel->socket_path();
  struct stat folder {};
  ASSERT_EQ(::stat(socket.parent_path().c_str(), &folder), 0);
  EXPECT_TRUE(S_ISDIR(folder.st_mode));
  // The mask drops the file type and keeps the permission bits with setuid, setgid and sticky:
  // 040700 becomes 0700. Only the owner may enter, which guards the socket whatever its own mode
  // is.
  EXPECT_EQ(folder.st_mode & 07777, 0700u);
  EXPECT_EQ(folder.st_uid, ::getuid());
  struct stat entry {};
  // lstat does not follow links, so a symlink to a socket would fail the next check.
  ASSERT_EQ(::lstat(socket.c_str(), &entry), 0);
  EXPECT_TRUE(S_ISSOCK(entry.st_mode));
  EXPECT_TRUE(tunnel->alive());
}

TEST_F(SshTunnelTest, TwoMysqlConnectionsRunAtOnce) {
  auto tunnel = OpenTunnel();
  ASSERT_TRUE(tunnel);
  MysqlPtr first = ConnectMysql(*tunnel);
  MysqlPtr second = ConnectMysql(*tunnel);
  ASSERT_TRUE(first && second);
  // The server numbers its connections, so different ids prove that two logins exist. Two failed
  // queries would compare equal and fail here as well.
  EXPECT_NE(QueryValue(first.get(), "SELECT CONNECTION_ID()"),
            QueryValue(second.get(), "SELECT CONNECTION_ID()"));

  // Sized up front so that each thread writes its own element and the vector never grows under
  // them.
  std::vector<std::optional<std::string>> answers(2);
  {
    // Each thread keeps to its own MYSQL handle, which two threads must not use at once. The 0.2
    // second sleeps make the queries overlap, and both threads are joined at the end of the block,
    // before the answers are read.
    std::jthread a(
        [&] { answers[0] = QueryValue(first.get(), "SELECT 1 FROM (SELECT SLEEP(0.2)) s"); });
    std::jthread b(
        [&] { answers[1] = QueryValue(second.get(), "SELECT 1 FROM (SELECT SLEEP(0.2)) s"); });
  }
  EXPECT_EQ(answers[0], "1");
  EXPECT_EQ(answers[1], "1");
}

TEST_F(SshTunnelTest, LargeValuesCrossBothWaysIntact) {
  auto tunnel = OpenTunnel();
  ASSERT_TRUE(tunnel);
  MysqlPtr mysql = ConnectMysql(*tunnel);
  ASSERT_TRUE(mysql);
  // Larger than one channel window, so flow control has to work in each direction.
  for (std::size_t size : {std::size_t{1}, std::size_t{70'000}, std::size_t{6'000'000}}) {
    SCOPED_TRACE(size);
    std::string upload(size, 'u');
    // The bulk travels in the query and only a short number returns, so this loads the upload
    // direction alone.
    EXPECT_EQ(QueryValue(mysql.get(), "SELECT LENGTH('" + upload + "')"), std::to_string(size));
    // The reverse: a short query with an answer of twice `size`, up to 12,000,000 bytes. REPEAT
    // gives NULL beyond the server's max_allowed_packet, so that limit has to be higher.
    auto download = QueryValue(mysql.get(), "SELECT REPEAT('dx', " + std::to_string(size) + ")");
    ASSERT_TRUE(download);
    std::string expected;
    for (std::size_t i = 0; i < size; ++i) expected += "dx";
    // Compared inside EXPECT_TRUE so that a mismatch does not print both strings. The alternating
    // letters also reveal a lost or repeated byte in the middle.
    EXPECT_TRUE(*download == expected) << "download of " << 2 * size << " bytes differs";
  }
}

TEST_F(SshTunnelTest, DestroyingRemovesSocketAndEndsTheSshSession) {
  auto tunnel = OpenTunnel();
  ASSERT_TRUE(tunnel);
  // Taken now because the tunnel is gone by the time the path is checked.
  const std::filesystem::path socket = tunnel->socket_path();
  MysqlPtr mysql = ConnectMysql(*tunnel);
  ASSERT_TRUE(mysql);
  EXPECT_EQ(QueryValue(mysql.get(), "SELECT 1"), "1");
  // Collected while the session is up; afterwards there would be nothing to find. An empty list
  // would make the later wait pass without proving anything.
  const auto sshd = SshdProcessesServingUs(std::stoi(servers_.ssh_port));
  ASSERT_FALSE(sshd.empty()) << "the sshd processes of this session were not found";

  // Destroyed on purpose while a MySQL connection is still open through it.
  tunnel.reset();

  EXPECT_FALSE(std::filesystem::exists(socket));
  EXPECT_FALSE(std::filesystem::exists(socket.parent_path()));
  EXPECT_TRUE(WaitUntilGone(sshd)) << "sshd still serves the closed session";
  // The open MySQL connection lost its channel: it fails rather than hangs.
  const std::string sql = "SELECT 1";
  EXPECT_NE(mysql_real_query(mysql.get(), sql.data(), sql.size()), 0);
}

TEST_F(SshTunnelTest, DroppedSessionIsReportedAndRefusesNewConnections) {
  auto tunnel = OpenTunnel();
  ASSERT_TRUE(tunnel);
  MysqlPtr mysql = ConnectMysql(*tunnel);
  ASSERT_TRUE(mysql);
  const auto sshd = SshdProcessesServingUs(std::stoi(servers_.ssh_port));
  ASSERT_FALSE(sshd.empty()) << "the sshd processes of this session were not found";
  // Shows that the later change to false comes from the kill and was not there from the start.
  ASSERT_TRUE(tunnel->alive());

  // Only the processes serving this test's own connection.
  for (pid_t pid : sshd) ::kill(pid, SIGKILL);
  ASSERT_TRUE(WaitUntilGone(sshd));
  // The tunnel learns of the loss on its own time, so alive() is polled for up to 15 seconds
  // rather than checked once.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  while (tunnel->alive() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_FALSE(tunnel->alive());

  // The tunnel object still exists, so its path can be asked for, but a login through it has to
  // fail. The handle stays owned here either way, as mysql_real_connect does not free it on
  // failure.
  MysqlPtr refused(mysql_init(nullptr));
  unsigned int timeout = 20;
  mysql_optionsv(refused.get(), MYSQL_OPT_READ_TIMEOUT, &timeout);
  const std::string socket = tunnel->socket_path();
  EXPECT_EQ(mysql_real_connect(refused.get(), "localhost", servers_.mysql_user.c_str(),
                               servers_.mysql_password.c_str(), nullptr, 0, socket.c_str(), 0),
            nullptr);
}

}  // namespace
}  // namespace pellory::testing
