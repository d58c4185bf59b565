/*
 * Reads typed values out of JSON objects into record fields. The Read functions look a key up
 * through Field and leave `out` untouched when it is missing or null; a value of the wrong type
 * ends in Mismatch, which throws nlohmann's type_error for the caller to catch.
 */
#include "service/records/json_fields.h"

#include <cmath>

#include <fmt/format.h>

namespace pellory::records {

using nlohmann::json;

[[noreturn]] void Mismatch(const char* key, const char* want, const json& value) {
  throw json::type_error::create(
      302, fmt::format("key \"{}\" must be {}, but is {}", key, want, value.type_name()), &value);
}

// The pointer refers into `j` and is valid only while `j` lives unchanged.
const json* Field(const json& j, const char* key) {
  auto it = j.find(key);
  if (it == j.end() || it->is_null()) return nullptr;
  return &*it;
}

void ReadText(const json& j, const char* key, std::string& out) {
  if (const json* v = Field(j, key)) {
    if (!v->is_string()) Mismatch(key, "a string", *v);
    out = v->get<std::string>();
  }
}

void ReadBool(const json& j, const char* key, bool& out) {
  if (const json* v = Field(j, key)) {
    if (!v->is_boolean()) Mismatch(key, "a boolean", *v);
    out = v->get<bool>();
  }
}

std::int64_t AsInt64(const char* key, const json& v) {
  if (v.is_number_integer()) return v.get<std::int64_t>();
  if (v.is_number_float()) {
    // The page sends plain numbers; 1e3 is an integer, 1.5 is not.
    double d = v.get<double>();
    // The bound lies just under 2^63, about 9.22e18, beyond which the cast would be undefined. NaN
    // fails the first test and infinity the second.
    if (std::trunc(d) == d && std::fabs(d) < 9.2e18) return static_cast<std::int64_t>(d);
    Mismatch(key, "an integer", v);
  }
  Mismatch(key, "a number", v);
}

void ReadInt(const json& j, const char* key, std::int64_t& out) {
  if (const json* v = Field(j, key)) out = AsInt64(key, *v);
}

void ReadTextList(const json& j, const char* key, std::vector<std::string>& out) {
  if (const json* v = Field(j, key)) {
    if (!v->is_array()) Mismatch(key, "an array", *v);
    // The list replaces what `out` held. A bad item throws midway, leaving the items before it in
    // `out`.
    out.clear();
    for (const auto& item : *v) {
      if (!item.is_string()) Mismatch(key, "an array of strings", item);
      out.push_back(item.get<std::string>());
    }
  }
}

void ReadIntMap(const json& j, const char* key, std::map<std::string, std::int64_t>& out) {
  if (const json* v = Field(j, key)) {
    if (!v->is_object()) Mismatch(key, "an object", *v);
    out.clear();
    // Errors name the map's key, not the entry inside it.
    for (const auto& [name, item] : v->items()) out[name] = AsInt64(key, item);
  }
}

// Without this check an array or a text would pass as an empty record, because find on a
// non-object returns end() and each field would look missing.
void RequireObject(const json& j, const char* record) {
  if (!j.is_object()) {
    throw json::type_error::create(
        302, fmt::format("{} must be an object, but is {}", record, j.type_name()), &j);
  }
}

}  // namespace pellory::records
