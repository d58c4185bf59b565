// TLS modes of DBService sessions against the plain MariaDB and the one that requires TLS, direct
// and through the real sshd.

#include <gtest/gtest.h>

#include <cstdlib>

#include "db_test_env.h"
#include "fake_mysql_server.h"
#include "service/db/db_service.h"

namespace pellory::testing {
namespace {

// Checks how the TLS mode of a connection decides between an encrypted session, a plain one and a
// refusal. The two config builders take server addresses, accounts and CA paths from the
// environment. Most tests change a field or two and pass the config to Outcome, which folds
// success and failure into one string to compare. The session test keeps one DBService open
// instead, since it needs statements to run on a live connection, and the fake server test also
// counts what reached the server.
ConnectionConfig TlsServerConfig(const std::string& id, const std::string& mode) {
  ConnectionConfig c;
  c.id = id;
  c.host = Env("PELLORY_TEST_TLS_MYSQL_HOST");
  c.port = Env("PELLORY_TEST_TLS_MYSQL_PORT");
  c.user = Env("PELLORY_TEST_TLS_MYSQL_USER");
  c.password = Env("PELLORY_TEST_TLS_MYSQL_PASSWORD");
  c.tlsMode = mode;
  c.tlsCaFile = Env("PELLORY_TEST_TLS_CA");
  return c;
}

// The CA file is set in every mode, so a refusal by the plain server comes from its lack of TLS
// and not from a missing CA setting.
ConnectionConfig PlainServerConfig(const std::string& id, const std::string& mode) {
  ConnectionConfig c = SessionConfig(id, "");
  c.tlsMode = mode;
  c.tlsCaFile = Env("PELLORY_TEST_TLS_CA");
  return c;
}

// What a test of the configuration answers: "TLSv1.x", "plain", or the error text.
std::string Outcome(const ConnectionConfig& config) {
  // A fresh service for each call keeps one case's connection state out of the next.
  DBService service;
  auto tested = service.TestConnection(config);
  if (!tested.ok()) return tested.error().message;
  EXPECT_FALSE(tested->databases.empty());
  // Version and cipher must be both set or both empty; the return below looks at the version
  // alone.
  EXPECT_EQ(tested->tlsVersion.empty(), tested->tlsCipher.empty());
  return tested->tlsVersion.empty() ? "plain" : tested->tlsVersion;
}

TEST(TlsSessions, EachModeAgainstEachServer) {
  // The trailing space joins the mode's display name: "verifyCa" expects "... which TLS mode
  // Verify CA requires".
  const std::string no_tls = "does not support TLS, which TLS mode ";
  struct Case {
    const char* server;
    const char* mode;
    std::string want;  // an outcome, or the start of an error after the address
  } cases[] = {
      {"plain", "", "plain"},  // older documents have no mode: Preferred
      {"plain", "preferred", "plain"},
      {"plain", "required", no_tls + "Required requires"},
      {"plain", "verifyCa", no_tls + "Verify CA requires"},
      {"plain", "verifyIdentity", no_tls + "Verify identity requires"},
      {"plain", "disabled", "plain"},
      {"tls", "", "TLSv1.3"},
      {"tls", "preferred", "TLSv1.3"},
      {"tls", "required", "TLSv1.3"},
      {"tls", "verifyCa", "TLSv1.3"},
      {"tls", "verifyIdentity", "TLSv1.3"},
      {"tls", "disabled", "Access denied for user"},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(std::string(tc.server) + " server, mode '" + tc.mode + "'");
    ConnectionConfig config = std::string(tc.server) == "tls" ? TlsServerConfig("t", tc.mode)
                                                              : PlainServerConfig("t", tc.mode);
    std::string got = Outcome(config);
    // A space marks an error text. "TLSv1.3" and "plain" have none and must match exactly, while
    // "Access denied for user" need only occur somewhere in the message, because an address or
    // other detail may surround it. A new outcome containing a space would silently get the looser
    // check.
    if (tc.want.find(' ') == std::string::npos) {
      EXPECT_EQ(got, tc.want);
    } else {
      EXPECT_NE(got.find(tc.want), std::string::npos) << got;
    }
  }
}

TEST(TlsSessions, VerificationFailuresNameTheirCause) {
  const std::string port = Env("PELLORY_TEST_TLS_MYSQL_PORT");
  const std::string other_name = Env("PELLORY_TEST_TLS_MYSQL_OTHER_NAME_HOST");
  struct Case {
    const char* what;
    std::string mode, host, ca;
    std::string want;
  } cases[] = {
      {"CA that did not sign the server", "verifyCa", "", Env("PELLORY_TEST_TLS_OTHER_CA"),
       "TLS certificate verification failed for 127.0.0.1:" + port +
           ": self-signed certificate in certificate chain (CA file " +
           Env("PELLORY_TEST_TLS_OTHER_CA") + ")"},
      {"CA file that does not exist", "verifyCa", "", "/nonexistent/ca.pem",
       "cannot read the TLS CA file /nonexistent/ca.pem: No such file or directory"},
      {"a name the certificate does not carry", "verifyIdentity", other_name, "",
       "TLS identity check failed: the certificate of " + other_name + ":" + port +
           " is not issued for '" + other_name + "' (TLS mode Verify identity)"},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.what);
    ConnectionConfig config = TlsServerConfig("t", tc.mode);
    // An empty host or CA in a case keeps the value from TlsServerConfig, so each case breaks one
    // thing only.
    if (!tc.host.empty()) config.host = tc.host;
    if (!tc.ca.empty()) config.tlsCaFile = tc.ca;
    EXPECT_EQ(Outcome(config), tc.want);
  }
  // The same name passes a check of the chain alone.
  ConnectionConfig chain_only = TlsServerConfig("t", "verifyCa");
  chain_only.host = other_name;
  EXPECT_EQ(Outcome(chain_only), "TLSv1.3");
}

TEST(TlsSessions, ClientCertificateLogsInAnX509User) {
  // The config is rebuilt for each mode, so the certificate set and the key cleared below do not
  // leak into the next round.
  for (const std::string mode : {"preferred", "verifyIdentity"}) {
    SCOPED_TRACE(mode);
    ConnectionConfig config = TlsServerConfig("x509", mode);
    config.user = Env("PELLORY_TEST_TLS_MYSQL_X509_USER");
    config.password = Env("PELLORY_TEST_TLS_MYSQL_X509_PASSWORD");
    // The right password alone is refused; this shows that the later success is due to the
    // certificate.
    EXPECT_NE(Outcome(config).find("Access denied"), std::string::npos);
    config.tlsCertFile = Env("PELLORY_TEST_TLS_CLIENT_CERT");
    config.tlsKeyFile = Env("PELLORY_TEST_TLS_CLIENT_KEY");
    EXPECT_EQ(Outcome(config), "TLSv1.3");
    // With the certificate still set, this leaves half a pair, which must be reported as such and
    // not as a login failure.
    config.tlsKeyFile.clear();
    EXPECT_EQ(Outcome(config),
              "a TLS client certificate needs both the certificate file and its key file");
  }
}

TEST(TlsSessions, SessionStatementsRunEncrypted) {
  DBService service;
  ConnectionConfig config = TlsServerConfig("tls_session", "verifyIdentity");
  config.dbname = "mysql";
  Status connected = service.Connect(config);
  ASSERT_TRUE(connected.ok()) << connected.error().message;
  QueryResult r = service.ExecuteQuery(CallContext{}, config.id, "SHOW STATUS LIKE 'Ssl_cipher'");
  ASSERT_EQ(r.error, "");
  ASSERT_EQ(r.rows.size(), 1u);
  // SHOW STATUS gives name and value columns, so index 1 is the cipher. It is the server's own
  // account of this connection, empty when unencrypted.
  const std::string cipher = r.rows[0][1].get<std::string>();
  EXPECT_FALSE(cipher.empty());
  // A console's own connection is opened with the same TLS settings, and an idle TLS
  // connection is not taken for a closed one.
  for (int run = 0; run < 2; ++run) {
    // Both runs use console id "c1", so the second meets the connection the first left idle. A
    // notice or a different cipher there would mean it was not simply reused.
    ConsoleResult console = service.ExecuteConsoleQuery(CallContext{}, config.id, "c1",
                                                        "SHOW STATUS LIKE 'Ssl_cipher'");
    ASSERT_EQ(console.error, "");
    EXPECT_EQ(console.notice, "");
    ASSERT_EQ(console.results.size(), 1u);
    EXPECT_EQ(console.results[0].rows[0][1].get<std::string>(), cipher);
  }
  auto tls = service.GetSessionTls(config.id);
  ASSERT_TRUE(tls.ok()) << tls.error().message;
  // What the service reports must agree with what the server said over the same session.
  EXPECT_EQ(tls->tlsCipher, cipher);
  EXPECT_EQ(tls->tlsVersion, "TLSv1.3");
  service.Disconnect(config.id);
  EXPECT_EQ(service.GetSessionTls(config.id).error().message, "not connected");

  // A plain session says it is not encrypted.
  ConnectionConfig plain = SessionConfig("plain_session", Env("PELLORY_TEST_MYSQL_DATABASE"));
  ASSERT_TRUE(service.Connect(plain).ok());
  auto none = service.GetSessionTls(plain.id);
  ASSERT_TRUE(none.ok());
  // Lack of encryption is a successful answer with default fields, unlike the "not connected"
  // error after a disconnect.
  EXPECT_EQ(*none, SessionTls{});
  service.Disconnect(plain.id);
}

TEST(TlsSessions, RequiredModeSendsNoLoginToAServerWithoutTls) {
  // Declared before the server, so it outlives the handler that holds a reference to it; atomic
  // because the handler counts while this thread is busy in Outcome.
  std::atomic<int> logins{0};
  FakeMysqlServer server([&](FakeMysqlConnection& c) {
    // Counts a connection only if the client goes on to send a login after the greeting.
    if (c.SendGreeting() && c.ReadLogin()) logins++;
  });
  ConnectionConfig config;
  config.id = "fake";
  config.host = "127.0.0.1";
  config.port = std::to_string(server.port());
  config.user = "someone";
  config.password = "secret";
  for (const char* mode : {"required", "verifyCa", "verifyIdentity"}) {
    SCOPED_TRACE(mode);
    config.tlsMode = mode;
    std::string got = Outcome(config);
    EXPECT_NE(got.find("does not support TLS"), std::string::npos) << got;
  }
  // One connection per mode: the client did reach the server each time, so zero logins means the
  // credentials were held back, and no mode tried again.
  EXPECT_EQ(server.connection_count(), 3);
  EXPECT_EQ(logins.load(), 0);
}

TEST(TlsSessions, VerifyIdentityRunsEndToEndThroughTheSshTunnel) {
  ::setenv("PELLORY_SSH_KNOWN_HOSTS", Env("PELLORY_TEST_SSH_KNOWN_HOSTS").c_str(), 1);
  ConnectionConfig config = TlsServerConfig("tunnel", "verifyIdentity");
  config.useSsh = true;
  config.sshHost = Env("PELLORY_TEST_SSH_HOST");
  config.sshPort = Env("PELLORY_TEST_SSH_PORT");
  config.sshUser = Env("PELLORY_TEST_SSH_USER");
  config.sshKeyPath = Env("PELLORY_TEST_SSH_KEY_ED25519");
  // The name checked is the MySQL host as the sshd reaches it, not the tunnel's local socket.
  EXPECT_EQ(Outcome(config), "TLSv1.3");
  // Through the tunnel the message names the host without a port, unlike the direct case above.
  config.host = Env("PELLORY_TEST_TLS_MYSQL_OTHER_NAME_HOST");
  EXPECT_EQ(Outcome(config), "TLS identity check failed: the certificate of " + config.host +
                                 " (through the SSH tunnel) is not issued for '" + config.host +
                                 "' (TLS mode Verify identity)");
}

// An unrecognised mode must not fall back to Preferred as an empty one does; against this server
// that would answer "plain".
TEST(TlsSessions, UnknownModeIsRefused) {
  EXPECT_EQ(Outcome(PlainServerConfig("t", "sometimes")), "unknown TLS mode \"sometimes\"");
}

}  // namespace
}  // namespace pellory::testing
