#pragma once
// The backend services, built once at start and living for the whole process, and the one place
// that declares which of their methods the page may call.

#include <memory>

#include "bridge/method_table.h"
#include "service/event_service.h"
#include "service/update_service.h"

namespace pellory {

struct Services {
  UpdateService update;
  EventService events;
};

std::unique_ptr<Services> BuildServices();
// Registers DBService, StorageService and UpdateService methods, in that order.
void RegisterServices(MethodTable& table, Services& services);

}  // namespace pellory
