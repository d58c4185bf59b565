#include "service/records/connection_config.h"

#include "util/json_text.h"

namespace pellory {

std::string ConnectionConfigText(const ConnectionConfig& config) {
  // An ordered document keeps the field list's key order, which the stored file relies on.
  nlohmann::ordered_json document;
  records::Write(document, config);
  return DumpByteJson(document);
}

}  // namespace pellory
