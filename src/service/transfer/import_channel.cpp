/*
 * Lends one connection to one user at a time: Acquire waits for busy_ to clear and sets it, Use
 * opens or reuses the lease, and the end of Use frees the channel but keeps the lease for the next
 * one.
 */
#include "service/transfer/import_channel.h"

#include <utility>

#include "mysql/cancel.h"

namespace pellory::transfer {

ImportChannel::~ImportChannel() {
  if (lease_) lease_->Discard();
}

ImportChannel::Use::~Use() {
  // A moved-from Use holds null and must not free the channel its successor still uses.
  if (channel_ == nullptr) return;
  {
    std::lock_guard lock(channel_->mutex_);
    channel_->busy_ = false;
  }
  channel_->free_.notify_one();
}

Result<mysql::Lease*> ImportChannel::Use::Connection(mysql::Pool& pool) {
  auto& lease = channel_->lease_;
  if (lease && (!*lease || (**lease).broken())) Drop();
  if (!lease) {
    auto acquired = pool.Acquire();
    if (!acquired.ok()) return acquired.error();
    lease.emplace(std::move(acquired).value());
  }
  return &*lease;
}

void ImportChannel::Use::Drop() {
  auto& lease = channel_->lease_;
  if (lease) lease->Discard();
  lease.reset();
}

Result<ImportChannel::Use> ImportChannel::Acquire(std::stop_token stop) {
  std::unique_lock lock(mutex_);
  // The wait returns the predicate's last value, so a free channel is granted even if stop was
  // already requested.
  if (!free_.wait(lock, stop, [this] { return !busy_; })) return mysql::CancelledError();
  busy_ = true;
  return Use(*this);
}

}  // namespace pellory::transfer
