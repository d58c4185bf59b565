#pragma once
// Where the rows of a result export come from: the rows the page already holds, or the query
// run again on the server, optionally narrowed to selected rows verified by their tokens.

#include <memory>
#include <stop_token>
#include <string>
#include <vector>

#include "mysql/pool.h"
#include "service/transfer/export_value.h"
#include "service/transfer/transfer_records.h"
#include "util/result.h"

namespace pellory::transfer {

class ResultRows {
 public:
  virtual ~ResultRows() = default;

  virtual const std::vector<std::string>& names() const = 0;
  // Per column: true when its database type holds binary data.
  virtual std::vector<bool> BinaryColumns() const = 0;
  // Moves to the next row to export and decodes it into `values` (valid until the next call):
  // true with a row, false after the last one, or the error that ends the export.
  virtual Result<bool> Next(std::vector<ExportValue>& values) = 0;
};

// The request's `columns` and `rows`, checked for shape.
Result<std::unique_ptr<ResultRows>> OpenSnapshotRows(const ResultExportRequest& request);

// Runs the request's query on a connection of `pool` and streams its rows; every row, or only
// those of the request's `selection`. A stop request kills the statement. The statement is
// stopped without reading the rest when the rows are dropped early or no more rows are wanted.
Result<std::unique_ptr<ResultRows>> OpenServerRows(std::stop_token stop, mysql::Pool& pool,
                                                   const ResultExportRequest& request);

// True for the database type names whose values are binary data (BLOB, VARBINARY, BIT, …).
bool IsBinaryTypeName(std::string_view type_name);

}  // namespace pellory::transfer
