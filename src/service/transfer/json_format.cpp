#include "service/transfer/json_format.h"

#include <array>
#include <map>

#include "util/crypto.h"
#include "util/utf8_text.h"
#include "values/cell_value.h"

namespace pellory::transfer {
namespace {

// Integers beyond ±(2^53 - 1) lose digits in a JavaScript number, so they go as strings.
constexpr std::int64_t kMaxSafeInteger = 9007199254740991;

template <class... Ts>
struct Overloaded : Ts... {
  using Ts::operator()...;
};

// The escape of byte `c` at the start of `rest`, or nullptr when it is written as it is.
// Writes the escape's length in bytes of input to `used`.
const char* EscapeOf(std::string_view rest, std::size_t& used, char (&scratch)[8]) {
  static constexpr char kHex[] = "0123456789abcdef";
  auto c = static_cast<unsigned char>(rest[0]);
  used = 1;
  switch (c) {
    case '"':
      return "\\\"";
    case '\\':
      return "\\\\";
    case '\b':
      return "\\b";
    case '\f':
      return "\\f";
    case '\n':
      return "\\n";
    case '\r':
      return "\\r";
    case '\t':
      return "\\t";
    case '<':
      return "\\u003c";
    case '>':
      return "\\u003e";
    case '&':
      return "\\u0026";
    case 0xE2:
      // U+2028 and U+2029 end lines in JavaScript source.
      if (rest.size() >= 3 && static_cast<unsigned char>(rest[1]) == 0x80) {
        auto last = static_cast<unsigned char>(rest[2]);
        if (last == 0xA8 || last == 0xA9) {
          used = 3;
          return last == 0xA8 ? "\\u2028" : "\\u2029";
        }
      }
      return nullptr;
    default:
      if (c >= 0x20) return nullptr;
      scratch[0] = '\\';
      scratch[1] = 'u';
      scratch[2] = '0';
      scratch[3] = '0';
      scratch[4] = kHex[c >> 4];
      scratch[5] = kHex[c & 15];
      scratch[6] = '\0';
      return scratch;
  }
}

void AppendJsonBytes(std::string& out, std::string_view bytes, bool binary) {
  if (!binary && IsUtf8Text(bytes)) {
    AppendJsonText(out, bytes);
  } else {
    AppendJsonBinary(out, bytes);
  }
}

void AppendInteger(std::string& out, bool safe, const std::string& digits) {
  if (safe) {
    out += digits;
  } else {
    out.push_back('"');
    out += digits;
    out.push_back('"');
  }
}

// A snapshot value of no simple kind (an object or array the page sent), written as JSON with
// the same string and number rules as the rest of the file.
void AppendNestedJson(std::string& out, const Json& value) {
  switch (value.type()) {
    case Json::value_t::object: {
      out.push_back('{');
      bool first = true;
      for (const auto& [key, item] : value.items()) {
        if (!first) out.push_back(',');
        first = false;
        AppendJsonText(out, ReplaceInvalidUtf8(key));
        out.push_back(':');
        AppendNestedJson(out, item);
      }
      out.push_back('}');
      return;
    }
    case Json::value_t::array: {
      out.push_back('[');
      for (std::size_t i = 0; i < value.size(); ++i) {
        if (i > 0) out.push_back(',');
        AppendNestedJson(out, value[i]);
      }
      out.push_back(']');
      return;
    }
    default:
      AppendJsonValue(out, SnapshotValue(value), false);
  }
}

}  // namespace

void AppendJsonText(std::string& out, std::string_view text) {
  // Bytes that may start an escape; everything else is copied in runs.
  static constexpr auto kSpecial = [] {
    std::array<bool, 256> special{};
    for (int c = 0; c < 0x20; ++c) special[c] = true;
    for (char c : std::string_view("\"\\<>&\xE2")) special[static_cast<unsigned char>(c)] = true;
    return special;
  }();
  out.push_back('"');
  char scratch[8];
  std::size_t plain = 0;  // start of the run of bytes written as they are
  for (std::size_t at = 0; at < text.size();) {
    if (!kSpecial[static_cast<unsigned char>(text[at])]) {
      ++at;
      continue;
    }
    std::size_t used = 1;
    const char* escape = EscapeOf(text.substr(at), used, scratch);
    if (escape == nullptr) {
      ++at;
      continue;
    }
    out.append(text.substr(plain, at - plain));
    out.append(escape);
    at += used;
    plain = at;
  }
  out.append(text.substr(plain));
  out.push_back('"');
}

void AppendJsonBinary(std::string& out, std::string_view bytes) {
  out += R"({"$binary":")";
  out += crypto::Base64Encode(bytes);
  out += R"(","$encoding":"base64"})";
}

void AppendJsonValue(std::string& out, const ExportValue& value, bool binary) {
  std::visit(
      Overloaded{
          [&](std::monostate) { out += "null"; },
          [&](std::int64_t v) {
            AppendInteger(out, v >= -kMaxSafeInteger && v <= kMaxSafeInteger, std::to_string(v));
          },
          [&](std::uint64_t v) {
            AppendInteger(out, v <= static_cast<std::uint64_t>(kMaxSafeInteger), std::to_string(v));
          },
          [&](const FloatValue& v) { out += values::FloatJsonText(v.value, v.bits); },
          [&](const DateTimeValue& v) { AppendJsonText(out, v.text); },
          [&](const BytesValue& v) { AppendJsonBytes(out, v.bytes, binary); },
          [&](const BoolValue& v) { out += v.value ? "true" : "false"; },
          [&](const OtherValue& v) { AppendNestedJson(out, *v.json); },
      },
      value);
}

JsonRowWriter::JsonRowWriter(const std::vector<std::string>& names) {
  // std::string orders by unsigned bytes; assigning again lets the later column win.
  std::map<std::string, std::size_t> last;
  for (std::size_t i = 0; i < names.size(); ++i) last[names[i]] = i;
  keys_.reserve(last.size());
  for (const auto& [name, column] : last) {
    std::string key;
    AppendJsonText(key, IsValidUtf8(name) ? name : ReplaceInvalidUtf8(name));
    key.push_back(':');
    keys_.emplace_back(std::move(key), column);
  }
}

void JsonRowWriter::Append(std::string& out, std::span<const ExportValue> row,
                           const std::vector<bool>& binary) const {
  out.push_back('{');
  for (std::size_t k = 0; k < keys_.size(); ++k) {
    if (k > 0) out.push_back(',');
    const auto& [key, column] = keys_[k];
    out += key;
    AppendJsonValue(out, row[column], column < binary.size() && binary[column]);
  }
  out.push_back('}');
}

}  // namespace pellory::transfer
