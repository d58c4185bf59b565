#pragma once
// Start-up stages for the start benchmark: with PELLORY_TRACE_START set, the first time each
// stage is reached one line "startup: STAGE NANOSECONDS" (CLOCK_MONOTONIC) goes to standard
// error, so the process that started us can place every stage on its own clock.

#include <string_view>

namespace pellory {

void TraceStartup(std::string_view stage);

}  // namespace pellory
