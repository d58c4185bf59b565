#pragma once
// The server connection that the imports of one session share, one import at a time. It is
// never handed back to the session's pool: the session state a script leaves behind (USE,
// SET FOREIGN_KEY_CHECKS=0) must not leak into other work.

#include <condition_variable>
#include <mutex>
#include <optional>
#include <stop_token>

#include "mysql/pool.h"
#include "util/result.h"

namespace pellory::transfer {

class ImportChannel {
 public:
  ImportChannel() = default;
  ImportChannel(const ImportChannel&) = delete;
  ImportChannel& operator=(const ImportChannel&) = delete;
  ~ImportChannel();

  // Exclusive use of the channel's connection while alive.
  class Use {
   public:
    explicit Use(ImportChannel& channel) : channel_(&channel) {}
    Use(Use&& other) noexcept : channel_(std::exchange(other.channel_, nullptr)) {}
    Use(const Use&) = delete;
    Use& operator=(const Use&) = delete;
    ~Use();

    // The pinned connection, opened from `pool` the first time (or after it broke).
    Result<mysql::Lease*> Connection(mysql::Pool& pool);
    // Drops the connection (it broke, or a kill may have left it in doubt).
    void Drop();

   private:
    ImportChannel* channel_;
  };

  // Waits until no other import uses the channel; fails when `stop` is requested first.
  Result<Use> Acquire(std::stop_token stop);

 private:
  std::mutex mutex_;
  std::condition_variable_any free_;
  bool busy_ = false;
  std::optional<mysql::Lease> lease_;  // only touched by the holder of a Use
};

}  // namespace pellory::transfer
