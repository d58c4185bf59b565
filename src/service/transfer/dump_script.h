#pragma once
// The SQL dump script: header, one block per table (structure and one INSERT per row), footer.

#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "mysql/pool.h"
#include "mysql/result_stream.h"
#include "util/result.h"

namespace pellory::transfer {

using WriteText = std::function<Status(std::string_view)>;
// Called with this table's rows so far, at most every 250 ms.
using TableProgress = std::function<void(std::int64_t rows)>;

// `name` between backquotes, inner backquotes doubled.
std::string QuoteIdentifier(std::string_view name);

// Bytes between single quotes with \\, \0, '', \n, \r and \Z escaped; all else unchanged.
std::string DumpStringLiteral(std::string_view bytes);
void AppendDumpStringLiteral(std::string& out, std::string_view bytes);

// The literal of one raw value by its column type.
Result<std::string> DumpValueLiteral(const mysql::ColumnInfo& column,
                                     std::optional<std::string_view> raw);
Status AppendDumpValueLiteral(std::string& out, const mysql::ColumnInfo& column,
                              std::optional<std::string_view> raw);

// A name as it goes into a "--" comment line: line breaks written as \n and \r, so that a name
// cannot end the comment and start a statement of its own.
std::string CommentSafe(std::string_view name);

std::string DumpHeader(std::string_view database, std::time_t exported_at);
std::string DumpFooter();

struct TableBlockOutcome {
  std::int64_t rows = 0;
  Status status;
};

// Writes the block of one table, streaming its rows. A blank name writes nothing.
TableBlockOutcome WriteTableBlock(std::stop_token stop, mysql::Pool& pool, std::string_view table,
                                  const WriteText& write, const TableProgress& progress);

}  // namespace pellory::transfer
