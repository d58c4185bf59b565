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
    }
  }
  return pool;
}

Result<Lease> Pool::Acquire(std::stop_token stop) {
  {
    std::unique_lock lock(mutex_);
    bool ready =
        room_.wait(lock, stop, [this] { return closed_ || !idle_.empty() || open_ < kMaxOpen; });
    if (!ready) return CancelledError();
    if (closed_) return Error{"sql: database is closed"};
    if (!idle_.empty()) {
      auto connection = std::move(idle_.back());
      idle_.pop_back();
      return Lease(shared_from_this(), std::move(connection));
    }
    ++open_;  // the place is taken while the connection opens, outside the lock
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

void Pool::Close() {
  std::vector<std::unique_ptr<Connection>> closing;
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
    closing.swap(idle_);
    open_ -= closing.size();
  }
  {
    std::lock_guard lock(kill_mutex_);
    if (killer_) closing.push_back(std::move(killer_));
  }
  room_.notify_all();
}

Status Pool::KillQuery(unsigned long thread_id) {
  std::lock_guard lock(kill_mutex_);
  for (int attempt = 0;; ++attempt) {
    if (!killer_ || killer_->broken()) {
      auto opened = OpenKillConnection(params_);
      if (!opened.ok()) return opened.error();
      killer_ = std::move(opened).value();
    }
    auto killed = killer_->Execute(fmt::format("KILL QUERY {}", thread_id));
    if (killed.ok()) return Ok();
    // A kept connection may have been dropped by the server meanwhile: one fresh try.
    if (!killer_->broken() || attempt > 0) return killed.error();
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
