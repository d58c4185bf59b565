#pragma once
// One result set as display rows: column names and types, at most 10,000 rendered rows with
// their tokens, and the notices of the limits. Shared by the pool's read path and the consoles.

#include <stop_token>
#include <string_view>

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

// A row larger than this is not read for display (its cells would be cut to 8,192 bytes
// anyway): the reading ends with kRowTooLargeMessage. Full cells have no such cap.
inline constexpr unsigned long kDisplayRowBytes = 64ul << 20;
inline constexpr std::string_view kRowTooLargeMessage =
    "A row of this result is larger than 64 MB, too large to show. Export the result to read it, "
    "or select a part of the large columns (for example LEFT(column, 8192)).";

RenderedRows RenderResultSet(std::stop_token stop, mysql::ResultStream& stream, bool full_cells);

}  // namespace pellory::db
