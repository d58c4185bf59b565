// DBService sessions routed through the real sshd: logins, refusals and tunnel cleanup.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

#include "db_test_env.h"
#include "service/db/db_service.h"
#include "ssh_test_env.h"

namespace pellory::testing {
namespace {

// Drives DBService through an SSH tunnel to a running sshd and judges the outcome from both ends:
// the status and rows the service returns, and the set of sshd processes that serve this process.
// SshConfig turns the test environment into a connection description, which the tests vary by key
// path and password. The known_hosts path travels through a process-wide environment variable, so
// a test that changes it affects later connections until SetUp sets it again. The tunnel tests
// take OurSshd before and after a step to tell whether it opened, kept or closed a connection.
class DBServiceSsh : public ::testing::Test {
 protected:
  void SetUp() override {
    known_hosts_ = Env("PELLORY_TEST_SSH_KNOWN_HOSTS");
    key_ed25519_ = Env("PELLORY_TEST_SSH_KEY_ED25519");
    key_rsa_pem_ = Env("PELLORY_TEST_SSH_KEY_RSA_PEM");
    key_encrypted_ = Env("PELLORY_TEST_SSH_KEY_ENCRYPTED");
    ssh_password_ = Env("PELLORY_TEST_SSH_PASSWORD");
    ssh_port_ = Env("PELLORY_TEST_SSH_PORT");
    database_ = Env("PELLORY_TEST_MYSQL_DATABASE");
    // HasFailure also sees non-fatal failures recorded during the reads above. A fatal failure in
    // SetUp keeps the test body from running, so no test goes on with half a configuration.
    ASSERT_FALSE(HasFailure()) << "test servers are not available";
    ::setenv("PELLORY_SSH_KNOWN_HOSTS", known_hosts_.c_str(), 1);
  }

  // A session whose MySQL host and port are seen from the sshd's side.
  ConnectionConfig SshConfig(const std::string& id, std::string key_path, std::string password) {
    // The base config brings the session id and the database; only the SSH fields are added on
    // top, and the MySQL address stays as SessionConfig set it.
    ConnectionConfig c = SessionConfig(id, database_);
    c.useSsh = true;
    c.sshHost = Env("PELLORY_TEST_SSH_HOST");
    c.sshPort = ssh_port_;
    c.sshUser = Env("PELLORY_TEST_SSH_USER");
    // Either one may be empty: a password login passes no key path, a key login no password.
    c.sshKeyPath = std::move(key_path);
    c.sshPassword = std::move(password);
    return c;
  }

  // The port is kept as text because the config takes text. stoi throws when it is not a number,
  // which fails the test.
  std::set<pid_t> OurSshd() const { return SshdProcessesServingUs(std::stoi(ssh_port_)); }

  std::string known_hosts_, key_ed25519_, key_rsa_pem_, key_encrypted_, ssh_password_, ssh_port_,
      database_;
};

TEST_F(DBServiceSsh, ConnectWithEachAuthMethodRunsQueries) {
  struct Case {
    const char* what;
    std::string key;
    std::string password;
  } cases[] = {
      {"ed25519 key", key_ed25519_, ""},
      {"PEM RSA key", key_rsa_pem_, ""},
      {"password", "", ssh_password_},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.what);
    DBService service;
    // The id contains the spaces of the case name, as in "ssh_PEM RSA key", and has to be the same
    // in the query and in Disconnect.
    auto config = SshConfig(std::string("ssh_") + tc.what, tc.key, tc.password);
    Status connected = service.Connect(config);
    ASSERT_TRUE(connected.ok()) << connected.error().message;
    QueryResult r = service.ExecuteQuery(CallContext{}, config.id, "SELECT 1");
    EXPECT_EQ(r.error, "");
    // Fatal, because the next line indexes the first row. The error check before it is not fatal,
    // so its message is printed even when no row came back.
    ASSERT_EQ(r.rows.size(), 1u);
    EXPECT_EQ(r.rows[0][0], Json(1));
    service.Disconnect(config.id);
  }
}

TEST_F(DBServiceSsh, FetchAvailableDatabasesLeavesNoTunnelBehind) {
  DBService service;
  // An open session shows that the lookup sees this process's SSH connections.
  auto session = SshConfig("ssh_kept", key_ed25519_, "");
  Status connected = service.Connect(session);
  ASSERT_TRUE(connected.ok()) << connected.error().message;
  const auto before = OurSshd();
  // If the lookup found nothing at all, the later comparison of two empty sets would pass and
  // prove nothing.
  ASSERT_FALSE(before.empty()) << "the sshd processes of the open session were not found";

  // A separate id keeps the listing apart from "ssh_kept" and lets GetDatabases below ask whether
  // the listing left a session under its own name.
  auto names = service.FetchAvailableDatabases(SshConfig("ssh_listing", key_ed25519_, ""));
  ASSERT_TRUE(names.ok()) << names.error().message;
  EXPECT_NE(std::find(names->begin(), names->end(), database_), names->end());
  // Only the open session's connection remains; the listing's own one is closed.
  EXPECT_EQ(OurSshd(), before);
  EXPECT_EQ(service.GetDatabases("ssh_listing").error().message, "not connected");

  service.Disconnect(session.id);
}

TEST_F(DBServiceSsh, DisconnectClosesTheTunnel) {
  DBService service;
  auto config = SshConfig("ssh_closing", key_ed25519_, "");
  Status connected = service.Connect(config);
  ASSERT_TRUE(connected.ok()) << connected.error().message;
  // Noted before Disconnect, since the lookup can no longer name these processes once the
  // connection is closed.
  const auto sshd = OurSshd();
  ASSERT_FALSE(sshd.empty()) << "the sshd processes of this session were not found";

  service.Disconnect(config.id);

  EXPECT_TRUE(OurSshd().empty());
  EXPECT_TRUE(WaitUntilGone(sshd)) << "sshd still serves the closed session";
  EXPECT_EQ(service.ExecuteQuery(CallContext{}, config.id, "SELECT 1").error,
            "Not connected to any database");
}

TEST_F(DBServiceSsh, RefusedConnectionsReportWhy) {
  TempDir dir;
  // A key the server does not accept; with a password beside it, the key is still what is tried.
  const std::string stranger = WriteNewPrivateKey(dir, "stranger");
  // The server's own known_hosts line, filed under another host.
  std::ifstream real(known_hosts_);
  std::string line;
  // With an empty or unreadable file, line would stay empty, find would return npos and substr
  // would throw.
  ASSERT_TRUE(std::getline(real, line));
  const std::string other_host =
      dir.Write("known_hosts", "[127.0.0.1]:1" + line.substr(line.find(' ')) + "\n");

  struct Case {
    const char* what;
    std::string key;
    std::string password;
    std::string known_hosts;
    std::string want;  // substring of the error
  } cases[] = {
      {"wrong key beside the right password", stranger, ssh_password_, known_hosts_,
       "Access denied for 'publickey'"},
      {"passphrase-protected key", key_encrypted_, "", known_hosts_,
       "unable to parse private key: the key is protected by a passphrase"},
      {"host not in known_hosts", key_ed25519_, "", other_host,
       "host key verification failed: " + Env("PELLORY_TEST_SSH_HOST") + ":" + ssh_port_ +
           " is not listed in " + other_host},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.what);
    ::setenv("PELLORY_SSH_KNOWN_HOSTS", tc.known_hosts.c_str(), 1);
    // Created after the variable is set, so the case holds whether the path is read at
    // construction or at connect.
    DBService service;
    auto config = SshConfig("ssh_refused", tc.key, tc.password);
    Status refused = service.Connect(config);
    ASSERT_FALSE(refused.ok());
    EXPECT_NE(refused.error().message.find(tc.want), std::string::npos) << refused.error().message;
    // The listing gets the same config and has to fail with the same text, so a user reads one
    // reason whichever way the connection was tried.
    auto listing = service.FetchAvailableDatabases(config);
    ASSERT_FALSE(listing.ok());
    EXPECT_EQ(listing.error().message, refused.error().message);
    EXPECT_EQ(service.ExecuteQuery(CallContext{}, config.id, "SELECT 1").error,
              "Not connected to any database");
    // The service is still alive here, so an empty set means the failed calls closed their
    // connections themselves and did not leave that to the destructor.
    EXPECT_TRUE(OurSshd().empty()) << "a refused login left an SSH connection open";
  }
  ::setenv("PELLORY_SSH_KNOWN_HOSTS", known_hosts_.c_str(), 1);
}

TEST_F(DBServiceSsh, ConsoleSessionRunsThroughTheTunnelAndOutlivesAReconnect) {
  DBService service;
  ConnectionConfig config = SshConfig("ssh_console", key_ed25519_, "");
  ASSERT_TRUE(service.Connect(config).ok());
  auto run = [&](const std::string& sql) {
    return service.ExecuteConsoleQuery(CallContext{}, config.id, "c1", sql);
  };
  EXPECT_EQ(run("SET @through = 'tunnel'").error, "");
  // A reconnect with the same settings opens a new tunnel; the console keeps the one it uses.
  ASSERT_TRUE(service.Connect(config).ok());
  ConsoleResult carried = run("SELECT @through");
  ASSERT_EQ(carried.error, "");
  EXPECT_EQ(carried.notice, "");
  ASSERT_EQ(carried.results.size(), 1u);
  EXPECT_EQ(carried.results[0].rows[0][0], Json("tunnel"));
  service.Disconnect(config.id);
}

}  // namespace
}  // namespace pellory::testing
