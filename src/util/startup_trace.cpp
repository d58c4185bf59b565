/*
 * Prints one monotonic time stamp for each new stage name, or nothing at all when the variable was
 * absent at the first call.
 */
#include "util/startup_trace.h"

#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <set>
#include <string>

#include <fmt/format.h>

namespace pellory {

void TraceStartup(std::string_view stage) {
  static const bool enabled = std::getenv("PELLORY_TRACE_START") != nullptr;
  if (!enabled) return;
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  static std::mutex mutex;
  static std::set<std::string, std::less<>> seen;
  // The clock is read before this lock, so waiting for another thread does not inflate the stamp.
  std::lock_guard lock(mutex);
  if (!seen.emplace(stage).second) return;
  std::string line =
      fmt::format("startup: {} {}\n", stage,
                  static_cast<long long>(now.tv_sec) * 1'000'000'000LL + now.tv_nsec);
  std::fwrite(line.data(), 1, line.size(), stderr);
}

}  // namespace pellory
