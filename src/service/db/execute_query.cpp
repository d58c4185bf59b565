// DBService::ExecuteQuery: classify with the write guard, then run for rows or for a count.

#include "service/db/db_service.h"
#include "service/db/exec_statement.h"
#include "service/db/read_query.h"
#include "service/sql_text/write_sql.h"

namespace pellory {

QueryResult DBService::ExecuteQuery(const CallContext& ctx, std::string connectionId,
                                    std::string query) {
  // The copy holds its own shared_ptr to the pool, so a Disconnect on another thread cannot
  // destroy the pool while this query runs.
  Session s = Lookup(connectionId);
  if (!s.pool) return QueryResult::Failed("Not connected to any database");

  if (sql_text::IsWriteSQL(query)) {
    QueryResult result;
    // Set before the checks, so a refused or failed write is still reported as an exec result.
    result.isExec = true;
    if (s.config.isReadOnly) {
      Status refused = sql_text::CheckReadOnly(query, s.config.name);
      result.error = refused.ok() ? "" : refused.error().message;
      return result;
    }
    auto affected = db::ExecuteStatement(ctx.stop, *s.pool, query);
    if (!affected.ok()) {
      result.error = affected.error().message;
    } else {
      result.rowsAffected = static_cast<std::int64_t>(*affected);
    }
    return result;
  }

  QueryResult result = db::ReadQuery(ctx.stop, *s.pool, query);
  if (!result.error.empty()) return result;
  // Only a successful read carries its source. Both strings are moved because nothing after this
  // uses them.
  result.sourceQuery = std::move(query);
  result.sourceDatabase = s.config.dbname;
  result.sourceConnectionId = std::move(connectionId);
  return result;
}

}  // namespace pellory
