/*
 * Turns a result stream into a QueryResult: column names and types first, then rendered cells and
 * one token per row. Reading ends at the last row, at the row limit, on a stop or on an error, and
 * `end` tells the caller which, since the caller must deal with whatever is left in the stream.
 * Stops and errors discard the rows read so far; reaching the limit keeps them and adds a warning.
 */
#include "service/db/render_result.h"

#include <string>
#include <vector>

#include <fmt/format.h>

#include "values/cell_value.h"

namespace pellory::db {
namespace {

// Joins the notices that apply with a space; when neither limit was hit the warning is empty.
std::string LimitNotices(bool rows_truncated, bool cells_truncated) {
  std::vector<std::string> notices;
  if (rows_truncated) {
    notices.push_back(fmt::format(
        "Result limited to {} rows to prevent memory exhaustion. Please add a LIMIT clause to "
        "your query.",
        values::kRowLimit));
  }
  if (cells_truncated) {
    notices.push_back(fmt::format(
        "Some cell values were truncated to {} bytes for browsing. Open a cell or export to "
        "inspect full values.",
        values::kCellByteLimit));
  }
  std::string warning;
  for (const std::string& notice : notices) {
    if (!warning.empty()) warning += ' ';
    warning += notice;
  }
  return warning;
}

RenderedRows Failed(std::string message) {
  return {QueryResult::Failed(std::move(message)), RowsEnd::kFailed};
}

// A display read holds at most one capped row in memory, however large the values are.
class DisplayCap {
 public:
  DisplayCap(mysql::ResultStream& stream, bool full_cells) : stream_(stream) {
    // With full cells no cap is set, so a row may then be as large as its values.
    if (!full_cells) stream_.CapRowBytes(kDisplayRowBytes);
  }
  // Runs on each way out of RenderResultSet, early returns included, so the display cap does not
  // stay on the stream.
  ~DisplayCap() { stream_.CapRowBytes(0); }
  DisplayCap(const DisplayCap&) = delete;
  DisplayCap& operator=(const DisplayCap&) = delete;

 private:
  // Held by reference, so the stream must outlive this guard.
  mysql::ResultStream& stream_;
};

}  // namespace

RenderedRows RenderResultSet(std::stop_token stop, mysql::ResultStream& stream, bool full_cells) {
  RenderedRows out;
  QueryResult& result = out.result;
  const auto& columns = stream.columns();
  for (const auto& column : columns) {
    std::string type = values::ColumnTypeName(column);
    result.columns.push_back(column.name);
    // Keyed by name, so of two columns called `id` only the last type stays here;
    // `columnTypeNames` keeps both, in column order.
    result.columnTypes[column.name] = type;
    result.columnTypeNames.push_back(std::move(type));
  }
  bool any_truncated = false;
  // One hasher serves all rows: RenderCell is handed it for each cell, and Finish yields the token
  // at the end of the row.
  values::RowTokenHasher token;
  DisplayCap cap(stream, full_cells);
  for (;;) {
    auto next = stream.Next();
    // Tested before the error, because a stop can itself make the read fail and must be reported
    // as a stop.
    if (stop.stop_requested()) return {QueryResult{}, RowsEnd::kStopped};
    if (!next.ok()) {
      return Failed(stream.RowTooLarge() ? std::string(kRowTooLargeMessage) : next.error().message);
    }
    if (!*next) break;
    // Tested after a row has arrived but before it is rendered. A result of exactly 10,000 rows
    // therefore ends at the break above and is not marked as truncated.
    if (result.rows.size() == values::kRowLimit) {
      // The 10,001st row: the rest is not wanted.
      result.rowsTruncated = true;
      out.end = RowsEnd::kLimited;
      break;
    }
    std::vector<Json> row;
    row.reserve(columns.size());
    for (std::size_t i = 0; i < columns.size(); ++i) {
      auto cell = values::RenderCell(columns[i], stream.value(i), full_cells, token);
      if (!cell.ok()) return Failed(cell.error().message);
      any_truncated = any_truncated || cell->truncated;
      // Once set by a cell with invalid UTF-8, the flag stays set for the whole result.
      result.rawValuesRequired = result.rawValuesRequired || cell->invalid_utf8;
      row.push_back(std::move(cell->display));
    }
    auto row_token = token.Finish();
    if (!row_token.ok()) return Failed(row_token.error().message);
    result.rows.push_back(std::move(row));
    // Pushed together with the row, so `rowTokens[i]` belongs to `rows[i]`.
    result.rowTokens.push_back(std::move(row_token).value());
  }
  result.warning = LimitNotices(result.rowsTruncated, any_truncated);
  return out;
}

}  // namespace pellory::db
