#pragma once
// One result set as display rows: column names and types, at most 10,000 rendered rows with
// their tokens, and the notices of the limits. Shared by the pool's read path and the consoles.

#include <stop_token>

#include "mysql/result_stream.h"
#include "service/db/query_result.h"

namespace pellory::db {

// How the reading ended. For kLimited and kStopped the stream still holds unread rows: the
// caller abandons or drains them.
enum class RowsEnd { kComplete, kLimited, kStopped, kFailed };

struct RenderedRows {
  QueryResult result;  // only `error` when kFailed
  RowsEnd end = RowsEnd::kComplete;
};

RenderedRows RenderResultSet(std::stop_token stop, mysql::ResultStream& stream, bool full_cells);

}  // namespace pellory::db
