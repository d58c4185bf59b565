#pragma once

#include <stop_token>

namespace pellory {

// Passed to methods that can be cancelled; cancelling the bridge call requests stop.
struct CallContext {
  std::stop_token stop;

  bool cancelled() const { return stop.stop_requested(); }
};

}  // namespace pellory
