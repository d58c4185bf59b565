/*
 * Runs a query on a leased connection and renders its rows for display. ReadQuery lets
 * RunStoppable provide the lease, and ReadRows then streams row by row, building the cells and a
 * token for each row before applying the notices. Failures come back inside the QueryResult, so
 * callers test `error`.
 */
#include "service/db/read_query.h"

#include <fmt/format.h>

#include "mysql/cancel.h"
#include "service/sql_text/write_sql.h"
#include "values/cell_value.h"

namespace pellory::db {
namespace {

// Runs the row loop on a leased connection; leftovers are abandoned, never drained.
QueryResult ReadRows(std::stop_token stop, mysql::Lease& lease, const std::string& query) {
  if (sql_text::MayKeepSessionState(query)) lease->MarkSessionChanged();
  auto stream = lease->Query(query);
  // Checked before the stream's own error, so a stopped query is reported as cancelled even when
  // Query failed.
  if (stop.stop_requested()) {
    if (stream.ok()) mysql::AbandonStatement(lease, *stream);  // never read the rest
    return QueryResult::Failed(std::string(mysql::kCancelledMessage));
  }
  if (!stream.ok()) return QueryResult::Failed(stream.error().message);

  QueryResult result;
  const auto& columns = stream->columns();
  for (const auto& column : columns) {
    std::string type = values::ColumnTypeName(column);
    result.columns.push_back(column.name);
    result.columnTypes[column.name] = type;
    result.columnTypeNames.push_back(std::move(type));
  }
  // The marker is looked for in the query text itself and applies to every cell of the result.
  bool full_cells = query.find(values::kFullCellsMarker) != std::string::npos;
  bool any_truncated = false;
  // One hasher serves all rows: each cell passes it to RenderCell, and Finish yields the token
  // once the row's cells are done.
  values::RowTokenHasher token;
  for (;;) {
    auto next = stream->Next();
    if (stop.stop_requested()) {
      mysql::AbandonStatement(lease, *stream);
      return QueryResult::Failed(std::string(mysql::kCancelledMessage));
    }
    if (!next.ok()) return QueryResult::Failed(next.error().message);
    if (!*next) break;
    // Tested only after Next has delivered another row, so a result of exactly 10,000 rows ends at
    // the break above and is not marked as truncated.
    if (result.rows.size() == values::kRowLimit) {
      // The 10,001st row: the rest is not wanted, so stop the server instead of reading on.
      result.rowsTruncated = true;
      mysql::AbandonStatement(lease, *stream);
      break;
    }
    std::vector<Json> row;
    row.reserve(columns.size());
    for (std::size_t i = 0; i < columns.size(); ++i) {
      auto cell = values::RenderCell(columns[i], stream->value(i), full_cells, token);
      if (!cell.ok()) return QueryResult::Failed(cell.error().message);
      any_truncated = any_truncated || cell->truncated;
      // A single cell with invalid UTF-8 sets the flag for the whole result.
      result.rawValuesRequired = result.rawValuesRequired || cell->invalid_utf8;
      row.push_back(std::move(cell->display));
    }
    auto row_token = token.Finish();
    if (!row_token.ok()) return QueryResult::Failed(row_token.error().message);
    result.rows.push_back(std::move(row));
    result.rowTokens.push_back(std::move(row_token).value());
  }

  std::vector<std::string> notices;
  if (result.rowsTruncated) {
    notices.push_back(fmt::format(
        "Result limited to {} rows to prevent memory exhaustion. Please add a LIMIT clause to "
        "your query.",
        values::kRowLimit));
  }
  if (any_truncated) {
    notices.push_back(fmt::format(
        "Some cell values were truncated to {} bytes for browsing. Open a cell or export to "
        "inspect full values.",
        values::kCellByteLimit));
  }
  for (const std::string& notice : notices) {
    if (!result.warning.empty()) result.warning += ' ';
    result.warning += notice;
  }
  return result;
}

}  // namespace

QueryResult ReadQuery(std::stop_token stop, mysql::Pool& pool, const std::string& query) {
  // ReadRows puts query errors inside the QueryResult, so a failed `read` comes from RunStoppable
  // itself.
  auto read = mysql::RunStoppable(stop, pool, [&](mysql::Lease& lease) -> Result<QueryResult> {
    return ReadRows(stop, lease, query);
  });
  if (!read.ok()) return QueryResult::Failed(read.error().message);
  return std::move(read).value();
}

}  // namespace pellory::db
