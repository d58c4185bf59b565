#include "service/db/read_query.h"

#include "mysql/cancel.h"
#include "mysql/statement_gate.h"
#include "service/db/render_result.h"
#include "values/cell_value.h"

namespace pellory::db {
namespace {

// Runs the row loop on a leased connection; leftovers are abandoned, never drained. Every
// failure is an error, so that the caller can tell a stopped statement from a finished one.
Result<QueryResult> ReadRows(std::stop_token stop, mysql::Lease& lease, const std::string& query) {
  if (Status gated = mysql::GateStatement(lease, query); !gated.ok()) return gated.error();
  auto stream = lease->Query(query);
  if (stop.stop_requested()) {
    // The stop's kill is on its way; the rest is not read.
    if (stream.ok()) stream->Abandon();
    return mysql::CancelledError();
  }
  if (!stream.ok()) return stream.error();

  bool full_cells = query.find(values::kFullCellsMarker) != std::string::npos;
  RenderedRows read = RenderResultSet(stop, *stream, full_cells);
  switch (read.end) {
    case RowsEnd::kStopped:
      stream->Abandon();
      return mysql::CancelledError();
    case RowsEnd::kLimited:
      // The rest is not wanted: stop the server instead of reading on.
      mysql::AbandonStatement(lease, *stream);
      break;
    case RowsEnd::kFailed:
      return Error{std::move(read.result.error)};
    case RowsEnd::kComplete:
      break;
  }
  return std::move(read.result);
}

}  // namespace

QueryResult ReadQuery(std::stop_token stop, mysql::Pool& pool, const std::string& query) {
  auto read = mysql::RunStoppable(
      stop, pool, [&](mysql::Lease& lease) { return ReadRows(stop, lease, query); });
  if (!read.ok()) return QueryResult::Failed(read.error().message);
  return std::move(read).value();
}

}  // namespace pellory::db
