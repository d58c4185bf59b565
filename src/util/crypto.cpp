/*
 * Encrypts and decrypts strings with AES-256-CBC, carrying the ciphertext as Base64. Encryption
 * pads, runs the cipher and encodes; decryption undoes these steps in reverse, checking the data
 * at each one. RunCipher serves both directions and knows nothing of padding, so its callers must
 * hand it whole blocks. Bad input comes back as an Error.
 */
#include "util/crypto.h"

#include <algorithm>
#include <memory>

#include <fmt/format.h>
#include <openssl/evp.h>

namespace pellory::crypto {
namespace {

constexpr std::string_view kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

struct CipherCtxFree {
  void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};

Result<std::string> RunCipher(std::string_view input, std::string_view key, std::string_view iv,
                              bool encrypt) {
  // OpenSSL gets bare pointers and reads 32 key bytes and 16 IV bytes, so shorter views must be
  // stopped here.
  if (key.size() != 32) return Error{"invalid aes key length"};
  if (iv.size() != 16) return Error{"invalid aes iv length"};
  std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree> ctx(EVP_CIPHER_CTX_new());
  if (!ctx) return Error{"aes: out of memory"};
  const auto* k = reinterpret_cast<const unsigned char*>(key.data());
  const auto* v = reinterpret_cast<const unsigned char*>(iv.data());
  if (EVP_CipherInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr, k, v, encrypt ? 1 : 0) != 1) {
    return Error{"aes: init failed"};
  }
  EVP_CIPHER_CTX_set_padding(ctx.get(), 0);  // PKCS #7 is applied by hand to report its errors
  // One spare block covers the most that EVP_CipherUpdate may write; the resize below trims to the
  // bytes really produced.
  std::string out(input.size() + 16, '\0');
  int written = 0;
  int final_written = 0;
  auto* dst = reinterpret_cast<unsigned char*>(out.data());
  if (EVP_CipherUpdate(ctx.get(), dst, &written,
                       reinterpret_cast<const unsigned char*>(input.data()),
                       static_cast<int>(input.size())) != 1 ||
      EVP_CipherFinal_ex(ctx.get(), dst + written, &final_written) != 1) {
    return Error{"aes: cipher failed"};
  }
  out.resize(static_cast<std::size_t>(written + final_written));
  return out;
}

}  // namespace

// The block size must be 1 to 255, because the padding length is stored in one byte. Padding is
// never empty: with a block of 16, 13 bytes gain three bytes of value 3, and 16 bytes gain sixteen
// of value 16.
std::string Pkcs7Pad(std::string_view data, std::size_t block) {
  std::size_t padding = block - data.size() % block;
  std::string out(data);
  out.append(padding, static_cast<char>(padding));
  return out;
}

Result<std::string> Pkcs7Unpad(std::string_view data, std::size_t block) {
  if (data.empty() || data.size() % block != 0) return Error{"invalid pkcs7 data length"};
  auto padding = static_cast<unsigned char>(data.back());
  // These limits also keep the subtraction below from wrapping round.
  if (padding == 0 || padding > block || padding > data.size()) {
    return Error{"invalid pkcs7 padding"};
  }
  // With 16 bytes of data ending in 5, indexes 11 to 15 must all hold 5.
  for (std::size_t i = data.size() - padding; i < data.size(); ++i) {
    if (static_cast<unsigned char>(data[i]) != padding) return Error{"invalid pkcs7 padding bytes"};
  }
  return std::string(data.substr(0, data.size() - padding));
}

std::string Base64Encode(std::string_view data) {
  // Each started group of 3 bytes takes 4 characters: 5 bytes give 2 groups, so 8 characters plus
  // the NUL, which the resize drops.
  std::string out(4 * ((data.size() + 2) / 3) + 1, '\0');  // EVP_EncodeBlock adds a NUL
  int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                reinterpret_cast<const unsigned char*>(data.data()),
                                static_cast<int>(data.size()));
  out.resize(static_cast<std::size_t>(written));
  return out;
}

Result<std::string> Base64Decode(std::string_view text) {
  // EVP_DecodeBlock skips white space and cannot say where the text went wrong, so the text is
  // checked first: the first offending byte is reported, a short last group at the text's end.
  auto illegal = [](std::size_t at) {
    return Error{fmt::format("illegal base64 data at input byte {}", at)};
  };
  const std::size_t size = text.size();
  // The alphabet has no "=", so in well-formed padded text this finds the first padding character.
  const std::size_t bad = text.find_first_not_of(kAlphabet);
  std::size_t padding = 0;
  if (bad == std::string_view::npos) {
    if (size % 4 != 0) return illegal(size);
  } else {
    // A group needs at least two characters before "=", since one carries only 6 bits, less than a
    // byte.
    if (text[bad] != '=' || bad % 4 < 2) return illegal(bad);
    // For "TQ==", bad is 2, so the group ends at 2 - 2 + 4 = 4 and padding is 2.
    const std::size_t group_end = bad - bad % 4 + 4;
    for (std::size_t at = bad; at < group_end; ++at) {
      if (at >= size || text[at] != '=') return illegal(std::min(at, size));
    }
    // Padding may only close the text: "TQ==TQ==" is refused at byte 4.
    if (group_end != size) return illegal(group_end);
    padding = group_end - bad;
  }
  std::string out(size / 4 * 3, '\0');
  if (size > 0 && EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                  reinterpret_cast<const unsigned char*>(text.data()),
                                  static_cast<int>(size)) < 0) {
    return illegal(0);
  }
  // EVP_DecodeBlock decodes "=" as zero bits and yields 3 bytes for every group, so the surplus is
  // cut: "TQ==" keeps 3 - 2 = 1 byte.
  out.resize(out.size() - padding);
  return out;
}

Result<std::string> AesCbcEncryptBase64(std::string_view plain, std::string_view key,
                                        std::string_view iv) {
  // The padded temporary lives until this full expression ends, so the view RunCipher receives
  // stays valid throughout the call.
  auto cipher = RunCipher(Pkcs7Pad(plain), key, iv, true);
  if (!cipher) return cipher.error();
  return Base64Encode(*cipher);
}

Result<std::string> AesCbcDecryptBase64(std::string_view base64, std::string_view key,
                                        std::string_view iv) {
  auto cipher = Base64Decode(base64);
  if (!cipher) return cipher.error();
  // Padding makes even an empty plaintext one block long, so empty ciphertext can't be a valid
  // result of encryption.
  if (cipher->empty() || cipher->size() % 16 != 0) {
    return Error{"invalid aes cbc ciphertext length"};
  }
  auto plain = RunCipher(*cipher, key, iv, false);
  if (!plain) return plain.error();
  return Pkcs7Unpad(*plain);
}

Result<std::string> HexDecode(std::string_view hex) {
  // An even length is what lets the loop read hex[i + 1] without a bounds check; empty text gives
  // an empty result.
  if (hex.size() % 2 != 0) return Error{"hex text has an odd length"};
  std::string out;
  out.reserve(hex.size() / 2);
  auto digit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    int hi = digit(hex[i]);
    int lo = digit(hex[i + 1]);
    if (hi < 0 || lo < 0) return Error{"hex text has a character that is not a hex digit"};
    // "4f" gives 4 * 16 + 15 = 79, the byte for "O".
    out += static_cast<char>(hi * 16 + lo);
  }
  return out;
}

}  // namespace pellory::crypto
