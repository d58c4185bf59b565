#pragma once
// JSON text that carries arbitrary bytes: a byte that is not part of valid UTF-8 travels as the
// lone surrogate U+DC80–U+DCFF of the same low byte (JSON "\udcXX") and turns back into that byte
// on the way in. File contents and dumps cross the bridge byte for byte this way.

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "util/result.h"

namespace pellory {

using Json = nlohmann::json;

// Parses JSON text; lone "\udc80".."\udcff" escapes become raw bytes 0x80..0xFF.
Result<Json> ParseByteJson(std::string_view text);

// Serialises compactly; invalid UTF-8 bytes in strings are written as "\udcXX".
std::string DumpByteJson(const Json& value);

// A JSON library message without its "[json.exception.…] " prefix: the readable part only.
std::string JsonErrorText(std::string_view what);

// Appends `text` as a JSON string literal (with quotes) using the same byte rule.
void AppendJsonString(std::string& out, std::string_view text);

}  // namespace pellory
