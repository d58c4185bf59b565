/*
 * Runs one statement on a leased connection for its affected-row count, under a stop token, and
 * only after GateStatement has accepted it on that same lease.
 */
#include "service/db/exec_statement.h"

#include "mysql/cancel.h"
#include "mysql/statement_gate.h"

namespace pellory::db {

Result<std::uint64_t> ExecuteStatement(std::stop_token stop, mysql::Pool& pool,
                                       const std::string& statement) {
  return mysql::RunStoppable(stop, pool, [&](mysql::Lease& lease) {
    if (Status gated = mysql::GateStatement(lease, statement); !gated.ok()) {
      return Result<std::uint64_t>(gated.error());
    }
    return lease->Execute(statement);
  });
}

}  // namespace pellory::db
