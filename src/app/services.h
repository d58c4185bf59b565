#pragma once
// The backend services, built once at start and living for the whole process, and the one place
// that declares which of their methods the page may call.

#include <memory>

#include "bridge/method_table.h"
#include "service/db/db_service.h"
#include "service/event_service.h"
#include "service/storage/storage_service.h"
#include "service/update_service.h"

namespace pellory {

struct Services {
  // Built first: it resolves and creates the data directory (and prints what went wrong).
  std::unique_ptr<StorageService> storage = std::make_unique<StorageService>();
  std::unique_ptr<DBService> db = std::make_unique<DBService>();
  UpdateService update;
  EventService events;
};

std::unique_ptr<Services> BuildServices();
// Registers DBService, StorageService and UpdateService methods, in that order.
void RegisterServices(MethodTable& table, Services& services);
void RegisterStorageService(MethodTable& table, StorageService& storage);

}  // namespace pellory
