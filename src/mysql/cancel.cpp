#include "mysql/cancel.h"

#include <fmt/format.h>

namespace pellory::mysql {

Result<std::unique_ptr<Connection>> OpenKillConnection(const ConnectionParams& params) {
  ConnectionParams side = params;
  // The session's database may be gone; the kill does not need it.
  side.database.clear();
  side.read_only = false;  // KILL changes no data; one round trip less
  // A kill is one short round trip; a server that does not answer it must not hold the sender.
  side.io_timeout_seconds = 5;
  return Connection::Open(side);
}

struct KillOnStop::State {
  std::mutex mutex;
  std::condition_variable changed;
  bool armed = false;
  bool done = false;     // disarmed: the statement ended
  bool stopped = false;  // a stop came
  bool kill_answered = false;
  bool cut = false;
  StopEffect effect = StopEffect::kNone;
  std::shared_ptr<Pool> pool;
  unsigned long thread_id = 0;
  KillScope scope = KillScope::kQuery;
  std::shared_ptr<SocketCut> socket;

  // Waits up to kCutAfter for `until`; cuts the socket when it did not come.
  void CutUnless(std::unique_lock<std::mutex>& lock, const std::function<bool()>& until) {
    if (changed.wait_for(lock, kCutAfter, until)) return;
    cut = true;
    socket->Cut();
  }
};

KillOnStop::KillOnStop(std::stop_token stop, Lease& lease, KillScope scope, Arming arming)
    : state_(std::make_shared<State>()) {
  state_->armed = arming == Arming::kNow;
  state_->pool = lease.pool().shared_from_this();
  state_->thread_id = lease->thread_id();
  state_->scope = scope;
  state_->socket = lease->socket_cut();
  callback_.emplace(std::move(stop), [this] { OnStop(); });
}

KillOnStop::~KillOnStop() {
  (void)Disarm();
}

bool KillOnStop::Arm() {
  std::lock_guard lock(state_->mutex);
  if (state_->stopped || state_->done) return false;
  state_->armed = true;
  return true;
}

void KillOnStop::OnStop() {
  // Runs on the stopping thread (the bridge's, say): it starts work and waits for none.
  std::lock_guard lock(state_->mutex);
  if (state_->done || state_->stopped) return;
  state_->stopped = true;
  if (!state_->armed) return;  // nothing was sent, and Arm refuses from now on
  std::weak_ptr<State> weak = state_;
  state_->pool->KillInBackground(state_->thread_id, state_->scope, [weak] {
    if (auto state = weak.lock()) {
      {
        std::lock_guard answered(state->mutex);
        state->kill_answered = true;
      }
      state->changed.notify_all();
    }
  });
  cutter_ = std::jthread([state = state_] {
    std::unique_lock wait(state->mutex);
    state->CutUnless(wait, [&] { return state->done || state->kill_answered; });
    // The server answered the kill, so the statement ends at once; unless the server says one
    // thing and does another: then the cut comes a little later.
    if (!state->done && !state->cut) state->CutUnless(wait, [&] { return state->done; });
  });
}

StopEffect KillOnStop::Disarm() {
  // Once the callback is gone no stop comes in any more; a running one has finished.
  callback_.reset();
  {
    std::lock_guard lock(state_->mutex);
    if (!state_->done) {
      state_->done = true;
      if (state_->stopped && state_->armed) {
        state_->effect =
            state_->cut && !state_->kill_answered ? StopEffect::kCut : StopEffect::kKilled;
      }
    }
  }
  state_->changed.notify_all();
  if (cutter_.joinable()) cutter_.join();
  return state_->effect;
}

Error StoppedError(StopEffect effect) {
  return Error{std::string(effect == StopEffect::kCut ? kCutOffMessage : kStoppedMessage)};
}

void AbandonStatement(Lease& lease, ResultStream& stream) {
  // Kill first: with the socket cut before, the server may sit in a blocked write for long.
  (void)lease.pool().KillQuery(lease->thread_id());
  stream.Abandon();
  lease.Discard();
}

}  // namespace pellory::mysql
