#pragma once
// The result of one ExecuteQuery call.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "util/json_text.h"

namespace pellory {

struct QueryResult {
  bool rawValuesRequired = false;            // optional
  std::vector<std::string> rowTokens;        // optional
  std::vector<std::string> columnTypeNames;  // optional
  bool rowsTruncated = false;
  std::string sourceQuery;         // optional
  std::string sourceDatabase;      // optional
  std::string sourceConnectionId;  // optional
  std::vector<std::string> columns;
  std::map<std::string, std::string> columnTypes;
  std::vector<std::vector<Json>> rows;
  std::string error;
  std::string warning;
  std::int64_t time = 0;
  std::int64_t rowsAffected = 0;
  bool isExec = false;

  static QueryResult Failed(std::string message) {
    QueryResult result;
    result.error = std::move(message);
    return result;
  }
};

void to_json(Json& j, const QueryResult& r);

}  // namespace pellory
