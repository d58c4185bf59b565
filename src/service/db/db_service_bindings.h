#pragma once

#include "bridge/method_table.h"
#include "service/db/db_service.h"

namespace pellory {

// Registers the DBService methods on the bridge, in the order of the call surface. A null service
// only describes them (the contract generator).
void RegisterDBService(MethodTable& table, DBService* service);

}  // namespace pellory
