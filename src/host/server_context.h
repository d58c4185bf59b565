#pragma once

#include <atomic>
#include <optional>
#include <string>

#include "bridge/method_table.h"
#include "bridge/task_group.h"
#include "host/page_auth.h"
#include "host/page_hub.h"

namespace pellory {

// Connections that have not presented the session credential yet (every plain HTTP one). They
// are few for a real page, so they are capped: local processes that connect and then send
// nothing cannot take every descriptor of the process.
class WaitingConnections {
 public:
  static constexpr int kLimit = 64;

  bool TryEnter() {
    if (count_.fetch_add(1) < kLimit) return true;
    count_.fetch_sub(1);
    return false;
  }
  void Leave() { count_.fetch_sub(1); }

 private:
  std::atomic<int> count_{0};
};

// What every connection of the loopback server shares.
struct ServerContext {
  explicit ServerContext(const MethodTable& m) : methods(m) {}

  const MethodTable& methods;
  std::optional<PageAuth> auth;  // set once the port is known, before the first accept
  std::string page_policy;       // Content-Security-Policy of the built-in page
  WaitingConnections waiting;
  PageHub hub;
  TaskGroup tasks;
};

}  // namespace pellory
