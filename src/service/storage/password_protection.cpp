/*
 * Turns connection passwords into sealed text and back, and finds or makes the key for it. Protect
 * takes the first entry of keys_, creating a key when there is none; Unprotect tries the known
 * keys in turn until one fits. Both reach the keys through LoadKeysLocked, which fills the list a
 * single time per protector. The methods ending in Locked take no lock themselves and rely on the
 * caller holding mutex_, which guards the list and the flags set while loading.
 */
#include "service/storage/password_protection.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include <fmt/format.h>

#include "service/storage/key_file.h"
#include "service/storage/secret_service_key.h"
#include "util/crypto.h"
#include "util/log.h"

namespace pellory::storage {
namespace fs = std::filesystem;
namespace {

constexpr std::size_t kKeySize = 32;
constexpr std::size_t kNonceSize = 12;
constexpr std::size_t kTagSize = 16;

struct CipherFree {
  void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherFree>;

const unsigned char* Bytes(std::string_view s) {
  return reinterpret_cast<const unsigned char*>(s.data());
}
unsigned char* Bytes(std::string& s) {
  return reinterpret_cast<unsigned char*>(s.data());
}

Result<std::string> RandomBytes(std::size_t n) {
  std::string out(n, '\0');
  if (RAND_bytes(Bytes(out), static_cast<int>(n)) != 1) return Error{"no random bytes available"};
  return out;
}

// nonce | ciphertext | tag
Result<std::string> Seal(std::string_view plain, const std::string& key) {
  // GCM loses its protection when a nonce repeats under one key, so each call draws a new one;
  // sealing the same password twice gives different text.
  auto nonce = RandomBytes(kNonceSize);
  if (!nonce) return nonce.error();
  CipherContext ctx(EVP_CIPHER_CTX_new());
  std::string out = *nonce;
  // GCM does not pad: an 8-byte password gives 12 + 8 + 16 = 36 bytes, with the ciphertext at
  // offset 12 and the tag at 20.
  out.resize(kNonceSize + plain.size() + kTagSize);
  int len = 0;
  int tail = 0;
  // The key's length is not passed along: AES-256 reads 32 bytes from it, so a shorter string must
  // not get here. The tag exists only after the final step, which fixes the order of the calls.
  if (!ctx ||
      EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, Bytes(key), Bytes(*nonce)) != 1 ||
      EVP_EncryptUpdate(ctx.get(), Bytes(out) + kNonceSize, &len, Bytes(plain),
                        static_cast<int>(plain.size())) != 1 ||
      EVP_EncryptFinal_ex(ctx.get(), Bytes(out) + kNonceSize + len, &tail) != 1 ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagSize,
                          Bytes(out) + kNonceSize + plain.size()) != 1) {
    return Error{"encryption failed"};
  }
  return out;
}

// Fails when the key is not the one the value was sealed with (the tag does not match).
Result<std::string> Open(std::string_view sealed, const std::string& key) {
  // Keeps the unsigned subtraction for the body from wrapping. Exactly 28 bytes passes and means
  // an empty body.
  if (sealed.size() < kNonceSize + kTagSize) return Error{"protected value is too short"};
  std::string_view nonce = sealed.substr(0, kNonceSize);
  std::string_view body = sealed.substr(kNonceSize, sealed.size() - kNonceSize - kTagSize);
  std::string tag(sealed.substr(sealed.size() - kTagSize));
  CipherContext ctx(EVP_CIPHER_CTX_new());
  std::string plain(body.size(), '\0');
  int len = 0;
  int tail = 0;
  // DecryptUpdate writes plain text before anything is verified. DecryptFinal_ex does the check
  // and needs the tag set first, so `plain` may be returned only after the whole chain succeeds.
  if (!ctx ||
      EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, Bytes(key), Bytes(nonce)) != 1 ||
      EVP_DecryptUpdate(ctx.get(), Bytes(plain), &len, Bytes(body),
                        static_cast<int>(body.size())) != 1 ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagSize, tag.data()) != 1 ||
      EVP_DecryptFinal_ex(ctx.get(), Bytes(plain) + len, &tail) != 1) {
    return Error{"protected value does not open with this account's key"};
  }
  return plain;
}

std::string EnvOrEmpty(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

fs::path Normal(const std::string& path) {
  // Resolves links in the part of the path that exists and accepts a missing rest, so a key
  // directory can be checked before it is created.
  std::error_code ec;
  fs::path full = fs::weakly_canonical(fs::absolute(path, ec), ec);
  return full.lexically_normal();
}

// Compares whole components, not characters: /a/data/keys is inside /a/data, but /a/data2 is not.
// A directory counts as inside itself.
bool IsInside(const fs::path& child, const fs::path& parent) {
  auto c = child.begin();
  for (auto p = parent.begin(); p != parent.end(); ++p, ++c) {
    if (p->empty()) continue;  // trailing separator
    if (c == child.end() || *c != *p) return false;
  }
  return true;
}

}  // namespace

std::string PasswordKeyDir() {
  if (std::string dir = EnvOrEmpty("PELLORY_CONFIG_DIR"); !dir.empty()) return dir;
  fs::path base = EnvOrEmpty("XDG_CONFIG_HOME");
  if (base.empty()) {
    std::string home = EnvOrEmpty("HOME");
    base = fs::path(home.empty() ? "." : home) / ".config";
  }
  return (base / "pellory").string();
}

PasswordProtector::PasswordProtector(std::string dataDir, std::string keyDir)
    : data_dir_(std::move(dataDir)), key_dir_(std::move(keyDir)) {}

Status PasswordProtector::CheckKeyDirLocked() const {
  if (IsInside(Normal(key_dir_), Normal(data_dir_))) {
    return Error{fmt::format("the password key directory {} is inside the data directory {}",
                             key_dir_, data_dir_)};
  }
  return Ok();
}

void PasswordProtector::LoadKeysLocked() {
  if (keys_loaded_) return;
  // Set before the lookups, so a Secret Service that fails to answer is waited for once, not on
  // every call.
  keys_loaded_ = true;
  SecretLookup secret = LookupSecretServiceKey();
  secret_service_answered_ = secret.answered;
  if (secret.key) keys_.push_back(*secret.key);
  if (CheckKeyDirLocked()) {
    // A key file from a run without the Secret Service still opens the values it sealed.
    auto file = ReadKeyFile((fs::path(key_dir_) / kPasswordKeyFileName).string());
    // The service's key stays in front and so remains the sealing key. With S in the service and F
    // in the file the list is [S, F]; equal keys are listed once.
    if (file && file->has_value() && (keys_.empty() || keys_.front() != **file)) {
      keys_.push_back(**file);
    }
  }
}

Result<std::string> PasswordProtector::PrimaryKeyLocked() {
  LoadKeysLocked();
  if (!keys_.empty()) return keys_.front();
  auto fresh = RandomBytes(kKeySize);
  if (!fresh) return fresh.error();
  if (secret_service_answered_ && StoreSecretServiceKey(*fresh)) {
    // Read back: a second process storing at the same moment may have replaced ours.
    SecretLookup stored = LookupSecretServiceKey();
    if (stored.key) {
      keys_.push_back(*stored.key);
      return keys_.front();
    }
  }
  // Reached when the service did not answer, refused the key or did not give one back. Unlike in
  // loading, a key directory inside the data directory is an error here.
  if (Status allowed = CheckKeyDirLocked(); !allowed) return allowed.error();
  auto created =
      CreateKeyFile(key_dir_, (fs::path(key_dir_) / kPasswordKeyFileName).string(), *fresh);
  if (!created) return created.error();
  keys_.push_back(*created);
  return keys_.front();
}

Result<std::string> PasswordProtector::Protect(std::string_view plain) {
  if (plain.empty()) return std::string();
  std::string key;
  {
    // Held only while the key is fetched; the encryption works on a copy outside the lock.
    std::lock_guard lock(mutex_);
    auto primary = PrimaryKeyLocked();
    if (!primary) return primary.error();
    key = std::move(*primary);
  }
  auto sealed = Seal(plain, key);
  if (!sealed) return sealed.error();
  return std::string(kProtectedPrefix) + crypto::Base64Encode(*sealed);
}

Result<std::string> PasswordProtector::Unprotect(std::string_view stored) {
  // Returns before any key is loaded, so plain or empty values never wait for the Secret Service.
  if (!stored.starts_with(kProtectedPrefix)) return std::string(stored);
  auto sealed = crypto::Base64Decode(stored.substr(kProtectedPrefix.size()));
  if (!sealed) return Error{"protected value is damaged"};
  std::vector<std::string> keys;
  {
    std::lock_guard lock(mutex_);
    LoadKeysLocked();
    keys = keys_;
  }
  for (const auto& key : keys) {
    // A wrong key shows up as a tag mismatch, which just moves on to the next one.
    if (auto plain = Open(*sealed, key)) return std::move(*plain);
  }
  return Error{"protected value does not open with this account's key"};
}

void PasswordProtector::ReportUnreadableOnce() {
  if (reported_.exchange(true)) return;
  LogLine(
      "Some saved connection passwords could not be decrypted (the store may come from another "
      "account); those connections load with empty passwords");
}

}  // namespace pellory::storage
