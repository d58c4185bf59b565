#include "service/db/read_query.h"

#include "mysql/cancel.h"
#include "service/db/render_result.h"
#include "service/sql_text/write_sql.h"
#include "values/cell_value.h"

namespace pellory::db {
namespace {

// Runs the row loop on a leased connection; leftovers are abandoned, never drained.
QueryResult ReadRows(std::stop_token stop, mysql::Lease& lease, const std::string& query) {
  if (sql_text::MayKeepSessionState(query)) lease->MarkSessionChanged();
  auto stream = lease->Query(query);
  if (stop.stop_requested()) {
    if (stream.ok()) mysql::AbandonStatement(lease, *stream);  // never read the rest
    return QueryResult::Failed(std::string(mysql::kCancelledMessage));
  }
  if (!stream.ok()) return QueryResult::Failed(stream.error().message);

  bool full_cells = query.find(values::kFullCellsMarker) != std::string::npos;
  RenderedRows read = RenderResultSet(stop, *stream, full_cells);
  switch (read.end) {
    case RowsEnd::kStopped:
      mysql::AbandonStatement(lease, *stream);
      return QueryResult::Failed(std::string(mysql::kCancelledMessage));
    case RowsEnd::kLimited:
      // The rest is not wanted: stop the server instead of reading on.
      mysql::AbandonStatement(lease, *stream);
      break;
    case RowsEnd::kComplete:
    case RowsEnd::kFailed:
      break;
  }
  return std::move(read.result);
}

}  // namespace

QueryResult ReadQuery(std::stop_token stop, mysql::Pool& pool, const std::string& query) {
  auto read = mysql::RunStoppable(stop, pool, [&](mysql::Lease& lease) -> Result<QueryResult> {
    return ReadRows(stop, lease, query);
  });
  if (!read.ok()) return QueryResult::Failed(read.error().message);
  return std::move(read).value();
}

}  // namespace pellory::db
