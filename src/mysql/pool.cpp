#include "mysql/pool.h"

#include <fmt/format.h>

#include "mysql/cancel.h"

namespace pellory::mysql {

Lease::Lease(std::shared_ptr<Pool> pool, std::unique_ptr<Connection> connection)
    : pool_(std::move(pool)), connection_(std::move(connection)) {}

Lease& Lease::operator=(Lease&& other) noexcept {
  if (this != &other) {
    End(true);
    pool_ = std::move(other.pool_);
    connection_ = std::move(other.connection_);
  }
  return *this;
}

Lease::~Lease() {
  End(true);
}

void Lease::Discard() {
  End(false);
}

void Lease::End(bool reuse) {
  if (pool_ && connection_) pool_->Release(std::move(connection_), reuse);
  connection_.reset();
}

const ConnectionParams& Lease::params() const {
  return pool_->params();
}

Result<std::shared_ptr<Pool>> Pool::Open(ConnectionParams params) {
  auto pool = std::make_shared<Pool>(std::move(params));
  auto lease = pool->Acquire();
  if (!lease.ok()) return lease.error();
  if (Status pinged = (*lease)->Ping(); !pinged.ok()) return pinged.error();
  // The kill connection is made now, so that a stop later costs no log-in; if it cannot be made
  // here, the first kill tries again.
  {
    std::lock_guard lock(pool->kill_mutex_);
    if (auto killer = OpenKillConnection(pool->params_); killer.ok()) {
      pool->killer_ = std::move(killer).value();
      std::lock_guard cut_lock(pool->kills_mutex_);
      pool->killer_cut_ = pool->killer_->socket_cut();
    }
  }
  return pool;
}

Result<Lease> Pool::Acquire(std::stop_token stop) {
  for (;;) {
    std::unique_lock lock(mutex_);
    bool ready =
        room_.wait(lock, stop, [this] { return closed_ || !idle_.empty() || open_ < kMaxOpen; });
    if (!ready) return CancelledError();
    if (closed_) return Error{"sql: database is closed"};
    if (idle_.empty()) {
      ++open_;  // the place is taken while the connection opens, outside the lock
      break;
    }
    if (auto live = TakeLiveIdle(lock)) return Lease(shared_from_this(), std::move(live));
    // It had died while idle (a server restart, say): its place is free, try again.
  }
  auto opened = Connection::Open(params_);
  if (!opened.ok()) {
    {
      std::lock_guard lock(mutex_);
      --open_;
    }
    room_.notify_one();
    return opened.error();
  }
  return Lease(shared_from_this(), std::move(opened).value());
}

std::unique_ptr<Connection> Pool::TakeLiveIdle(std::unique_lock<std::mutex>& lock) {
  std::unique_ptr<Connection> idle = std::move(idle_.back());
  idle_.pop_back();
  lock.unlock();
  // A server that restarted or dropped the connection left a closed socket behind: seen without
  // a round trip, so the check never waits on a server that does not answer.
  if (idle->PeerStillThere()) return idle;
  idle.reset();
  lock.lock();
  --open_;
  return nullptr;
}

void Pool::Close() {
  std::vector<std::unique_ptr<Connection>> closing;
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
    closing.swap(idle_);
    open_ -= closing.size();
  }
  std::jthread sender;
  {
    // A kill the server does not answer ends now rather than at its time limit.
    std::lock_guard lock(kills_mutex_);
    if (killer_cut_) killer_cut_->Cut();
    sender = std::move(kill_sender_);
  }
  sender = std::jthread();  // stops and joins the sender
  std::unique_ptr<Connection> killer;
  {
    std::lock_guard lock(kill_mutex_);
    killer = std::move(killer_);
  }
  room_.notify_all();
}

Pool::~Pool() {
  std::lock_guard lock(kills_mutex_);
  if (killer_cut_) killer_cut_->Cut();
}

Status Pool::KillQuery(unsigned long thread_id, KillScope scope) {
  bool answered = false;
  return SendKill(thread_id, scope, answered);
}

Status Pool::SendKill(unsigned long thread_id, KillScope scope, bool& answered) {
  std::lock_guard lock(kill_mutex_);
  const char* what = scope == KillScope::kQuery ? "QUERY" : "CONNECTION";
  for (int attempt = 0;; ++attempt) {
    if (!killer_ || killer_->broken()) {
      auto opened = OpenKillConnection(params_);
      if (!opened.ok()) return opened.error();
      killer_ = std::move(opened).value();
      std::lock_guard cut_lock(kills_mutex_);
      killer_cut_ = killer_->socket_cut();
    }
    auto killed = killer_->Execute(fmt::format("KILL {} {}", what, thread_id));
    answered = !killer_->broken();
    if (killed.ok()) return Ok();
    // A kept connection may have been dropped by the server meanwhile: one fresh try.
    if (answered || attempt > 0) return killed.error();
  }
}

void Pool::KillInBackground(unsigned long thread_id, KillScope scope,
                            std::function<void()> answered) {
  {
    std::lock_guard lock(kills_mutex_);
    kills_.push_back(KillRequest{thread_id, scope, std::move(answered)});
    if (!kill_sender_.joinable()) {
      kill_sender_ = std::jthread([this](std::stop_token stop) { SendKills(stop); });
    }
  }
  kills_wanted_.notify_one();
}

void Pool::SendKills(std::stop_token stop) {
  for (;;) {
    KillRequest request;
    {
      std::unique_lock lock(kills_mutex_);
      if (!kills_wanted_.wait(lock, stop, [this] { return !kills_.empty(); })) return;
      request = std::move(kills_.front());
      kills_.pop_front();
    }
    bool answered = false;
    (void)SendKill(request.thread_id, request.scope, answered);
    if (answered && request.answered) request.answered();
  }
}

void Pool::Release(std::unique_ptr<Connection> connection, bool reuse) {
  const bool ended_cleanly = reuse && !connection->broken();
  reuse = ended_cleanly && !connection->session_changed();
  // A changed session is undone before it closes, so a lock it took is free for the next call.
  if (ended_cleanly && !reuse) connection->ResetSession();
  bool refill = false;
  {
    std::lock_guard lock(mutex_);
    if (reuse && !closed_ && idle_.size() < kMaxIdle) {
      idle_.push_back(std::move(connection));
    } else {
      --open_;
      refill = !reuse && !closed_ && idle_.empty();
      if (refill) {
        refill_wanted_ = true;
        if (!refiller_.joinable()) {
          refiller_ = std::jthread([this](std::stop_token stop) { RefillLoop(stop); });
        }
      }
    }
  }
  room_.notify_one();
  if (refill) refill_.notify_one();
  // A connection not kept closes here, outside the lock: closing costs a round trip (COM_QUIT).
}

void Pool::RefillLoop(std::stop_token stop) {
  std::unique_lock lock(mutex_);
  for (;;) {
    if (!refill_.wait(lock, stop, [this] { return refill_wanted_; })) return;  // stopped
    refill_wanted_ = false;
    if (closed_ || !idle_.empty() || open_ >= kMaxOpen) continue;
    ++open_;  // the place is taken while the connection opens, outside the lock
    lock.unlock();
    auto opened = Connection::Open(params_);
    std::unique_ptr<Connection> unused;
    lock.lock();
    if (opened.ok() && !closed_ && idle_.size() < kMaxIdle) {
      idle_.push_back(std::move(opened).value());
    } else {
      --open_;
      if (opened.ok()) unused = std::move(opened).value();
    }
    room_.notify_one();
    if (unused) {
      lock.unlock();
      unused.reset();  // closes outside the lock
      lock.lock();
    }
  }
}

std::size_t Pool::idle_count() {
  std::lock_guard lock(mutex_);
  return idle_.size();
}

}  // namespace pellory::mysql
