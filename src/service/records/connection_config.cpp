#include "service/records/connection_config.h"

#include "util/json_text.h"

namespace pellory {
namespace {

void AppendValue(std::string& out, const std::string& v) {
  AppendJsonString(out, v);
}
void AppendValue(std::string& out, bool v) {
  out.append(v ? "true" : "false");
}
void AppendValue(std::string& out, std::int64_t v) {
  out.append(std::to_string(v));
}
void AppendValue(std::string& out, const std::vector<std::string>& list) {
  out.push_back('[');
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (i > 0) out.push_back(',');
    AppendJsonString(out, list[i]);
  }
  out.push_back(']');
}
void AppendValue(std::string& out, const std::map<std::string, std::int64_t>& map) {
  out.push_back('{');
  bool first = true;
  for (const auto& [name, value] : map) {
    if (!first) out.push_back(',');
    first = false;
    AppendJsonString(out, name);
    out.push_back(':');
    out.append(std::to_string(value));
  }
  out.push_back('}');
}

}  // namespace

std::string ConnectionConfigText(const ConnectionConfig& config) {
  std::string out = "{";
  bool first = true;
  records::ForEachPresent(config, [&](const char* key, const auto& value) {
    if (!first) out.push_back(',');
    first = false;
    AppendJsonString(out, key);
    out.push_back(':');
    AppendValue(out, value);
  });
  out.push_back('}');
  return out;
}

}  // namespace pellory
