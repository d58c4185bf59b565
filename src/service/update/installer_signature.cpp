#include "service/update/installer_signature.h"

#include <fstream>
#include <iterator>
#include <memory>

#include <openssl/evp.h>
#include <openssl/x509.h>

#include "util/crypto.h"

namespace pellory {
namespace {

struct PkeyFree {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct MdCtxFree {
  void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};
using PkeyPtr = std::unique_ptr<EVP_PKEY, PkeyFree>;

PkeyPtr LoadKey(const std::string& raw) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(raw.data());
  if (raw.size() == 32) {
    return PkeyPtr(EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, bytes, raw.size()));
  }
  PkeyPtr key(d2i_PUBKEY(nullptr, &bytes, static_cast<long>(raw.size())));
  if (key && EVP_PKEY_id(key.get()) != EVP_PKEY_ED25519) key.reset();
  return key;
}

}  // namespace

Status VerifyInstallerSignature(const std::string& filePath, const std::string& publicKey,
                                const std::string& signature) {
  constexpr const char* kRefused = "installer signature check failed: ";
  if (publicKey.empty()) return Error{std::string(kRefused) + "this build has no update key"};
  if (signature.empty()) return Error{std::string(kRefused) + "the update has no signature"};
  auto rawKey = crypto::Base64Decode(publicKey);
  PkeyPtr key = rawKey ? LoadKey(*rawKey) : nullptr;
  if (!key) return Error{std::string(kRefused) + "the update key is not an Ed25519 key"};
  auto rawSignature = crypto::Base64Decode(signature);
  if (!rawSignature || rawSignature->size() != 64) {
    return Error{std::string(kRefused) + "the signature is malformed"};
  }
  std::ifstream in(filePath, std::ios::binary);
  if (!in) return Error{std::string(kRefused) + "cannot read " + filePath};
  // Ed25519 signs the whole message at once.
  std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
  bool good =
      ctx && EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) == 1 &&
      EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(rawSignature->data()),
                       rawSignature->size(), reinterpret_cast<const unsigned char*>(content.data()),
                       content.size()) == 1;
  if (!good) return Error{std::string(kRefused) + "the signature does not match"};
  return Ok();
}

}  // namespace pellory
