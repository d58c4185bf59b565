#pragma once

#include <functional>

#include "bridge/method_table.h"

namespace pellory {

// Extra bound methods (the test host adds a diagnostics service).
using ExtraRegistration = std::function<void(MethodTable&)>;

// The process entry: options, services, server, window or browser mode, background tasks.
int RunApplication(int argc, char** argv, const ExtraRegistration& extra = {});

}  // namespace pellory
