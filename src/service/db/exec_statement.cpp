#include "service/db/exec_statement.h"

#include "mysql/cancel.h"
#include "service/sql_text/write_sql.h"

namespace pellory::db {

Result<std::uint64_t> ExecuteStatement(std::stop_token stop, mysql::Pool& pool,
                                       const std::string& statement) {
  if (stop.stop_requested()) return mysql::CancelledError();
  auto lease = pool.Acquire(stop);
  if (!lease.ok()) return lease.error();
  Result<std::uint64_t> affected = std::uint64_t{0};
  {
    mysql::KillOnStop watch(stop, *lease);
    if (sql_text::MayKeepSessionState(statement)) (*lease)->MarkSessionChanged();
    affected = (*lease)->Execute(statement);
  }
  // Checked once the watch is gone: any stop may have sent a kill to this connection.
  if (stop.stop_requested()) {
    lease->Discard();
    return mysql::CancelledError();
  }
  return affected;
}

}  // namespace pellory::db
