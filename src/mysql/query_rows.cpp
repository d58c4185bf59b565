/*
 * Runs one statement on the lease RunStoppable provides and passes its rows to the visitor until
 * they end, an error comes or the visitor fails.
 */
#include "mysql/query_rows.h"

#include "mysql/cancel.h"

namespace pellory::mysql {

Status QueryRows(Pool& pool, std::stop_token stop, const SqlBuilder& sql, const RowVisitor& visit) {
  return RunStoppable(stop, pool, [&](Lease& lease) -> Status {
    auto stream = lease->Query(sql(*lease));
    if (stop.stop_requested()) {
      // The stop's kill is on its way; the rest is not read.
      if (stream.ok()) stream->Abandon();
      return CancelledError();
    }
    if (!stream.ok()) return stream.error();
    for (;;) {
      auto next = stream->Next();
      // Checked before the error: a killed statement makes Next fail, and the caller should see a
      // cancellation, not the server's message.
      if (stop.stop_requested()) {
        stream->Abandon();
        return CancelledError();
      }
      if (!next.ok()) return next.error();
      if (!*next) return Ok();
      if (Status visited = visit(*stream); !visited.ok()) {
        AbandonStatement(lease, *stream);
        return visited;
      }
    }
  });
}

}  // namespace pellory::mysql
