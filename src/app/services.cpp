/*
 * Builds the backend services in dependency order and registers their methods in the table. Events
 * from the database and update services go through the relay, which drops them until a page hub is
 * attached.
 */
#include "app/services.h"

#include "build_config.h"
#include "service/db/db_service_bindings.h"
#include "service/storage/storage_service_bindings.h"
#include "service/update/update_service_bindings.h"
#include "util/crypto.h"
#include "util/log.h"

namespace pellory {
namespace {

UsageReportSettings UsageSettingsFromBuild() {
  UsageReportSettings settings;
  settings.base_url = config::kUsageReportUrl;
  if (settings.base_url.empty()) return settings;
  auto key = crypto::HexDecode(config::kUsageReportKeyHex);
  auto iv = crypto::HexDecode(config::kUsageReportIvHex);
  // Both texts must decode to exact sizes: 64 hex digits for the key and 32 for the IV. Otherwise
  // the URL is cleared, which gives the same empty URL as a build without reporting.
  if (!key || !iv || key->size() != 32 || iv->size() != 16) {
    LogLine("usage reporting is off: the build's report key must be 32 bytes and its IV 16 bytes");
    settings.base_url.clear();
    return settings;
  }
  settings.key = std::move(*key);
  settings.iv = std::move(*iv);
  return settings;
}

}  // namespace

// Members are built in declaration order, so storage exists when update takes its raw pointer, and
// is destroyed after it. The callbacks capture this, so the object must stay at one address.
Services::Services()
    : storage(std::make_unique<StorageService>()),
      db(std::make_unique<DBService>(
          [this](const std::string& name, const Json& data) { relay.Emit(name, data); })),
      update(
          config::kAppVersion, storage.get(),
          [this](const std::string& name, const Json& data) { relay.Emit(name, data); },
          UpdateService::BuildOptions()),
      events(UsageSettingsFromBuild()) {}

std::unique_ptr<Services> BuildServices() {
  return std::make_unique<Services>();
}

void RegisterServiceMethods(MethodTable& table, DBService* db, StorageService* storage,
                            UpdateService* update) {
  RegisterDBService(table, db);
  RegisterStorageService(table, storage);
  RegisterUpdateService(table, update);
}

void RegisterServices(MethodTable& table, Services& services) {
  RegisterServiceMethods(table, services.db.get(), services.storage.get(), &services.update);
}

}  // namespace pellory
