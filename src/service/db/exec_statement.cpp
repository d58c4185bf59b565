/*
 * Runs a write on a leased connection and returns its affected-row count or the error.
 */
#include "service/db/exec_statement.h"

#include "mysql/cancel.h"
#include "service/sql_text/write_sql.h"

namespace pellory::db {

Result<std::uint64_t> ExecuteStatement(std::stop_token stop, mysql::Pool& pool,
                                       const std::string& statement) {
  return mysql::RunStoppable(stop, pool, [&](mysql::Lease& lease) {
    // Marked before Execute, so the mark stands even if the statement fails.
    if (sql_text::MayKeepSessionState(statement)) lease->MarkSessionChanged();
    return lease->Execute(statement);
  });
}

}  // namespace pellory::db
