#include "service/storage/storage_service_bindings.h"

namespace pellory {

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

}  // namespace pellory
