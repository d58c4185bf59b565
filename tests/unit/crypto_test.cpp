/*
 * Checks padding, Base64, AES-CBC and hex decoding against fixed results, exact error texts and
 * round trips. The AES tests use the Base64 helpers too, since ciphertext is passed as Base64
 * text.
 */
#include "util/crypto.h"

#include <gtest/gtest.h>

namespace pellory::crypto {
namespace {

// 32 bytes select AES-256, and the IV is one 16-byte block.
const std::string kKey(32, 'k');
const std::string kIv(16, 'i');

TEST(Pkcs7, PadsToFullBlocks) {
  // Each padding byte holds the padding length: three bytes of text need 13 more, so 13 bytes of
  // 0x0d.
  EXPECT_EQ(Pkcs7Pad(""), std::string(16, '\x10'));
  EXPECT_EQ(Pkcs7Pad("abc"), "abc" + std::string(13, '\x0d'));
  EXPECT_EQ(Pkcs7Pad(std::string(16, 'x')).size(), 32u);  // a whole block of padding
}

TEST(Pkcs7, UnpadErrors) {
  struct Case {
    std::string data;
    const char* error;
  };
  // The last byte must be from 1 to 16, so 0 and 0x11 (17) fail. In the final case it claims two
  // bytes of padding, but the byte before it is 1 instead of 2.
  const Case cases[] = {
      {"", "invalid pkcs7 data length"},
      {std::string(15, '\x01'), "invalid pkcs7 data length"},
      {std::string(15, 'a') + '\0', "invalid pkcs7 padding"},
      {std::string(15, 'a') + '\x11', "invalid pkcs7 padding"},
      {std::string(14, 'a') + "\x01\x02", "invalid pkcs7 padding bytes"},
  };
  for (const auto& c : cases) {
    auto result = Pkcs7Unpad(c.data);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().message, c.error);
  }
  EXPECT_EQ(*Pkcs7Unpad(std::string(14, 'a') + "\x02\x02"), std::string(14, 'a'));
}

TEST(Base64, KnownVectorsAndErrors) {
  const std::pair<std::string, std::string> vectors[] = {
      {"", ""},        {"f", "Zg=="},        {"fo", "Zm8="},
      {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {std::string("\xff\x00\x10", 3), "/wAQ"}};
  for (const auto& [plain, encoded] : vectors) {
    EXPECT_EQ(Base64Encode(plain), encoded);
    EXPECT_EQ(*Base64Decode(encoded), plain);
  }
  // The first byte at fault; a short last group fails at the end of the text.
  const std::pair<std::string, int> bad[] = {
      {"Zg=", 3},   {"Z===", 1},  {"Zm9v!A==", 4}, {"=Zm9", 0}, {"Zg==Zg==", 4},
      {"Zm9 v", 3}, {" Zm9v", 0}, {"Zm9v\n", 4},   {"Zm9", 3},  {"Zm=v", 3}};
  // In "Zg==Zg==" the text goes on after its padding, at byte 4. In "Zm=v" the second '=' is
  // missing at byte 3.
  for (const auto& [text, at] : bad) {
    auto decoded = Base64Decode(text);
    ASSERT_FALSE(decoded.ok()) << text;
    EXPECT_EQ(decoded.error().message, "illegal base64 data at input byte " + std::to_string(at))
        << text;
  }
}

TEST(AesCbc, MatchesOpenSslCommandLine) {
  // printf '{"a":1}' | openssl enc -aes-256-cbc -K <hex 'k'*32> -iv <hex 'i'*16> -base64
  EXPECT_EQ(*AesCbcEncryptBase64(R"({"a":1})", kKey, kIv), "qnp6RwW1iqwll5pLwboFWQ==");
}

TEST(AesCbc, RoundTripAndLengthError) {
  // The lengths cover no data, part of a block, exactly one block and several blocks.
  for (std::string plain :
       {std::string(), std::string("x"), std::string(16, 'y'), std::string(100, 'z')}) {
    auto sealed = AesCbcEncryptBase64(plain, kKey, kIv);
    ASSERT_TRUE(sealed.ok());
    EXPECT_EQ(*AesCbcDecryptBase64(*sealed, kKey, kIv), plain);
  }
  // Ten bytes are not a multiple of 16.
  auto short_cipher = AesCbcDecryptBase64(Base64Encode("0123456789"), kKey, kIv);
  ASSERT_FALSE(short_cipher.ok());
  EXPECT_EQ(short_cipher.error().message, "invalid aes cbc ciphertext length");
  // Even an empty text encrypts to one block of padding, so a ciphertext of no bytes is an error.
  auto empty_cipher = AesCbcDecryptBase64("", kKey, kIv);
  EXPECT_EQ(empty_cipher.error().message, "invalid aes cbc ciphertext length");
  // Right length, wrong key: the padding check catches it (or, rarely, gives other bytes).
  auto sealed = AesCbcEncryptBase64("hello", kKey, kIv);
  auto wrong = AesCbcDecryptBase64(*sealed, std::string(32, 'q'), kIv);
  EXPECT_TRUE(!wrong.ok() || *wrong != "hello");
}

TEST(Hex, DecodesAndRejects) {
  // The explicit length keeps the leading zero byte, which would otherwise end the string.
  EXPECT_EQ(*HexDecode("00ff7A"), std::string("\x00\xff\x7a", 3));
  // An odd number of digits leaves half a byte.
  EXPECT_FALSE(HexDecode("abc").ok());
  EXPECT_FALSE(HexDecode("zz").ok());
}

}  // namespace
}  // namespace pellory::crypto
