#pragma once
// Stopping a running statement when its call is cancelled: KILL QUERY from a side connection.

#include <functional>
#include <optional>
#include <stop_token>
#include <string_view>
#include <type_traits>

#include "mysql/connection_params.h"
#include "mysql/pool.h"
#include "util/result.h"

namespace pellory::mysql {

// The text a cancelled call reports.
inline constexpr std::string_view kCancelledMessage = "context canceled";

inline Error CancelledError() {
  return Error{std::string(kCancelledMessage)};
}

// A connection to the server behind `params` fit for sending KILL QUERY.
Result<std::unique_ptr<Connection>> OpenKillConnection(const ConnectionParams& params);

// While alive, a stop request on `stop` kills whatever the leased connection is running.
// Destroy it before deciding about the connection: the destructor waits for a running kill.
// Once it is gone, a requested stop means a kill may have reached the connection, so it must be
// discarded, not reused.
class KillOnStop {
 public:
  KillOnStop(std::stop_token stop, Lease& lease);
  KillOnStop(const KillOnStop&) = delete;
  KillOnStop& operator=(const KillOnStop&) = delete;

 private:
  std::stop_callback<std::function<void()>> callback_;
};

// The one sequence every statement of a call goes through: lease a connection (the wait ends on a
// stop), run `work` on it while a stop kills what it runs, and afterwards discard the connection
// if a stop came, since a kill may have reached it. `work` gives a Result; a stopped call gives
// the cancelled error whatever `work` gave.
template <typename Work>
auto RunStoppable(std::stop_token stop, Pool& pool, Work&& work)
    -> std::invoke_result_t<Work&, Lease&> {
  if (stop.stop_requested()) return CancelledError();
  auto lease = pool.Acquire(stop);
  if (!lease.ok()) return lease.error();
  std::optional<std::invoke_result_t<Work&, Lease&>> outcome;
  {
    KillOnStop watch(stop, *lease);
    outcome.emplace(work(*lease));
  }
  // Checked once the watch is gone: any stop may have sent a kill to this connection.
  if (stop.stop_requested()) {
    lease->Discard();
    return CancelledError();
  }
  return std::move(*outcome);
}

// Ends the statement behind `stream` without reading its remaining rows and drops the
// connection: used when enough rows have been read and when a call is cancelled mid-stream.
void AbandonStatement(Lease& lease, ResultStream& stream);

}  // namespace pellory::mysql
