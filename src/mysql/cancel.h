#pragma once
// Stopping a running statement when its call is cancelled: a kill from a side connection, sent
// off the stopping thread, and a cut of the socket when the server does not answer.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string_view>
#include <thread>
#include <type_traits>

#include "mysql/connection_params.h"
#include "mysql/pool.h"
#include "util/result.h"

namespace pellory::mysql {

// The text a cancelled call reports when no statement of it was concerned (a wait, a loop).
inline constexpr std::string_view kCancelledMessage = "context canceled";
// What a stopped statement call reports, by what became of the statement. One that ran to its
// end before the stop reached it reports its own outcome instead.
inline constexpr std::string_view kNotSentMessage =
    "context canceled before the statement was sent";
inline constexpr std::string_view kStoppedMessage =
    "context canceled; the statement was stopped on the server";
inline constexpr std::string_view kCutOffMessage =
    "context canceled; the server did not answer the stop, so the connection was closed";

inline Error CancelledError() {
  return Error{std::string(kCancelledMessage)};
}

// A stop that the server did not answer within this long closes the connection's socket.
inline constexpr std::chrono::milliseconds kCutAfter{700};

// A connection to the server behind `params` fit for sending kills.
Result<std::unique_ptr<Connection>> OpenKillConnection(const ConnectionParams& params);

// What a stop did to the watched statement.
enum class StopEffect {
  kNone,    // no stop came while the statement was out
  kKilled,  // the kill was sent (the server may have ended the statement before it arrived)
  kCut,     // the server did not answer the kill in time: the socket was shut down
};

// While armed, a stop request on `stop` kills what the leased connection runs: the kill goes to
// the pool's kill sender, never on the stopping thread, and if the statement has not ended
// kCutAfter later the socket is shut down, so the call ends whatever the server does. Destroy it
// (or Disarm it) before deciding about the connection: once a stop came, a kill may reach the
// connection later, so it must be discarded, not reused.
class KillOnStop {
 public:
  enum class Arming { kNow, kLater };
  // `scope` kConnection ends the whole connection on the server, which also stops a statement
  // that had not yet arrived there when the kill did; kQuery keeps the connection usable.
  KillOnStop(std::stop_token stop, Lease& lease, KillScope scope = KillScope::kQuery,
             Arming arming = Arming::kNow);
  ~KillOnStop();
  KillOnStop(const KillOnStop&) = delete;
  KillOnStop& operator=(const KillOnStop&) = delete;

  // Arms the watch just before the statement is sent; false when a stop came first, so the
  // statement must not be sent.
  bool Arm();
  // Ends the watch (waiting for nothing on the network); tells what a stop did.
  StopEffect Disarm();

 private:
  struct State;
  void OnStop();

  std::shared_ptr<State> state_;
  std::jthread cutter_;  // started by a stop while armed
  std::optional<std::stop_callback<std::function<void()>>> callback_;
};

// The error a stopped statement call reports for `effect`.
Error StoppedError(StopEffect effect);

// The one sequence every statement of a call goes through: lease a connection (the wait ends on a
// stop), run `work` on it while a stop kills what it runs, and afterwards discard the connection
// if a stop reached it. A stop before the statement was sent sends nothing; a stop after it gives
// the stopped error when `work` failed (as a killed statement does) and `work`'s own outcome when
// the statement had completed.
template <typename Work>
auto RunStoppable(std::stop_token stop, Pool& pool, Work&& work)
    -> std::invoke_result_t<Work&, Lease&> {
  if (stop.stop_requested()) return Error{std::string(kNotSentMessage)};
  auto lease = pool.Acquire(stop);
  if (!lease.ok()) {
    if (stop.stop_requested()) return Error{std::string(kNotSentMessage)};
    return lease.error();
  }
  std::optional<std::invoke_result_t<Work&, Lease&>> outcome;
  StopEffect effect = StopEffect::kNone;
  {
    KillOnStop watch(stop, *lease, KillScope::kConnection, KillOnStop::Arming::kLater);
    // The connection goes back untouched.
    if (!watch.Arm()) return Error{std::string(kNotSentMessage)};
    outcome.emplace(work(*lease));
    effect = watch.Disarm();
  }
  if (effect == StopEffect::kNone) return std::move(*outcome);
  lease->Discard();
  if (!outcome->ok()) return StoppedError(effect);
  return std::move(*outcome);
}

// Ends the statement behind `stream` without reading its remaining rows and drops the
// connection: used when enough rows have been read.
void AbandonStatement(Lease& lease, ResultStream& stream);

}  // namespace pellory::mysql
