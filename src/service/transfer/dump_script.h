#pragma once
// The SQL dump script: header, one block per table (structure and one INSERT per row), footer.
// Views, routines, triggers and events are in dump_objects.h.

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

// The line above and below each block's title.
inline constexpr std::string_view kDumpSeparator = "-- ----------------------------\n";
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

// The database's defaults, for its CREATE DATABASE; empty when the server reports none.
struct DatabaseDefaults {
  std::string charset;
  std::string collation;
};
Result<DatabaseDefaults> ReadDatabaseDefaults(mysql::Connection& connection,
                                              const std::string& database);

// The settings a reload needs (saved first, put back by the footer), then the database.
std::string DumpHeader(std::string_view database, std::time_t exported_at,
                       const DatabaseDefaults& defaults);
std::string DumpFooter();

// Makes a leased connection the dump's own: TIMESTAMPs read in UTC, as the header tells the
// reload, and definitions shown in the server's plain form whatever the global sql_mode.
Status PrepareDumpConnection(mysql::Connection& connection);

struct TableBlockOutcome {
  std::int64_t rows = 0;
  Status status;
};

// Writes the block of one table on the dump's connection, streaming its rows. A blank name
// writes nothing. A failure may have discarded the lease.
TableBlockOutcome WriteTableBlock(std::stop_token stop, mysql::Lease& lease, std::string_view table,
                                  const WriteText& write, const TableProgress& progress);

}  // namespace pellory::transfer
