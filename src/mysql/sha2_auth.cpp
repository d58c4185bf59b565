/*
 * Answers the server's caching_sha2_password and sha256_password challenges through two plugin
 * tables that the first Sha2LoginScope registers with the library. CachingSha2 first offers a hash
 * and goes on to SendFullPassword when the server asks for more; Sha256Password goes there
 * directly unless the password is empty. The plugin functions get no argument for our own
 * settings, so they reach the scope through the thread-local `current`: the scope has to live on
 * the thread that logs in, for the whole log-in.
 */
#include "mysql/sha2_auth.h"

#include <cstdarg>
#include <cstring>
#include <memory>
#include <mutex>
#include <string_view>

#include <mariadb/mysql/plugin_auth.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/sha.h>

namespace pellory::mysql {
namespace {

constexpr std::size_t kNonceLength = 20;
// The server's one-byte answers to the scramble: the hash was enough, or the full password is
// wanted.
constexpr unsigned char kFastAuthDone = 3;
constexpr unsigned char kFullAuthNeeded = 4;
// The byte that asks for the RSA key differs between the two plugins, so each passes its own to
// SendFullPassword.
constexpr unsigned char kCachingSha2KeyRequest = 2;
constexpr unsigned char kSha256KeyRequest = 1;

// Null outside a scope; the plugins then refuse key retrieval and have nowhere to leave an error
// text.
thread_local Sha2LoginScope* current = nullptr;

// The layout of libmariadb's authentication plugin declaration (mysql/client_plugin.h, which
// cannot be included from the Debian package: it needs a header the package does not ship).
struct AuthPlugin {
  // Order and types matter: the table is handed over through a reinterpret_cast, so the compiler
  // cannot notice a field that is out of place.
  int type;
  unsigned int interface_version;
  const char* name;
  const char* author;
  const char* desc;
  unsigned int version[3];
  const char* license;
  void* mysql_api;
  int (*init)(char*, size_t, int, va_list);
  int (*deinit)();
  int (*options)(const char*, const void*);
  int (*authenticate_user)(MYSQL_PLUGIN_VIO*, MYSQL*);
};
constexpr int kAuthenticationPlugin = 2;  // MYSQL_CLIENT_AUTHENTICATION_PLUGIN
constexpr unsigned kAuthenticationInterface = 0x0100;

struct PkeyFree {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct PkeyCtxFree {
  void operator()(EVP_PKEY_CTX* ctx) const { EVP_PKEY_CTX_free(ctx); }
};
struct BioFree {
  void operator()(BIO* bio) const { BIO_free(bio); }
};

// Returns the 32 raw digest bytes, not hex, because CachingSha2 hashes and XORs them further.
std::string Sha256(std::string_view data) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(data.data()), data.size(), digest);
  return std::string(reinterpret_cast<char*>(digest), sizeof digest);
}

// Leaves the reason in the scope for whoever started the log-in, and returns the code a plugin
// fails with.
int Refuse(std::string text) {
  if (current != nullptr) current->error_ = std::move(text);
  return CR_ERROR;
}

// The next packet, without the 0x01 that marks "more authentication data" when it is there.
bool Read(MYSQL_PLUGIN_VIO* vio, std::string& out) {
  unsigned char* packet = nullptr;
  int length = vio->read_packet(vio, &packet);
  if (length < 0) return false;
  out.assign(reinterpret_cast<char*>(packet), static_cast<std::size_t>(length));
  // The marker goes only from a two-byte packet or one with a PEM key behind it: 01 04 becomes 04.
  // A nonce that happens to start with 0x01 matches neither and keeps all its bytes.
  if (out.size() > 1 && static_cast<unsigned char>(out[0]) == 1 &&
      (out.size() == 2 || out.find("-----BEGIN") == 1)) {
    out.erase(0, 1);
  }
  return true;
}

bool Write(MYSQL_PLUGIN_VIO* vio, std::string_view data) {
  return vio->write_packet(vio, reinterpret_cast<const unsigned char*>(data.data()),
                           static_cast<int>(data.size())) == 0;
}

// A connection without TLS has no cipher. That includes a local socket, so there too a full
// password needs key retrieval to be allowed.
bool Encrypted(MYSQL* mysql) {
  return mysql_get_ssl_cipher(mysql) != nullptr;
}

// RSA-OAEP of (password + NUL) XOR the nonce, with the server's PEM public key.
bool EncryptForServer(const std::string& pem, std::string_view password, std::string_view nonce,
                      std::string& out) {
  // The BIO reads straight from `pem` without copying it, so the string must stay unchanged while
  // the key is parsed.
  std::unique_ptr<BIO, BioFree> bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
  if (!bio) return false;
  std::unique_ptr<EVP_PKEY, PkeyFree> key(
      PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr));
  if (!key) return false;
  std::string plain(password);
  plain.push_back('\0');
  // The nonce repeats over longer passwords: with 20 bytes, plain[20] meets nonce[0] again. It
  // must not be empty, or the remainder divides by zero; ReadNonce guarantees the length.
  for (std::size_t i = 0; i < plain.size(); ++i) plain[i] ^= nonce[i % nonce.size()];
  std::unique_ptr<EVP_PKEY_CTX, PkeyCtxFree> ctx(EVP_PKEY_CTX_new(key.get(), nullptr));
  // The first EVP_PKEY_encrypt call has no output buffer and only reports how much room the result
  // may need; the second one encrypts.
  std::size_t size = 0;
  if (!ctx || EVP_PKEY_encrypt_init(ctx.get()) != 1 ||
      EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_OAEP_PADDING) != 1 ||
      EVP_PKEY_encrypt(ctx.get(), nullptr, &size,
                       reinterpret_cast<const unsigned char*>(plain.data()), plain.size()) != 1) {
    return false;
  }
  out.assign(size, '\0');
  bool ok =
      EVP_PKEY_encrypt(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &size,
                       reinterpret_cast<const unsigned char*>(plain.data()), plain.size()) == 1;
  // OPENSSL_cleanse instead of memset, which the compiler may drop for memory that is not read
  // again.
  OPENSSL_cleanse(plain.data(), plain.size());
  // The second call set `size` to the bytes really written, which may be fewer than the room first
  // reported.
  out.resize(size);
  return ok;
}

// The password where a hash does not do: inside TLS as it is, else encrypted with the server's
// RSA key, which is fetched only where the connection allows it.
int SendFullPassword(MYSQL_PLUGIN_VIO* vio, MYSQL* mysql, std::string_view nonce,
                     unsigned char key_request, const char* plugin) {
  std::string_view password = mysql->passwd != nullptr ? mysql->passwd : "";
  if (Encrypted(mysql)) {
    std::string plain(password);
    // The terminating NUL belongs to what the server expects, as it does in the encrypted form.
    plain.push_back('\0');
    bool sent = Write(vio, plain);
    OPENSSL_cleanse(plain.data(), plain.size());
    return sent ? CR_OK : CR_ERROR;
  }
  // Decided before the request byte goes out, so a refused connection never asks for the key. A
  // missing scope counts as not allowed.
  if (current == nullptr || !current->allow_key_retrieval) {
    return Refuse(std::string("the server's ") + plugin +
                  " login needs the password sent with TLS or encrypted with the server's RSA "
                  "key; this connection has no TLS and does not allow public key retrieval "
                  "(turn it on in the connection's TLS settings, or use TLS)");
  }
  std::string pem;
  // The key comes back as PEM text, from which Read has already removed the marker byte.
  if (!Write(vio, std::string(1, static_cast<char>(key_request))) || !Read(vio, pem)) {
    return CR_ERROR;
  }
  std::string sealed;
  if (!EncryptForServer(pem, password, nonce, sealed)) {
    return Refuse("the server sent an RSA public key that cannot be used");
  }
  return Write(vio, sealed) ? CR_OK : CR_ERROR;
}

// Cuts what follows the 20 nonce bytes, such as a closing NUL: 21 bytes become 20. A shorter
// packet fails, since both the hash and the XOR rely on the full length.
bool ReadNonce(MYSQL_PLUGIN_VIO* vio, std::string& nonce) {
  if (!Read(vio, nonce)) return false;
  if (nonce.size() > kNonceLength) nonce.resize(kNonceLength);
  return nonce.size() == kNonceLength;
}

int CachingSha2(MYSQL_PLUGIN_VIO* vio, MYSQL* mysql) {
  std::string nonce;
  if (!ReadNonce(vio, nonce)) return CR_ERROR;
  std::string_view password = mysql->passwd != nullptr ? mysql->passwd : "";
  // An empty password is answered with an empty packet, not with a hash of nothing.
  if (password.empty()) return Write(vio, "") ? CR_OK : CR_ERROR;
  // SHA256(pw) XOR SHA256(SHA256(SHA256(pw)) + nonce): proves the password without sending it.
  std::string scramble = Sha256(password);
  // The server can undo the XOR with the double hash it knows and the nonce, which gives it
  // SHA256(pw) to check. Both strings are 32 bytes, so one index serves both.
  std::string mask = Sha256(Sha256(scramble) + nonce);
  for (std::size_t i = 0; i < scramble.size(); ++i) scramble[i] ^= mask[i];
  if (!Write(vio, scramble)) return CR_ERROR;
  std::string answer;
  if (!Read(vio, answer)) return CR_ERROR;
  if (answer.size() == 1 && static_cast<unsigned char>(answer[0]) == kFastAuthDone) return CR_OK;
  // Anything but the two known answers ends the log-in here, before the password could go out in
  // any form.
  if (answer.size() != 1 || static_cast<unsigned char>(answer[0]) != kFullAuthNeeded) {
    return Refuse("unexpected answer of the server during the caching_sha2_password login");
  }
  return SendFullPassword(vio, mysql, nonce, kCachingSha2KeyRequest, "caching_sha2_password");
}

// This login has no hash step: a password that is not empty goes through SendFullPassword each
// time.
int Sha256Password(MYSQL_PLUGIN_VIO* vio, MYSQL* mysql) {
  std::string nonce;
  if (!ReadNonce(vio, nonce)) return CR_ERROR;
  std::string_view password = mysql->passwd != nullptr ? mysql->passwd : "";
  // Here an empty password is a single NUL byte, unlike the empty packet of CachingSha2.
  if (password.empty()) return Write(vio, std::string(1, '\0')) ? CR_OK : CR_ERROR;
  return SendFullPassword(vio, mysql, nonce, kSha256KeyRequest, "sha256_password");
}

// Values follow the field order of AuthPlugin. The four nulls are mysql_api and the init, deinit
// and options hooks. The table is static because the library keeps using it after registration.
AuthPlugin caching_sha2_plugin = {kAuthenticationPlugin,
                                  kAuthenticationInterface,
                                  "caching_sha2_password",
                                  "Pellory",
                                  "caching_sha2_password without automatic key retrieval",
                                  {1, 0, 0},
                                  "GPL",
                                  nullptr,
                                  nullptr,
                                  nullptr,
                                  nullptr,
                                  CachingSha2};

AuthPlugin sha256_plugin = {kAuthenticationPlugin,
                            kAuthenticationInterface,
                            "sha256_password",
                            "Pellory",
                            "sha256_password without automatic key retrieval",
                            {1, 0, 0},
                            "GPL",
                            nullptr,
                            nullptr,
                            nullptr,
                            nullptr,
                            Sha256Password};

// Registration holds for the whole process, while scopes come and go with each log-in. Threads
// that arrive during the first registration wait until it is done.
std::once_flag registered;

}  // namespace

Sha2LoginScope::Sha2LoginScope(MYSQL* handle, bool allow) : allow_key_retrieval(allow) {
  // Registered before the library could load its own plugins of these names.
  std::call_once(registered, [handle] {
    mysql_client_register_plugin(handle,
                                 reinterpret_cast<st_mysql_client_plugin*>(&caching_sha2_plugin));
    mysql_client_register_plugin(handle, reinterpret_cast<st_mysql_client_plugin*>(&sha256_plugin));
  });
  // Set last, when both plugins are in place.
  current = this;
}

Sha2LoginScope::~Sha2LoginScope() {
  // Clears the pointer instead of restoring an earlier one, so scopes on one thread must not
  // overlap.
  current = nullptr;
}

}  // namespace pellory::mysql
