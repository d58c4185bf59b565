#pragma once

#include <optional>
#include <string>

#include "bridge/method_table.h"
#include "bridge/task_group.h"
#include "host/page_auth.h"
#include "host/page_hub.h"

namespace pellory {

// What every connection of the loopback server shares.
struct ServerContext {
  explicit ServerContext(const MethodTable& m) : methods(m) {}

  const MethodTable& methods;
  std::optional<PageAuth> auth;  // set once the port is known, before the first accept
  std::string page_policy;       // Content-Security-Policy of the built-in page
  PageHub hub;
  TaskGroup tasks;
};

}  // namespace pellory
