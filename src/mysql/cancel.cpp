#include "mysql/cancel.h"

#include <fmt/format.h>

namespace pellory::mysql {

Status KillQuery(const ConnectionParams& params, unsigned long thread_id) {
  ConnectionParams side = params;
  // The session's database may be gone; the kill does not need it.
  side.database.clear();
  side.read_only = false;  // KILL changes no data; one round trip less
  auto connection = Connection::Open(side);
  if (!connection.ok()) return connection.error();
  auto killed = (*connection)->Execute(fmt::format("KILL QUERY {}", thread_id));
  if (!killed.ok()) return killed.error();
  return Ok();
}

KillOnStop::KillOnStop(std::stop_token stop, Lease& lease)
    : callback_(std::move(stop), [params = lease.params(), id = lease->thread_id()] {
        // Nobody to report to: the call itself ends as cancelled.
        (void)KillQuery(params, id);
      }) {}

void AbandonStatement(Lease& lease, ResultStream& stream) {
  // Kill first: with the socket cut before, the server may sit in a blocked write for long.
  (void)KillQuery(lease.params(), lease->thread_id());
  stream.Abandon();
  lease.Discard();
}

}  // namespace pellory::mysql
