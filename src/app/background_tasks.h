#pragma once
// The host's background work: the one-second clock event and the usage pings.

#include <thread>
#include <vector>

#include "bridge/event.h"
#include "host/page_hub.h"
#include "service/event/event_service.h"

namespace pellory {

// Every second: the local time as an RFC 1123 text.
inline constexpr EventDef<std::string> kTimeEvent{"time"};

class BackgroundTasks {
 public:
  BackgroundTasks(PageHub& hub, EventService& events);
  // Stops and joins every task.
  ~BackgroundTasks() = default;

 private:
  std::vector<std::jthread> threads_;
};

}  // namespace pellory
