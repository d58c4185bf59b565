/*
 * Turns rows of ExportValue into JSON text appended to the caller's string. JsonRowWriter prepares
 * the sorted, escaped keys once, and Append then pairs them with the values of each row.
 * AppendJsonValue picks the form by the variant's alternative; nested values come back to it leaf
 * by leaf through SnapshotValue, so they follow the same rules as plain cells.
 */
#include "service/transfer/json_format.h"

#include <map>

#include "util/crypto.h"
#include "util/json_text.h"
#include "util/utf8_text.h"
#include "values/cell_value.h"

namespace pellory::transfer {
namespace {

// Integers beyond ±(2^53 - 1) lose digits in a JavaScript number, so they go as strings.
constexpr std::int64_t kMaxSafeInteger = 9007199254740991;

// Joins the lambdas into one callable, so that std::visit selects by type; an alternative that no
// lambda accepts does not compile.
template <class... Ts>
struct Overloaded : Ts... {
  using Ts::operator()...;
};

// Bytes that are not valid UTF-8 cannot stand in a JSON string, so they become a binary object
// even in a column not marked binary.
void AppendJsonBytes(std::string& out, std::string_view bytes, bool binary) {
  if (!binary && IsValidUtf8(bytes)) {
    AppendJsonString(out, bytes, JsonStringStyle::kHtmlSafe);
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
  AppendJsonTree(
      out, value,
      [](std::string& to, const std::string& name) {
        AppendJsonString(to, ReplaceInvalidUtf8(name), JsonStringStyle::kHtmlSafe);
      },
      [](std::string& to, const Json& leaf) { AppendJsonValue(to, SnapshotValue(leaf), false); });
}

}  // namespace

// The bytes "abc" give {"$binary":"YWJj","$encoding":"base64"}; Base64 has no quotes or
// backslashes, so nothing needs escaping.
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
            // 9007199254740991 is written bare, 9007199254740992 between quotes.
            AppendInteger(out, v >= -kMaxSafeInteger && v <= kMaxSafeInteger, std::to_string(v));
          },
          [&](std::uint64_t v) {
            AppendInteger(out, v <= static_cast<std::uint64_t>(kMaxSafeInteger), std::to_string(v));
          },
          [&](const FloatValue& v) { out += values::FloatJsonText(v.value, v.bits); },
          [&](const DateTimeValue& v) {
            AppendJsonString(out, v.text, JsonStringStyle::kHtmlSafe);
          },
          [&](const BytesValue& v) { AppendJsonBytes(out, v.bytes, binary); },
          [&](const BoolValue& v) { out += v.value ? "true" : "false"; },
          [&](const OtherValue& v) { AppendNestedJson(out, *v.json); },
      },
      value);
}

JsonRowWriter::JsonRowWriter(const std::vector<std::string>& names) {
  // std::string orders by unsigned bytes; assigning again lets the later column win.
  std::map<std::string, std::size_t> last;
  // Names id, a, id leave a at column 1 and id at column 2, so the row 1, 2, 3 becomes
  // {"a":2,"id":3}.
  for (std::size_t i = 0; i < names.size(); ++i) last[names[i]] = i;
  keys_.reserve(last.size());
  for (const auto& [name, column] : last) {
    std::string key;
    AppendJsonString(key, IsValidUtf8(name) ? name : ReplaceInvalidUtf8(name),
                     JsonStringStyle::kHtmlSafe);
    key.push_back(':');
    keys_.emplace_back(std::move(key), column);
  }
}

// The row must have a value for every name given to the constructor, since the index is not
// checked; a `binary` shorter than the row counts as false for the rest.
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
