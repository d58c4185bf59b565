#pragma once
// A session's connections: opened on demand with no upper limit, at most two idle ones kept,
// no lifetime. Safe for concurrent use.

#include <memory>
#include <mutex>
#include <vector>

#include "mysql/connection.h"
#include "mysql/connection_params.h"
#include "util/result.h"

namespace pellory::mysql {

class Pool;

// A connection borrowed from a pool; it goes back when the lease ends unless discarded.
class Lease {
 public:
  Lease(std::shared_ptr<Pool> pool, std::unique_ptr<Connection> connection);
  Lease(Lease&&) noexcept = default;
  Lease& operator=(Lease&&) noexcept = default;
  ~Lease();

  explicit operator bool() const { return connection_ != nullptr; }
  Connection& operator*() { return *connection_; }
  Connection* operator->() { return connection_.get(); }
  const ConnectionParams& params() const;

  // Closes the connection instead of returning it (a killed or abandoned statement).
  void Discard() { connection_.reset(); }

 private:
  std::shared_ptr<Pool> pool_;
  std::unique_ptr<Connection> connection_;
};

class Pool : public std::enable_shared_from_this<Pool> {
 public:
  static constexpr std::size_t kMaxIdle = 2;

  // Opens the pool and verifies it with one round trip (log-in included).
  static Result<std::shared_ptr<Pool>> Open(ConnectionParams params);

  explicit Pool(ConnectionParams params) : params_(std::move(params)) {}

  Result<Lease> Acquire();

  // Closes the idle connections; borrowed ones are closed when they come back.
  void Close();

  const ConnectionParams& params() const { return params_; }

 private:
  friend class Lease;
  void Release(std::unique_ptr<Connection> connection);

  const ConnectionParams params_;
  std::mutex mutex_;
  std::vector<std::unique_ptr<Connection>> idle_;
  bool closed_ = false;
};

}  // namespace pellory::mysql
