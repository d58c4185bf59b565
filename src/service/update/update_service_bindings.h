#pragma once

#include "bridge/method_table.h"
#include "service/update/update_service.h"

namespace pellory {

// Registers the UpdateService methods on the bridge, in the order of the call surface. A null
// service only describes them (the contract generator).
void RegisterUpdateService(MethodTable& table, UpdateService* service);

}  // namespace pellory
