#include "service/db/exec_statement.h"

#include "mysql/cancel.h"

namespace pellory::db {

Result<std::uint64_t> ExecuteStatement(std::stop_token stop, mysql::Pool& pool,
                                       const std::string& statement) {
  if (stop.stop_requested()) return mysql::CancelledError();
  auto lease = pool.Acquire();
  if (!lease.ok()) return lease.error();
  mysql::KillOnStop watch(stop, *lease);
  auto affected = (*lease)->Execute(statement);
  if (watch.fired()) lease->Discard();
  if (stop.stop_requested()) return mysql::CancelledError();
  return affected;
}

}  // namespace pellory::db
