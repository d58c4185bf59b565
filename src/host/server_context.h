#pragma once

#include "bridge/method_table.h"
#include "bridge/task_group.h"
#include "host/host_shell.h"
#include "host/page_auth.h"
#include "host/page_hub.h"

namespace pellory {

// What every connection of the loopback server shares.
struct ServerContext {
  ServerContext(const MethodTable& m, HostShell& s, PageAuth a)
      : methods(m), shell(s), auth(std::move(a)) {}

  const MethodTable& methods;
  HostShell& shell;
  PageAuth auth;
  PageHub hub;
  TaskGroup tasks;
};

}  // namespace pellory
