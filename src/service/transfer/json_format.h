#pragma once
// JSON files of exported results: one array of row objects, no white space. Strings are
// written HTML-safe (<, >, &, U+2028 and U+2029 escaped), so a file can be embedded in a page.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "service/transfer/export_value.h"

namespace pellory::transfer {

// {"$binary":"<standard Base64>","$encoding":"base64"}
void AppendJsonBinary(std::string& out, std::string_view bytes);

// A number, string, binary object, true/false or null; `binary` marks a column whose bytes are
// always written as a binary object.
void AppendJsonValue(std::string& out, const ExportValue& value, bool binary);

// The object of one row. Keys are the column names in ascending byte order; of columns that
// share a name, the later one gives the value.
class JsonRowWriter {
 public:
  explicit JsonRowWriter(const std::vector<std::string>& names);
  void Append(std::string& out, std::span<const ExportValue> row,
              const std::vector<bool>& binary) const;

 private:
  std::vector<std::pair<std::string, std::size_t>> keys_;  // "\"name\":" and its column
};

}  // namespace pellory::transfer
