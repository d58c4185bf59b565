/*
 * Accepts a file only if an Ed25519 signature over its whole content matches the given key. The
 * key and the signature are decoded and checked first, so the file is read only when both have a
 * usable form. Each failure becomes an error with the same prefix, and success is returned only
 * after OpenSSL confirms the match.
 */
#include "service/update/installer_signature.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include <openssl/evp.h>
#include <openssl/x509.h>

#include "util/crypto.h"
#include "util/owned_fd.h"

namespace pellory {
namespace {

struct PkeyFree {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct MdCtxFree {
  void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};
using PkeyPtr = std::unique_ptr<EVP_PKEY, PkeyFree>;

// Exactly 32 bytes are taken as the raw key; any other length is parsed as a DER public key, which
// for Ed25519 is 44 bytes. Gives null when neither works.
PkeyPtr LoadKey(const std::string& raw) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(raw.data());
  if (raw.size() == 32) {
    return PkeyPtr(EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, bytes, raw.size()));
  }
  PkeyPtr key(d2i_PUBKEY(nullptr, &bytes, static_cast<long>(raw.size())));
  // DER can carry other key types, such as RSA, and those are refused here.
  if (key && EVP_PKEY_id(key.get()) != EVP_PKEY_ED25519) key.reset();
  return key;
}

// The bytes of a regular file of this user, read through one descriptor opened without
// following a symbolic link; Ed25519 signs the whole message at once.
Result<std::string> ReadOwnFile(const std::string& path) {
  // O_NONBLOCK keeps the open from hanging on a named pipe without a writer, which the file type
  // check then refuses.
  OwnedFd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  struct stat info {};
  if (!fd.valid() || ::fstat(fd.get(), &info) != 0) return Error{"cannot read " + path};
  if (!S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) {
    return Error{path + " is not a regular file of this user"};
  }
  std::string content;
  // Only a reservation; the loop reads until the end of the file whatever size was reported.
  content.reserve(static_cast<std::size_t>(info.st_size));
  char chunk[64 * 1024];
  for (;;) {
    ssize_t n = ::read(fd.get(), chunk, sizeof chunk);
    // A signal interrupted the read before any data came, so it is tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Error{"cannot read " + path};
    if (n == 0) return content;
    content.append(chunk, static_cast<std::size_t>(n));
  }
}

}  // namespace

Status VerifyInstallerSignature(const std::string& filePath, const std::string& publicKey,
                                const std::string& signature) {
  constexpr const char* kRefused = "installer signature check failed: ";
  if (publicKey.empty()) return Error{std::string(kRefused) + "this build has no update key"};
  if (signature.empty()) return Error{std::string(kRefused) + "the update has no signature"};
  auto rawKey = crypto::Base64Decode(publicKey);
  // Bad Base64 and an unusable key both end as null and share one message.
  PkeyPtr key = rawKey ? LoadKey(*rawKey) : nullptr;
  if (!key) return Error{std::string(kRefused) + "the update key is not an Ed25519 key"};
  auto rawSignature = crypto::Base64Decode(signature);
  if (!rawSignature || rawSignature->size() != 64) {
    return Error{std::string(kRefused) + "the signature is malformed"};
  }
  auto read = ReadOwnFile(filePath);
  if (!read) return Error{std::string(kRefused) + read.error().message};
  const std::string& content = *read;
  std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
  // Ed25519 does its own hashing, so the digest argument must be null. The results are compared
  // with 1 because OpenSSL can report errors with negative values, which a plain truth test would
  // take as success.
  bool good =
      ctx && EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) == 1 &&
      EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(rawSignature->data()),
                       rawSignature->size(), reinterpret_cast<const unsigned char*>(content.data()),
                       content.size()) == 1;
  if (!good) return Error{std::string(kRefused) + "the signature does not match"};
  return Ok();
}

}  // namespace pellory
