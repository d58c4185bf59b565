#pragma once
// AES-256-CBC with PKCS #7 padding and standard Base64, as the usage-report endpoint speaks it.

#include <string>
#include <string_view>

#include "util/result.h"

namespace pellory::crypto {

std::string Pkcs7Pad(std::string_view data, std::size_t block = 16);
Result<std::string> Pkcs7Unpad(std::string_view data, std::size_t block = 16);

std::string Base64Encode(std::string_view data);
Result<std::string> Base64Decode(std::string_view text);

// key: 32 bytes, iv: 16 bytes. Encrypt pads; decrypt checks length and removes padding.
Result<std::string> AesCbcEncryptBase64(std::string_view plain, std::string_view key,
                                        std::string_view iv);
Result<std::string> AesCbcDecryptBase64(std::string_view base64, std::string_view key,
                                        std::string_view iv);

// Decodes a hex text (build settings carry key material as hex).
Result<std::string> HexDecode(std::string_view hex);

}  // namespace pellory::crypto
