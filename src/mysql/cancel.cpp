#include "mysql/cancel.h"

#include <fmt/format.h>

namespace pellory::mysql {

Result<std::unique_ptr<Connection>> OpenKillConnection(const ConnectionParams& params) {
  ConnectionParams side = params;
  // The session's database may be gone; the kill does not need it.
  side.database.clear();
  side.read_only = false;  // KILL changes no data; one round trip less
  return Connection::Open(side);
}

KillOnStop::KillOnStop(std::stop_token stop, Lease& lease)
    : callback_(std::move(stop), [pool = &lease.pool(), id = lease->thread_id()] {
        // Nobody to report to: the call itself ends as cancelled.
        (void)pool->KillQuery(id);
      }) {}

void AbandonStatement(Lease& lease, ResultStream& stream) {
  // Kill first: with the socket cut before, the server may sit in a blocked write for long.
  (void)lease.pool().KillQuery(lease->thread_id());
  stream.Abandon();
  lease.Discard();
}

}  // namespace pellory::mysql
