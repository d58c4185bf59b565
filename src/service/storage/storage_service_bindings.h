#pragma once

#include "bridge/method_table.h"
#include "service/storage/storage_service.h"

namespace pellory {

// Registers the StorageService methods on the bridge, in the order of the call surface. A null
// service only describes them (the contract generator).
void RegisterStorageService(MethodTable& table, StorageService* storage);

}  // namespace pellory
