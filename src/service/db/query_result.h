/*
 * Carries the outcome of a query, whether it returned rows or changed them, together with the
 * field list that describes its JSON keys. A non-empty `error` marks a failure.
 */
#pragma once
// The result of one ExecuteQuery call.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "service/records/record.h"
#include "util/json_text.h"

namespace pellory {

struct QueryResult {
  bool rawValuesRequired = false;            // optional
  // One token for each entry of `rows`, in the same order.
  std::vector<std::string> rowTokens;        // optional
  // By column position, so it stays complete when two columns share a name. For columns a, a it
  // has two entries while the columnTypes map has one, holding the type of the last.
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

  // The other fields keep their defaults, so a failure carries no partial rows and isExec is
  // false.
  static QueryResult Failed(std::string message) {
    QueryResult result;
    result.error = std::move(message);
    return result;
  }
};

// The pointer is never read; its type alone selects this overload.
constexpr auto ContractRecord(const QueryResult*) {
  using R = QueryResult;
  return records::Describe<R>(
      "QueryResult", records::OptionalKey("rawValuesRequired", &R::rawValuesRequired),
      records::OptionalKey("rowTokens", &R::rowTokens),
      records::OptionalKey("columnTypeNames", &R::columnTypeNames),
      records::Key("rowsTruncated", &R::rowsTruncated),
      records::OptionalKey("sourceQuery", &R::sourceQuery),
      records::OptionalKey("sourceDatabase", &R::sourceDatabase),
      records::OptionalKey("sourceConnectionId", &R::sourceConnectionId),
      records::Key("columns", &R::columns), records::Key("columnTypes", &R::columnTypes),
      // Display values: null, numbers and texts as the backend rendered them.
      records::Key("rows", &R::rows), records::Key("error", &R::error),
      records::Key("warning", &R::warning), records::Key("time", &R::time),
      records::Key("rowsAffected", &R::rowsAffected), records::Key("isExec", &R::isExec));
}

}  // namespace pellory
