// Which login methods the client agrees to, against a fake server that asks for each: the
// password never travels as plain text outside verified TLS, and an unknown method ends the
// log-in before anything answers it.

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <openssl/sha.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <thread>

#include "fake_mysql_server.h"
#include "mysql/connection.h"

namespace pellory::testing {
namespace {

constexpr const char* kPassword = "secret-password";
const std::string kNonce = "0123456789abcdefghij";

mysql::ConnectionParams FakeParams(const FakeMysqlServer& server) {
  mysql::ConnectionParams p;
  p.host = "127.0.0.1";
  p.port = server.port();
  p.user = "someone";
  p.password = kPassword;
  p.connect_timeout_seconds = 5;
  return p;
}

std::string Sha256(const std::string& data) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(data.data()), data.size(), digest);
  return std::string(reinterpret_cast<char*>(digest), sizeof digest);
}

// caching_sha2_password's fast answer: SHA256(pw) XOR SHA256(SHA256(SHA256(pw)) + nonce).
std::string CachingSha2Scramble(const std::string& password, const std::string& nonce) {
  std::string once = Sha256(password);
  std::string mask = Sha256(Sha256(once) + nonce);
  for (std::size_t i = 0; i < once.size(); ++i) once[i] = static_cast<char>(once[i] ^ mask[i]);
  return once;
}

// What the client sent: its handshake response and its answer to the switch (none when it hung
// up). `finished` is set once the script is done with the connection.
struct Exchange {
  std::string first_response;
  std::optional<std::string> after_switch;
  std::atomic<bool> finished{false};

  // Bounded: the script ends as soon as the client answers or hangs up.
  bool WaitFinished() const {
    for (int i = 0; i < 1000 && !finished; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return finished;
  }
};

struct SetOnExit {
  std::atomic<bool>& flag;
  ~SetOnExit() { flag = true; }
};

// Greets with mysql_native_password, switches to `plugin`, records the answer and then accepts
// the log-in (caching_sha2_password gets its "fast auth done" byte first).
FakeMysqlServer::Script SwitchTo(std::string plugin, Exchange& seen) {
  return [plugin, &seen](FakeMysqlConnection& c) {
    SetOnExit done{seen.finished};
    if (!c.SendGreeting()) return;
    auto login = c.ReadLogin();
    if (!login) return;
    seen.first_response = login->auth_response;
    // client_ed25519 signs a 32-byte nonce; the others take 20 bytes and a NUL.
    std::string nonce = plugin == "client_ed25519" ? kNonce + "0123456789ab" : kNonce + '\0';
    if (!c.SendAuthSwitch(plugin, nonce)) return;
    seen.after_switch = c.ReadPacket();
    if (!seen.after_switch) return;
    if (seen.after_switch->empty() && plugin != "mysql_native_password") return;
    if (plugin == "caching_sha2_password" && !c.SendPacket(std::string("\x01\x03", 2))) return;
    if (!c.SendOk()) return;
    while (auto query = c.ReadQuery()) {
      if (!query->empty() && !c.SendOk()) return;
    }
  };
}

TEST(AuthPlugins, MethodsThatWouldLeakThePasswordEndTheLogInUnanswered) {
  for (const char* plugin : {"mysql_clear_password", "dialog", "auth_gssapi_client", "no_such"}) {
    SCOPED_TRACE(plugin);
    Exchange seen;
    FakeMysqlServer server(SwitchTo(plugin, seen));
    auto opened = mysql::Connection::Open(FakeParams(server));
    ASSERT_FALSE(opened.ok());
    EXPECT_EQ(opened.error().message,
              "the server asked for a login method Pellory does not allow, and the log-in "
              "stopped without answering it (allowed: mysql_native_password, "
              "caching_sha2_password, sha256_password, client_ed25519; mysql_clear_password, "
              "which sends the password as plain text, only with TLS mode Verify CA or Verify "
              "identity; TLS mode is Preferred)");
    ASSERT_TRUE(seen.WaitFinished());
    // The client hung up instead of answering the switch; the password never went out.
    EXPECT_FALSE(seen.after_switch.has_value());
    EXPECT_EQ(seen.first_response.find(kPassword), std::string::npos);
  }
}

TEST(AuthPlugins, AllowedMethodsAnswerTheSwitchTheirOwnWay) {
  struct Case {
    const char* plugin;
    std::string expected;  // the answer to the switch, or just its size when empty
    std::size_t size;
  } cases[] = {
      {"caching_sha2_password", CachingSha2Scramble(kPassword, kNonce), 32},
      {"client_ed25519", "", 64},  // a signature of the nonce
      {"mysql_native_password", "", 20},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.plugin);
    Exchange seen;
    FakeMysqlServer server(SwitchTo(tc.plugin, seen));
    auto opened = mysql::Connection::Open(FakeParams(server));
    ASSERT_TRUE(opened.ok()) << opened.error().message;
    opened->reset();  // ends the script's query loop
    ASSERT_TRUE(seen.WaitFinished());
    ASSERT_TRUE(seen.after_switch.has_value());
    EXPECT_EQ(seen.after_switch->size(), tc.size);
    if (!tc.expected.empty()) {
      EXPECT_EQ(*seen.after_switch, tc.expected);
    }
    EXPECT_EQ(seen.after_switch->find(kPassword), std::string::npos);
  }
}

TEST(AuthPlugins, GreetingThatAsksForClearTextGetsNoPassword) {
  Exchange seen;
  FakeMysqlServer server([&](FakeMysqlConnection& c) {
    SetOnExit done{seen.finished};
    if (!c.SendGreeting("mysql_clear_password")) return;
    if (auto login = c.ReadLogin()) seen.first_response = login->auth_response;
    // Whatever came, the log-in is refused here; a client that goes on would answer a switch.
    if (!c.SendAuthSwitch("mysql_clear_password", kNonce + '\0')) return;
    seen.after_switch = c.ReadPacket();
  });
  auto opened = mysql::Connection::Open(FakeParams(server));
  EXPECT_FALSE(opened.ok());
  ASSERT_TRUE(seen.WaitFinished());
  EXPECT_EQ(seen.first_response.find(kPassword), std::string::npos);
  EXPECT_FALSE(seen.after_switch.has_value());
}

// An RSA key pair of the fake server: its public half as PEM, and decryption with the private one.
class ServerKey {
 public:
  ServerKey() : key_(EVP_RSA_gen(2048), &EVP_PKEY_free) {}

  std::string PublicPem() const {
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), &BIO_free);
    PEM_write_bio_PUBKEY(bio.get(), key_.get());
    char* data = nullptr;
    long size = BIO_get_mem_data(bio.get(), &data);
    return std::string(data, static_cast<std::size_t>(size));
  }

  std::string Decrypt(const std::string& sealed) const {
    std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> ctx(
        EVP_PKEY_CTX_new(key_.get(), nullptr), &EVP_PKEY_CTX_free);
    std::size_t size = 0;
    const auto* in = reinterpret_cast<const unsigned char*>(sealed.data());
    if (EVP_PKEY_decrypt_init(ctx.get()) != 1 ||
        EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_OAEP_PADDING) != 1 ||
        EVP_PKEY_decrypt(ctx.get(), nullptr, &size, in, sealed.size()) != 1) {
      return "";
    }
    std::string out(size, '\0');
    if (EVP_PKEY_decrypt(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &size, in,
                         sealed.size()) != 1) {
      return "";
    }
    out.resize(size);
    return out;
  }

 private:
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key_;
};

// (password + NUL) XOR the nonce, as both plugins encrypt it.
std::string Masked(const std::string& password, const std::string& nonce) {
  std::string plain = password + '\0';
  for (std::size_t i = 0; i < plain.size(); ++i) plain[i] ^= nonce[i % nonce.size()];
  return plain;
}

// A server that wants the whole password: caching_sha2_password past its fast path
// ("full authentication" after the scramble), or sha256_password from the start. It answers a
// key request with its public key and records what came.
struct FullAuth {
  std::string plugin;
  std::string key_request;  // the byte each plugin sends to ask for the key
  std::optional<std::string> request, sealed;
  std::atomic<bool> finished{false};
};

FakeMysqlServer::Script AskForThePassword(FullAuth& run, const ServerKey& key) {
  return [&run, &key](FakeMysqlConnection& c) {
    SetOnExit done{run.finished};
    if (!c.SendGreeting() || !c.ReadLogin()) return;
    if (!c.SendAuthSwitch(run.plugin, kNonce + '\0')) return;
    // sha256_password asks for the key in its first answer, caching_sha2_password after its
    // scramble did not do.
    if (run.plugin == "caching_sha2_password" &&
        (!c.ReadPacket() || !c.SendPacket(std::string("\x01\x04", 2)))) {
      return;
    }
    run.request = c.ReadPacket();
    if (!run.request || *run.request != run.key_request) return;
    if (!c.SendPacket("\x01" + key.PublicPem())) return;
    run.sealed = c.ReadPacket();
    if (!run.sealed || !c.SendOk()) return;
    while (auto query = c.ReadQuery()) {
      if (!query->empty() && !c.SendOk()) return;
    }
  };
}

TEST(AuthPlugins, WholePasswordWithoutTlsOnlyWithPublicKeyRetrieval) {
  const ServerKey key;
  for (const auto& [plugin, request] :
       {std::pair{"caching_sha2_password", "\x02"}, std::pair{"sha256_password", "\x01"}}) {
    SCOPED_TRACE(plugin);
    {
      FullAuth run{plugin, request};
      FakeMysqlServer server(AskForThePassword(run, key));
      auto opened = mysql::Connection::Open(FakeParams(server));
      ASSERT_FALSE(opened.ok());
      EXPECT_EQ(opened.error().message,
                std::string("the server's ") + plugin +
                    " login needs the password sent with TLS or encrypted with the server's RSA "
                    "key; this connection has no TLS and does not allow public key retrieval "
                    "(turn it on in the connection's TLS settings, or use TLS)");
      for (int i = 0; i < 1000 && !run.finished; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      ASSERT_TRUE(run.finished);
      EXPECT_FALSE(run.request.has_value()) << "the client asked for the key";
    }
    {
      FullAuth run{plugin, request};
      FakeMysqlServer server(AskForThePassword(run, key));
      mysql::ConnectionParams params = FakeParams(server);
      params.allow_public_key_retrieval = true;
      auto opened = mysql::Connection::Open(params);
      ASSERT_TRUE(opened.ok()) << opened.error().message;
      opened->reset();
      for (int i = 0; i < 1000 && !run.finished; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      ASSERT_TRUE(run.sealed.has_value());
      EXPECT_EQ(run.sealed->find(kPassword), std::string::npos);
      EXPECT_EQ(key.Decrypt(*run.sealed), Masked(kPassword, kNonce));
    }
  }
}

}  // namespace
}  // namespace pellory::testing
