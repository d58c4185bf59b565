#include "bridge/method_table.h"

#include <string>

namespace pellory::detail {

// nlohmann prefixes its messages with "[json.exception.type_error.302] "; the page needs only
// the readable part.
std::string DecoderMessage(const std::exception& e) {
  std::string text = e.what();
  if (text.starts_with("[json.exception.")) {
    if (auto end = text.find("] "); end != std::string::npos) return text.substr(end + 2);
  }
  return text;
}

}  // namespace pellory::detail
