#include "app/services.h"

#include "build_config.h"
#include "service/db/db_service_bindings.h"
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

Services::Services()
    : storage(std::make_unique<StorageService>()),
      db(std::make_unique<DBService>()),
      update(config::kAppVersion, storage.get(),
             [this](const std::string& name, const Json& data) { relay.Emit(name, data); },
             UpdateService::BuildOptions()),
      events(UsageSettingsFromBuild()) {}

std::unique_ptr<Services> BuildServices() { return std::make_unique<Services>(); }

void RegisterStorageService(MethodTable& table, StorageService& storage) {
  constexpr std::string_view kStorage = "StorageService";
  using S = StorageService;
  table.Add(kStorage, "LoadConnections", &storage, &S::LoadConnections);
  table.Add(kStorage, "SaveConnections", &storage, &S::SaveConnections);
  table.Add(kStorage, "SaveHistoryEntry", &storage, &S::SaveHistoryEntry);
  table.Add(kStorage, "LoadHistoryEntries", &storage, &S::LoadHistoryEntries);
  table.Add(kStorage, "LoadRecentDatabases", &storage, &S::LoadRecentDatabases);
  table.Add(kStorage, "LoadSavedSqlLibrary", &storage, &S::LoadSavedSqlLibrary);
  table.Add(kStorage, "ReplaceSavedSqlLibrary", &storage, &S::ReplaceSavedSqlLibrary);
  table.Add(kStorage, "SaveSavedSqlFile", &storage, &S::SaveSavedSqlFile);
  table.Add(kStorage, "SaveSavedSqlFolder", &storage, &S::SaveSavedSqlFolder);
  table.Add(kStorage, "DeleteSavedSqlFile", &storage, &S::DeleteSavedSqlFile);
  table.Add(kStorage, "LoadWhereFilterHistory", &storage, &S::LoadWhereFilterHistory);
  table.Add(kStorage, "RememberWhereFilterHistory", &storage, &S::RememberWhereFilterHistory);
  table.Add(kStorage, "ForgetWhereFilterHistory", &storage, &S::ForgetWhereFilterHistory);
  table.Add(kStorage, "SaveData", &storage, &S::SaveData);
  table.Add(kStorage, "SaveJSON", &storage, &S::SaveJSON);
  table.Add(kStorage, "LoadJSON", &storage, &S::LoadJSON);
  table.Add(kStorage, "LoadData", &storage, &S::LoadDataCall);
  table.Add(kStorage, "SaveProjectData", &storage, &S::SaveProjectData);
  table.Add(kStorage, "LoadProjectData", &storage, &S::LoadProjectDataCall);
}

void RegisterServices(MethodTable& table, Services& services) {
  RegisterDBService(table, *services.db);
  RegisterStorageService(table, *services.storage);

  RegisterUpdateService(table, services.update);
}

}  // namespace pellory
