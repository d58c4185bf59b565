/*
 * Holds weak references, so the list keeps no page alive, and turns each event into one JSON text
 * sent to every page still living.
 */
#include "host/page_hub.h"

#include <algorithm>

namespace pellory {

void PageHub::Add(const std::shared_ptr<PageConnection>& page) {
  std::lock_guard lock(mutex_);
  pages_.push_back(page);
}

void PageHub::Remove(const PageConnection* page) {
  std::lock_guard lock(mutex_);
  std::erase_if(pages_, [page](const std::weak_ptr<PageConnection>& weak) {
    auto live = weak.lock();
    return !live || live.get() == page;
  });
}

std::size_t PageHub::size() const {
  std::lock_guard lock(mutex_);
  // Expired entries count too, until the next Remove sweeps them out.
  return pages_.size();
}

void PageHub::Broadcast(const std::string& message) {
  // Strong references are taken under the lock and used after it, so a Send that calls back into
  // the hub cannot deadlock.
  std::vector<std::shared_ptr<PageConnection>> live;
  {
    std::lock_guard lock(mutex_);
    for (const auto& weak : pages_) {
      if (auto page = weak.lock()) live.push_back(std::move(page));
    }
  }
  for (const auto& page : live) page->Send(message);
}

void PageHub::Emit(const std::string& name, const Json& data) {
  Broadcast(DumpByteJson(Json{{"type", "event"}, {"name", name}, {"data", data}}));
}

}  // namespace pellory
