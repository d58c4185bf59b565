/*
 * Runs the clock event and the usage pings on threads of their own. The loops pause in SleepFor,
 * which a stop request cuts short, so destroying the jthreads does not wait out an hour's sleep.
 * The threads hold references to the hub and the event service, which must outlive them.
 */
#include "app/background_tasks.h"

#include <chrono>
#include <condition_variable>
#include <ctime>
#include <mutex>

#include <fmt/format.h>

#include "util/clock_text.h"
#include "util/log.h"

namespace pellory {
namespace {

// Sleeps for `period`; false when the task was asked to stop meanwhile.
bool SleepFor(std::stop_token stop, std::chrono::seconds period) {
  std::mutex mutex;
  std::condition_variable_any wake;
  std::unique_lock lock(mutex);
  // The predicate is never true, so a spurious wake-up resumes waiting; only the period's end or a
  // stop request returns.
  wake.wait_for(lock, stop, period, [] { return false; });
  return !stop.stop_requested();
}

}  // namespace

BackgroundTasks::BackgroundTasks(PageHub& hub, EventService& events) {
  threads_.emplace_back([&hub](std::stop_token stop) {
    do {
      hub.Emit(kTimeEvent, EventData(kTimeEvent, Rfc1123LocalTime(std::time(nullptr))));
    } while (SleepFor(stop, std::chrono::seconds(1)));
  });
  if (!events.enabled()) return;  // no usage endpoint configured: no pings
  threads_.emplace_back([&events](std::stop_token stop) {
    // A failure after a stop request is not logged.
    if (Status sent = events.Record("app_open", stop); !sent && !stop.stop_requested()) {
      LogLine(fmt::format("app open event report failed: {}", sent.error().message));
    }
  });
  threads_.emplace_back([&events](std::stop_token stop) {
    while (SleepFor(stop, std::chrono::hours(1))) {
      if (Status sent = events.Record("app_active", stop); !sent && !stop.stop_requested()) {
        LogLine(fmt::format("app active event report failed: {}", sent.error().message));
      }
    }
  });
}

}  // namespace pellory
