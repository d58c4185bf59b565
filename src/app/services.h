#pragma once
// The backend services, built once at start and living for the whole process, and the one place
// that declares which of their methods the page may call.

#include <atomic>
#include <memory>
#include <string>

#include "bridge/method_table.h"
#include "host/page_hub.h"
#include "service/db/db_service.h"
#include "service/event/event_service.h"
#include "service/storage/storage_service.h"
#include "service/update/update_service.h"

namespace pellory {

// Forwards service events to the pages once the server that carries them is up.
class EventRelay {
 public:
  void Attach(PageHub* hub) { hub_.store(hub); }
  void Emit(const std::string& name, const Json& data) const {
    if (PageHub* hub = hub_.load()) hub->Emit(name, data);
  }

 private:
  std::atomic<PageHub*> hub_{nullptr};
};

struct Services {
  Services();
  Services(const Services&) = delete;
  Services& operator=(const Services&) = delete;

  // Built first: it resolves and creates the data directory (and prints what went wrong).
  std::unique_ptr<StorageService> storage;
  std::unique_ptr<DBService> db;
  EventRelay relay;
  UpdateService update;
  EventService events;
};

std::unique_ptr<Services> BuildServices();
// Registers DBService, StorageService and UpdateService methods, in that order. With null
// services the table only describes the methods (the contract generator's use).
void RegisterServiceMethods(MethodTable& table, DBService* db, StorageService* storage,
                            UpdateService* update);
void RegisterServices(MethodTable& table, Services& services);

}  // namespace pellory
