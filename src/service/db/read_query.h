#pragma once
// The read path of ExecuteQuery: run a query, keep at most 10,000 rendered rows with tokens.

#include <stop_token>
#include <string>

#include "mysql/pool.h"
#include "service/db/query_result.h"

namespace pellory::db {

// Fills columns, types, rows, tokens, rowsTruncated, rawValuesRequired and warning, or only
// `error`. Stops the server's work instead of draining when rows are left over.
QueryResult ReadQuery(std::stop_token stop, mysql::Pool& pool, const std::string& query);

}  // namespace pellory::db
