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

// Serialises compactly; invalid UTF-8 bytes in strings are written as "\udcXX". The ordered form
// keeps members in the order they were set.
std::string DumpByteJson(const Json& value);
std::string DumpByteJson(const nlohmann::ordered_json& value);

// Writes `value` compactly: arrays and objects as JSON, each member name through
// key(out, name) and every other value through leaf(out, value). The byte JSON writer and the
// nested values of exported JSON files are this one walk with their own rules.
template <typename BasicJson, typename Key, typename Leaf>
void AppendJsonTree(std::string& out, const BasicJson& value, const Key& key, const Leaf& leaf) {
  if (value.is_array()) {
    out.push_back('[');
    bool first = true;
    for (const auto& item : value) {
      if (!first) out.push_back(',');
      first = false;
      AppendJsonTree(out, item, key, leaf);
    }
    out.push_back(']');
  } else if (value.is_object()) {
    out.push_back('{');
    bool first = true;
    for (const auto& [name, item] : value.items()) {
      if (!first) out.push_back(',');
      first = false;
      key(out, name);
      out.push_back(':');
      AppendJsonTree(out, item, key, leaf);
    }
    out.push_back('}');
  } else {
    leaf(out, value);
  }
}

// A JSON library message without its "[json.exception.…] " prefix: the readable part only.
std::string JsonErrorText(std::string_view what);

// How AppendJsonString escapes beyond what JSON needs. kHtmlSafe also escapes <, >, &, U+2028
// and U+2029, so the text is safe inside HTML and JavaScript source (exported JSON files).
enum class JsonStringStyle { kPlain, kHtmlSafe };

// Appends `text` as a JSON string literal (with quotes) using the same byte rule.
void AppendJsonString(std::string& out, std::string_view text,
                      JsonStringStyle style = JsonStringStyle::kPlain);

}  // namespace pellory
