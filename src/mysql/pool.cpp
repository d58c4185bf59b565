#include "mysql/pool.h"

namespace pellory::mysql {

Lease::Lease(std::shared_ptr<Pool> pool, std::unique_ptr<Connection> connection)
    : pool_(std::move(pool)), connection_(std::move(connection)) {}

Lease::~Lease() {
  if (pool_ && connection_) pool_->Release(std::move(connection_));
}

const ConnectionParams& Lease::params() const {
  return pool_->params();
}

Result<std::shared_ptr<Pool>> Pool::Open(ConnectionParams params) {
  auto pool = std::make_shared<Pool>(std::move(params));
  auto lease = pool->Acquire();
  if (!lease.ok()) return lease.error();
  if (Status pinged = (*lease)->Ping(); !pinged.ok()) return pinged.error();
  return pool;
}

Result<Lease> Pool::Acquire() {
  {
    std::lock_guard lock(mutex_);
    if (closed_) return Error{"sql: database is closed"};
    if (!idle_.empty()) {
      auto connection = std::move(idle_.back());
      idle_.pop_back();
      return Lease(shared_from_this(), std::move(connection));
    }
  }
  auto opened = Connection::Open(params_);
  if (!opened.ok()) return opened.error();
  return Lease(shared_from_this(), std::move(opened).value());
}

void Pool::Close() {
  std::vector<std::unique_ptr<Connection>> closing;
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
    closing.swap(idle_);
  }
}

void Pool::Release(std::unique_ptr<Connection> connection) {
  if (connection->broken()) return;
  {
    std::lock_guard lock(mutex_);
    if (!closed_ && idle_.size() < kMaxIdle) {
      idle_.push_back(std::move(connection));
      return;
    }
  }
  // Closing costs a round trip (COM_QUIT); it happens here, outside the lock.
}

}  // namespace pellory::mysql
