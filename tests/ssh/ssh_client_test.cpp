// Logging in to the test sshd: the one authentication method, key-file errors, host keys.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <chrono>
#include <fstream>
#include <future>
#include <optional>
#include <sstream>

#include "ssh/ssh_client.h"
#include "ssh/ssh_handles.h"
#include "ssh_test_env.h"

namespace pellory::testing {
namespace {

// The two error fields give three outcomes: exact_error set means that very text, only error_part
// set means a failure containing it, and both empty means success.
struct AuthCase {
  std::string name;
  std::string key_path;
  std::string password;
  std::optional<std::string> exact_error;  // unset: success expected
  std::string error_part;                  // for library texts we only partly know
};

class SshClientTest : public SshServerTest {
 protected:
  // The host:port form used in error messages. Lines in known_hosts write it as [host]:port
  // instead, so the two are not interchangeable.
  std::string Label() const { return servers_.ssh_host + ":" + servers_.ssh_port; }
  // Reads the first three words of the known_hosts file and drops the host, so that a test can
  // list the real key under a label of its own. The file must therefore start with an entry, not a
  // comment.
  std::string ServerKeyEntry() const {
    std::ifstream in(servers_.known_hosts);
    std::string host, type, key;
    in >> host >> type >> key;
    return type + " " + key;
  }
};

// The key path, when given, is the only method tried. Several rows pass the right password next to
// an unusable key: falling back to it would log in and turn the expected error into a success.
TEST_F(SshClientTest, ExactlyOneAuthenticationMethod) {
  TempDir dir;
  // A well-formed key the server does not know, so it gets past parsing and is turned down at
  // login. The file in not_a_key already fails at parsing.
  const std::string stranger_key = WriteNewPrivateKey(dir, "stranger");
  const std::string not_a_key = dir.Write("not_a_key", "hello, this is no key\n");
  const std::string missing = (dir.path() / "missing").string();
  const std::string folder = dir.path().string();
  const std::string& password = servers_.ssh_password;
  const std::vector<AuthCase> cases = {
      {"ed25519 key", servers_.key_ed25519, "", std::nullopt, ""},
      {"OpenSSH RSA key", servers_.key_rsa, "", std::nullopt, ""},
      {"PEM RSA key", servers_.key_rsa_pem, "", std::nullopt, ""},
      {"password", "", password, std::nullopt, ""},
      {"key wins over a right password", stranger_key, password, std::nullopt, "Access denied"},
      {"wrong password", "", password + "x", std::nullopt, "Access denied"},
      {"passphrase is never the password", servers_.key_encrypted, servers_.key_passphrase,
       "unable to parse private key: the key is protected by a passphrase", ""},
      {"missing key file, no fallback", missing, password,
       "unable to read private key: open " + missing + ": No such file or directory", ""},
      {"key path is a folder", folder, password,
       "unable to read private key: read " + folder + ": Is a directory", ""},
      {"not a key", not_a_key, password,
       "unable to parse private key: not a private key in OpenSSH or PEM form", ""},
      {"no method", "", "", "no SSH authentication method provided", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto session = ConnectSsh(Endpoint(c.key_path, c.password));
    // An unset exact_error alone is not enough, since the "Access denied" rows leave it unset too.
    const bool expect_ok = !c.exact_error && c.error_part.empty();
    // Stops the test on a mismatch because the branches below use the session or its error. The
    // message checks ok() first, as this can also fail on an unexpected success, when there is no
    // error to read.
    ASSERT_EQ(session.ok(), expect_ok) << (session.ok() ? "" : session.error().message);
    if (expect_ok) {
      // Only a logged-in session may open a channel.
      SshChannelPtr channel(ssh_channel_new(session->get()));
      // Declared after `session`, the channel is destroyed before it, as it must not outlive the
      // session it belongs to.
      ASSERT_TRUE(channel);
      EXPECT_EQ(ssh_channel_open_session(channel.get()), SSH_OK) << ssh_get_error(session->get());
    } else if (c.exact_error) {
      EXPECT_EQ(session.error().message, *c.exact_error);
    } else {
      // The rest of the text comes from the library and may vary, so only the known part is looked
      // for.
      EXPECT_NE(session.error().message.find(c.error_part), std::string::npos)
          << session.error().message;
    }
  }
}

TEST_F(SshClientTest, HostKeyMustBeKnownAndUnchanged) {
  TempDir dir;
  // The known_hosts form for a host on a port other than 22.
  const std::string port_label = "[" + servers_.ssh_host + "]:" + servers_.ssh_port;
  struct HostCase {
    std::string name;
    // An empty string makes an empty file, which is a different case from no file, though both
    // must give the same "not listed" error.
    std::optional<std::string> known_hosts_content;  // unset: no file at all
    // Empty when the login should succeed.
    std::string expected_prefix;                     // full text when it ends the line
    bool exact;
  };
  // The file name must match the one given to dir.Write in the loop, or the client would look at a
  // file no row writes.
  const std::string path = (dir.path() / "known_hosts").string();
  const std::vector<HostCase> cases = {
      {"listed", port_label + " " + ServerKeyEntry() + "\n", "", true},
      {"unknown host", "", "host key verification failed: " + Label() + " is not listed in " + path,
       true},
      {"listed for another port only", "[" + servers_.ssh_host + "]:1 " + ServerKeyEntry() + "\n",
       "host key verification failed: " + Label() + " is not listed in " + path, true},
      {"changed key", port_label + " " + NewPublicKeyEntry() + "\n",
       "host key verification failed: the host key of " + Label() + " differs from the one in " +
           path,
       true},
      {"no known_hosts file", std::nullopt,
       "host key verification failed: " + Label() + " is not listed in " + path, true},
  };
  ::setenv("PELLORY_SSH_KNOWN_HOSTS", path.c_str(), 1);
  // The environment variable is set once for all rows; only the file behind it changes.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears what the row before left behind, otherwise the row without a file would still find
    // one. Removing a file that is not there does no harm.
    std::remove(path.c_str());
    if (c.known_hosts_content) dir.Write("known_hosts", *c.known_hosts_content);
    // The key is one the server accepts, so only the host key check can make a row fail.
    auto session = ConnectSsh(Endpoint(servers_.key_ed25519, ""));
    if (c.expected_prefix.empty()) {
      EXPECT_TRUE(session.ok()) << session.error().message;
      continue;
    }
    ASSERT_FALSE(session.ok());
    if (c.exact) {
      EXPECT_EQ(session.error().message, c.expected_prefix);
    } else {
      EXPECT_EQ(session.error().message.rfind(c.expected_prefix, 0), 0u) << session.error().message;
    }
  }
}

// A loopback socket bound to a port; listening or not.
class LoopbackPort {
 public:
  // The zeroed address asks for port 0, so the kernel picks a free one and parallel runs do not
  // collide.
  explicit LoopbackPort(bool listen) : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(::bind(fd_.get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // Without listen the port stays taken, so no other process can answer on it, yet connecting to
    // it is refused.
    if (listen) {
      EXPECT_EQ(::listen(fd_.get(), 8), 0);
    }
    // getsockname reads this as the buffer size and writes the real length back.
    socklen_t length = sizeof address;
    ::getsockname(fd_.get(), reinterpret_cast<sockaddr*>(&address), &length);
    // The port is stored in network byte order. Port 40000 is 0x9C40, and a little-endian machine
    // reading it unconverted would see 0x409C, which is 16540.
    port_ = std::to_string(ntohs(address.sin_port));
  }
  const std::string& port() const { return port_; }

 private:
  UniqueFd fd_;
  std::string port_;
};

TEST_F(SshClientTest, ConnectFailuresCarryTheirReason) {
  // Must live through the loop, as it is what keeps the port reserved.
  LoopbackPort closed(false);
  struct ConnectCase {
    std::string name;
    std::string port;
    std::string expected;
    bool exact;
  };
  const std::vector<ConnectCase> cases = {
      {"nothing listens", closed.port(), "Connection refused", false},
      {"port is not a number", "ssh", "invalid SSH port \"ssh\"", true},
      {"port out of range", "70000", "invalid SSH port \"70000\"", true},
      {"empty port", "", "invalid SSH port \"\"", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The password is right, so the port is the only thing wrong in each row. A bad port is quoted
    // back as typed, and 70000 is refused for lying above 65535.
    SshEndpoint endpoint = Endpoint("", servers_.ssh_password);
    endpoint.port = c.port;
    auto session = ConnectSsh(endpoint);
    ASSERT_FALSE(session.ok());
    if (c.exact) {
      EXPECT_EQ(session.error().message, c.expected);
    } else {
      EXPECT_NE(session.error().message.find(c.expected), std::string::npos)
          << session.error().message;
    }
  }
}

TEST_F(SshClientTest, SilentServerFailsTheConnect) {
  // The kernel accepts the TCP connection, but no SSH banner ever comes.
  LoopbackPort silent(true);
  SshEndpoint endpoint = Endpoint("", servers_.ssh_password);
  endpoint.port = silent.port();
  // The endpoint is captured by copy, so the thread does not depend on this function's locals.
  // std::launch::async forces a real thread; a deferred task would not start until get(), and
  // wait_for would report it as deferred.
  auto attempt = std::async(std::launch::async, [endpoint] { return ConnectSsh(endpoint); });
  // Bounded only so that a missing limit fails instead of hanging the run.
  ASSERT_EQ(attempt.wait_for(std::chrono::seconds(60)), std::future_status::ready);
  auto session = attempt.get();
  ASSERT_FALSE(session.ok());
  // The wording is left open; the user only has to get some reason.
  EXPECT_FALSE(session.error().message.empty());
}

}  // namespace
}  // namespace pellory::testing
