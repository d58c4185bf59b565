/*
 * Feeds a result export with rows from one of two sources behind the same interface: values the
 * page sent along, or the query run again on a pooled connection. For the server source,
 * OpenServerRows takes a lease, runs the query and, if rows were selected, checks and sorts the
 * selection before the first Next. Next then reads forward only, decoding the current row or
 * skipping to the next selected one and comparing its token. Release ends the statement, either
 * when the selection is complete or on destruction.
 */
#include "service/transfer/result_rows.h"

#include <algorithm>
#include <array>
#include <optional>

#include "mysql/cancel.h"
#include "mysql/statement_gate.h"
#include "service/sql_text/write_sql.h"
#include "values/cell_value.h"
#include "values/raw_value.h"

namespace pellory::transfer {
namespace {

constexpr const char* kColumnsChanged =
    "selected result columns changed; refresh the result and try again";
constexpr const char* kInvalidSelection = "invalid selected export rows";
constexpr const char* kIdentityMissing =
    "selected result row identity is missing; refresh the result and try again";
constexpr const char* kRowsChanged =
    "selected result rows changed; refresh the result and try again";
constexpr const char* kRowsMissing =
    "selected result rows are missing; refresh the result and try again";

// Holds references into the request, not copies, so the request must outlive this object.
class SnapshotRows final : public ResultRows {
 public:
  explicit SnapshotRows(const ResultExportRequest& request)
      : names_(request.columns), rows_(request.rows) {}

  const std::vector<std::string>& names() const override { return names_; }
  // The page sends no column types, so nothing counts as binary.
  std::vector<bool> BinaryColumns() const override {
    return std::vector<bool>(names_.size(), false);
  }
  Result<bool> Next(std::vector<ExportValue>& values) override {
    if (next_ == rows_.size()) return false;
    const std::vector<Json>& row = rows_[next_++];
    values.resize(row.size());
    for (std::size_t i = 0; i < row.size(); ++i) values[i] = SnapshotValue(row[i]);
    return true;
  }

 private:
  const std::vector<std::string>& names_;
  const std::vector<std::vector<Json>>& rows_;
  std::size_t next_ = 0;
};

// A missing raw value is SQL NULL. Numbers and date-times are parsed into values of their own and
// a parse error is passed on, while bytes stay a view of the raw data and are valid only until the
// stream moves on.
Result<ExportValue> ServerValue(const mysql::ColumnInfo& column,
                                std::optional<std::string_view> raw) {
  if (!raw) return ExportValue{};
  switch (values::KindOf(column)) {
    case values::RawKind::kNull:
      return ExportValue{};
    case values::RawKind::kSigned: {
      auto v = values::ParseInteger<std::int64_t>(*raw, column);
      if (!v.ok()) return v.error();
      return ExportValue{*v};
    }
    case values::RawKind::kUnsigned: {
      auto v = values::ParseInteger<std::uint64_t>(*raw, column);
      if (!v.ok()) return v.error();
      return ExportValue{*v};
    }
    case values::RawKind::kFloat32:
    case values::RawKind::kFloat64: {
      auto v = values::ParseFloat(*raw, column);
      if (!v.ok()) return v.error();
      return ExportValue{
          FloatValue{*v, values::KindOf(column) == values::RawKind::kFloat32 ? 32 : 64}};
    }
    case values::RawKind::kDateTime: {
      auto text = values::DateTimeText(*raw, column);
      if (!text.ok()) return text.error();
      return ExportValue{DateTimeValue{std::move(text).value()}};
    }
    case values::RawKind::kBytes:
      break;
  }
  return ExportValue{BytesValue{*raw}};
}

class ServerRows final : public ResultRows {
 public:
  ServerRows(std::stop_token stop, mysql::Lease lease)
      : stop_(std::move(stop)), lease_(std::move(lease)) {
    // Built from the members, as the parameters have been moved from by now.
    watch_.emplace(stop_, lease_);
  }
  ~ServerRows() override { Release(); }
  ServerRows(const ServerRows&) = delete;
  ServerRows& operator=(const ServerRows&) = delete;

  Status Run(const std::string& query) {
    if (Status gated = mysql::GateStatement(lease_, query); !gated.ok()) return gated;
    auto stream = lease_->Query(query);
    // Stored before the stop check, so that Release can abandon the running statement when Run
    // returns early.
    if (stream.ok()) stream_.emplace(std::move(stream).value());
    // Comes before the stream's own error: a query that failed because of the stop reports a
    // cancellation, not the server's text.
    if (stop_.stop_requested()) return mysql::CancelledError();
    if (!stream_) return stream.error();
    for (const auto& column : stream_->columns()) names_.push_back(column.name);
    return Ok();
  }

  // Narrows the rows to `selection`, checked against the columns the page saw.
  Status Select(const std::vector<std::string>& seen_columns,
                std::vector<ResultExportSelection> selection) {
    // Names must match in number, order and letter case, or the row indexes would refer to a
    // different result.
    if (seen_columns != names_) return Error{kColumnsChanged};
    // The stream can only be read forward, so rows are wanted by ascending index. Sorting also
    // puts duplicates side by side: 7, 2, 7 becomes 2, 7, 7 and is refused below.
    std::stable_sort(selection.begin(), selection.end(),
                     [](const auto& a, const auto& b) { return a.index < b.index; });
    for (std::size_t i = 0; i < selection.size(); ++i) {
      if (selection[i].index < 0) return Error{kInvalidSelection};
      if (i > 0 && selection[i].index == selection[i - 1].index) return Error{kInvalidSelection};
      if (selection[i].token.empty()) return Error{kIdentityMissing};
    }
    wanted_ = std::move(selection);
    selective_ = true;
    return Ok();
  }

  const std::vector<std::string>& names() const override { return names_; }

  std::vector<bool> BinaryColumns() const override {
    std::vector<bool> binary;
    // Empty before a successful Run and again once a finished selection has released the stream,
    // so ask before reading the rows to the end.
    if (!stream_) return binary;
    for (const auto& column : stream_->columns()) {
      binary.push_back(IsBinaryTypeName(values::ColumnTypeName(column)));
    }
    return binary;
  }

  Result<bool> Next(std::vector<ExportValue>& values) override {
    // Also the answer to further calls after a finished selection, whose Release cleared the
    // stream.
    if (!stream_) return false;
    if (!selective_) {
      auto more = Advance();
      if (!more.ok() || !*more) return more;
      return Decode(values);
    }
    if (next_wanted_ == wanted_.size()) {
      // Every wanted row is out: stop the server instead of reading the rest.
      Release();
      return false;
    }
    const ResultExportSelection& wanted = wanted_[next_wanted_];
    for (;;) {
      // Checked for each skipped row, since the next wanted one may be far down the result.
      if (stop_.stop_requested()) return mysql::CancelledError();
      auto more = Advance();
      if (!more.ok()) return more.error();
      if (!*more) return Error{kRowsMissing};
      // The count carries over between calls. With rows 2 and 5 wanted, the first call reads rows
      // 0 to 2 and leaves it at 3; the second reads 3 to 5.
      if (row_number_++ == wanted.index) break;
    }
    // An index alone could hit a different row if the data changed since the page saw it. A cell
    // that cannot be rendered is reported as a changed row too.
    auto token = RowToken();
    if (!token.ok() || *token != wanted.token) return Error{kRowsChanged};
    ++next_wanted_;
    return Decode(values);
  }

 private:
  Result<bool> Advance() {
    auto more = stream_->Next();
    // An error ends the stream as well, so Release has nothing left to abandon in either case.
    if (!more.ok() || !*more) finished_ = true;
    return more;
  }

  Result<bool> Decode(std::vector<ExportValue>& values) {
    const auto& columns = stream_->columns();
    values.resize(columns.size());
    for (std::size_t i = 0; i < columns.size(); ++i) {
      // Byte values still point into the current row, so the caller must use them before the next
      // call to Next.
      auto value = ServerValue(columns[i], stream_->value(i));
      if (!value.ok()) return value.error();
      values[i] = std::move(value).value();
    }
    return true;
  }

  // The token of the current row, computed as the query result computed it for the page.
  Result<std::string> RowToken() {
    const auto& columns = stream_->columns();
    for (std::size_t i = 0; i < columns.size(); ++i) {
      auto cell = values::RenderCell(columns[i], stream_->value(i), /*full_cells=*/true, hasher_);
      if (!cell.ok()) {
        (void)hasher_.Finish();  // ready for the next row
        return cell.error();
      }
    }
    return hasher_.Finish();
  }

  // Ends the statement: an unfinished one is killed and its connection dropped rather than
  // drained, and a connection the stop watch killed on is not reused.
  void Release() {
    // Needs the stream, so it comes before the reset. When the destructor calls Release again
    // after a finished selection, the stream is already gone and this is skipped.
    if (stream_ && !finished_) mysql::AbandonStatement(lease_, *stream_);
    stream_.reset();
    watch_.reset();  // waits for a kill in progress
    // Any stop may have sent a kill to this connection; it is not reused then.
    if (stop_.stop_requested()) lease_.Discard();
  }

  std::stop_token stop_;
  // Declared before the watch and the stream, so it is destroyed after them.
  mysql::Lease lease_;
  std::optional<mysql::KillOnStop> watch_;
  std::optional<mysql::ResultStream> stream_;
  bool finished_ = false;
  std::vector<std::string> names_;
  bool selective_ = false;
  std::vector<ResultExportSelection> wanted_;  // by ascending index
  std::size_t next_wanted_ = 0;
  // Zero-based index of the next row to read; counted only with a selection.
  std::int64_t row_number_ = 0;
  values::RowTokenHasher hasher_;
};

}  // namespace

// Compares whole names exactly, so "blob" or "BINARY(16)" would not match.
bool IsBinaryTypeName(std::string_view type_name) {
  static constexpr std::array<std::string_view, 9> kBinary = {
      "BIT",      "BLOB",     "BINARY",    "VECTOR",    "GEOMETRY",
      "LONGBLOB", "TINYBLOB", "VARBINARY", "MEDIUMBLOB"};
  return std::find(kBinary.begin(), kBinary.end(), type_name) != kBinary.end();
}

Result<std::unique_ptr<ResultRows>> OpenSnapshotRows(const ResultExportRequest& request) {
  if (request.columns.empty() || !request.selection.empty()) {
    return Error{"invalid result snapshot"};
  }
  for (const auto& row : request.rows) {
    // Every row has one value per column name, which Next relies on without checking again.
    if (row.size() != request.columns.size()) {
      return Error{"snapshot columns do not match row values"};
    }
  }
  return std::unique_ptr<ResultRows>(std::make_unique<SnapshotRows>(request));
}

Result<std::unique_ptr<ResultRows>> OpenServerRows(std::stop_token stop, mysql::Pool& pool,
                                                   const ResultExportRequest& request) {
  if (stop.stop_requested()) return mysql::CancelledError();
  auto lease = pool.Acquire(stop);
  if (!lease.ok()) return lease.error();
  auto rows = std::make_unique<ServerRows>(std::move(stop), std::move(lease).value());
  // On this and the later error return, destroying `rows` ends the statement and gives up the
  // lease.
  if (Status ran = rows->Run(request.query); !ran.ok()) return ran.error();
  // Without a selection every row is exported and the page's column names are not compared.
  if (!request.selection.empty()) {
    if (Status selected = rows->Select(request.columns, request.selection); !selected.ok()) {
      return selected.error();
    }
  }
  return std::unique_ptr<ResultRows>(std::move(rows));
}

}  // namespace pellory::transfer
