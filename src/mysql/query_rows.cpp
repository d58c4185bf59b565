#include "mysql/query_rows.h"

#include "mysql/cancel.h"

namespace pellory::mysql {

Status QueryRows(Pool& pool, std::stop_token stop, const SqlBuilder& sql, const RowVisitor& visit) {
  return QueryRowsOnOne(pool, std::move(stop), {}, sql, visit);
}

Status QueryRowsOnOne(Pool& pool, std::stop_token stop, const std::vector<std::string>& setup,
                      const SqlBuilder& sql, const RowVisitor& visit) {
  if (stop.stop_requested()) return CancelledError();
  auto lease = pool.Acquire();
  if (!lease.ok()) return lease.error();
  Status outcome;
  {
    KillOnStop watch(stop, *lease);
    outcome = [&]() -> Status {
      for (const std::string& statement : setup) {
        auto done = (*lease)->Execute(statement);
        if (stop.stop_requested()) return CancelledError();
        if (!done.ok()) return done.error();
      }
      auto stream = (*lease)->Query(sql(**lease));
      if (stop.stop_requested()) {
        if (stream.ok()) AbandonStatement(*lease, *stream);  // never read the rest
        return CancelledError();
      }
      if (!stream.ok()) return stream.error();
      for (;;) {
        auto next = stream->Next();
        if (stop.stop_requested()) {
          AbandonStatement(*lease, *stream);
          return CancelledError();
        }
        if (!next.ok()) return next.error();
        if (!*next) return Ok();
        if (Status visited = visit(*stream); !visited.ok()) {
          AbandonStatement(*lease, *stream);
          return visited;
        }
      }
    }();
  }
  // Checked once the watch is gone: any stop may have sent a kill to this connection.
  if (stop.stop_requested()) lease->Discard();
  return outcome;
}

}  // namespace pellory::mysql
