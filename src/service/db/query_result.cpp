/*
 * Turns a QueryResult into JSON, leaving out the optional keys when they are empty or false and
 * writing the others every time. The set of omitted keys has to match the OptionalKey entries in
 * ContractRecord.
 */
#include "service/db/query_result.h"

namespace pellory {

void to_json(Json& j, const QueryResult& r) {
  j = Json::object();
  if (r.rawValuesRequired) j["rawValuesRequired"] = true;
  if (!r.rowTokens.empty()) j["rowTokens"] = r.rowTokens;
  if (!r.columnTypeNames.empty()) j["columnTypeNames"] = r.columnTypeNames;
  j["rowsTruncated"] = r.rowsTruncated;
  if (!r.sourceQuery.empty()) j["sourceQuery"] = r.sourceQuery;
  if (!r.sourceDatabase.empty()) j["sourceDatabase"] = r.sourceDatabase;
  if (!r.sourceConnectionId.empty()) j["sourceConnectionId"] = r.sourceConnectionId;
  // No columns or rows gives [] and no types gives {}, never null.
  j["columns"] = r.columns.empty() ? Json::array() : Json(r.columns);
  j["columnTypes"] = r.columnTypes.empty() ? Json::object() : Json(r.columnTypes);
  j["rows"] = r.rows.empty() ? Json::array() : Json(r.rows);
  j["error"] = r.error;
  j["warning"] = r.warning;
  j["time"] = r.time;
  j["rowsAffected"] = r.rowsAffected;
  j["isExec"] = r.isExec;
}

}  // namespace pellory
