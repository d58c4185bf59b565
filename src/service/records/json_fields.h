#pragma once
// Reading record fields from page JSON with the page's loose rules: a missing or null key keeps
// the field's empty value, a key of the wrong type is an error naming the key.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace pellory::records {

[[noreturn]] void Mismatch(const char* key, const char* want, const nlohmann::json& value);
// The value under `key`, or nullptr when it is missing or null.
const nlohmann::json* Field(const nlohmann::json& j, const char* key);
void ReadText(const nlohmann::json& j, const char* key, std::string& out);
void ReadBool(const nlohmann::json& j, const char* key, bool& out);
std::int64_t AsInt64(const char* key, const nlohmann::json& v);
void ReadInt(const nlohmann::json& j, const char* key, std::int64_t& out);
void ReadTextList(const nlohmann::json& j, const char* key, std::vector<std::string>& out);
void ReadIntMap(const nlohmann::json& j, const char* key, std::map<std::string, std::int64_t>& out);
void RequireObject(const nlohmann::json& j, const char* record);

}  // namespace pellory::records
