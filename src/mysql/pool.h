#pragma once
// A session's connections: at most eight open at once (later callers wait, cancellably), at most
// two idle ones kept, no lifetime. A connection whose session state a statement changed, or whose
// statement was abandoned, is closed instead of kept; when that leaves no idle one, a replacement
// is opened in the background, so the next statement does not log in on its caller's path. An
// idle connection the server closed meanwhile (a restart) is dropped, not lent. Kills go out on a
// sender thread of the pool's own. Safe for concurrent use.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <thread>
#include <vector>

#include "mysql/connection.h"
#include "mysql/connection_params.h"
#include "util/result.h"

namespace pellory::mysql {

class Pool;

// What a kill ends on the server: the running statement, or the whole connection.
enum class KillScope { kQuery, kConnection };

// A connection borrowed from a pool; it goes back when the lease ends unless discarded.
class Lease {
 public:
  Lease(std::shared_ptr<Pool> pool, std::unique_ptr<Connection> connection);
  Lease(Lease&&) noexcept = default;
  Lease& operator=(Lease&& other) noexcept;
  ~Lease();

  explicit operator bool() const { return connection_ != nullptr; }
  Connection& operator*() { return *connection_; }
  Connection* operator->() { return connection_.get(); }
  const ConnectionParams& params() const;
  Pool& pool() const { return *pool_; }

  // Closes the connection instead of returning it (a killed or abandoned statement).
  void Discard();

 private:
  void End(bool reuse);

  std::shared_ptr<Pool> pool_;
  std::unique_ptr<Connection> connection_;
};

class Pool : public std::enable_shared_from_this<Pool> {
 public:
  static constexpr std::size_t kMaxIdle = 2;
  // Enough for the consoles, tabs and listings of one workspace; a flood of calls waits here
  // instead of using up the server's max_connections for every other client.
  static constexpr std::size_t kMaxOpen = 8;

  // Opens the pool and verifies it with one round trip (log-in included).
  static Result<std::shared_ptr<Pool>> Open(ConnectionParams params);

  explicit Pool(ConnectionParams params) : params_(std::move(params)) {}
  ~Pool();

  // Waits while kMaxOpen connections are out; a stop request ends the wait as cancelled.
  Result<Lease> Acquire(std::stop_token stop = {});

  // Closes the idle connections; borrowed ones are closed when they come back.
  void Close();

  // Stops the statement running on connection `thread_id` with KILL QUERY (or the connection
  // with KILL CONNECTION), sent over a side connection the pool keeps for this (opened on first
  // use, reopened when it broke), so that a stop costs a round trip, not a log-in.
  Status KillQuery(unsigned long thread_id, KillScope scope = KillScope::kQuery);
  // The same from the pool's kill sender thread, in order of request; `answered` is called once
  // the server answered the kill.
  void KillInBackground(unsigned long thread_id, KillScope scope, std::function<void()> answered);

  const ConnectionParams& params() const { return params_; }

  // Connections ready to lend (for tests).
  std::size_t idle_count();

 private:
  friend class Lease;
  void Release(std::unique_ptr<Connection> connection, bool reuse);
  // Opens a replacement each time one is asked for while no idle connection is left.
  void RefillLoop(std::stop_token stop);

  const ConnectionParams params_;
  std::mutex mutex_;
  std::condition_variable_any room_;
  std::vector<std::unique_ptr<Connection>> idle_;
  std::size_t open_ = 0;  // idle and borrowed, and those being opened
  bool closed_ = false;
  // Obtains an idle connection that still answers, or frees the place it held.
  std::unique_ptr<Connection> TakeLiveIdle(std::unique_lock<std::mutex>& lock);
  Status SendKill(unsigned long thread_id, KillScope scope, bool& answered);
  void SendKills(std::stop_token stop);

  std::mutex kill_mutex_;
  std::unique_ptr<Connection> killer_;
  // The kill connection's socket, cut on Close so that a kill the server never answers ends.
  std::shared_ptr<SocketCut> killer_cut_;
  struct KillRequest {
    unsigned long thread_id = 0;
    KillScope scope = KillScope::kQuery;
    std::function<void()> answered;
  };
  std::mutex kills_mutex_;
  std::condition_variable_any kills_wanted_;
  std::deque<KillRequest> kills_;
  std::jthread kill_sender_;  // started on the first background kill
  std::condition_variable_any refill_;
  bool refill_wanted_ = false;
  // Started on the first discarded connection; declared last so it stops before the rest goes.
  std::jthread refiller_;
};

}  // namespace pellory::mysql
