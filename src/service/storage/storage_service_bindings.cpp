/*
 * Binds the store's operations to the bridge's method table, so that a call by service and method
 * name reaches a member of the one StorageService instance. Each entry pairs the exposed name with
 * a member pointer and, where the method takes parameters, their names in the order of its C++
 * signature. A changed signature therefore needs its name list changed with it.
 */
#include "service/storage/storage_service_bindings.h"

namespace pellory {

void RegisterStorageService(MethodTable& table, StorageService* storage) {
  constexpr std::string_view kStorage = "StorageService";
  using S = StorageService;
  table.Add(kStorage, "GetStoreStatus", storage, &S::GetStoreStatus);
  table.Add(kStorage, "ResetDamagedStore", storage, &S::ResetDamagedStore);
  table.Add(kStorage, "LoadConnections", storage, &S::LoadConnections);
  table.Add(kStorage, "SaveConnections", storage, &S::SaveConnections, {"connections"});
  table.Add(kStorage, "SaveHistoryEntry", storage, &S::SaveHistoryEntry, {"entry"});
  table.Add(kStorage, "LoadHistoryEntries", storage, &S::LoadHistoryEntries,
            {"connectionId", "limit", "offset"});
  table.Add(kStorage, "LoadRecentDatabases", storage, &S::LoadRecentDatabases, {"limit"});
  table.Add(kStorage, "LoadSavedSqlLibrary", storage, &S::LoadSavedSqlLibrary, {"connectionId"});
  table.Add(kStorage, "ReplaceSavedSqlLibrary", storage, &S::ReplaceSavedSqlLibrary,
            {"connectionId", "library"});
  table.Add(kStorage, "SaveSavedSqlFile", storage, &S::SaveSavedSqlFile, {"file"});
  table.Add(kStorage, "SaveSavedSqlFolder", storage, &S::SaveSavedSqlFolder, {"folder"});
  table.Add(kStorage, "DeleteSavedSqlFile", storage, &S::DeleteSavedSqlFile, {"id"});
  table.Add(kStorage, "LoadWhereFilterHistory", storage, &S::LoadWhereFilterHistory,
            {"connectionId"});
  table.Add(kStorage, "RememberWhereFilterHistory", storage, &S::RememberWhereFilterHistory,
            {"connectionId", "databaseName", "tableName", "conditionText"});
  table.Add(kStorage, "ForgetWhereFilterHistory", storage, &S::ForgetWhereFilterHistory,
            {"connectionId", "databaseName", "tableName", "conditionText"});
  // The argument is called "workspace" but is a WorkspaceSaveRecord, a set of changes, and not the
  // WorkspaceRecord that LoadWorkspace gives back.
  table.Add(kStorage, "SaveWorkspace", storage, &S::SaveWorkspace, {"workspace"});
  table.Add(kStorage, "LoadWorkspace", storage, &S::LoadWorkspace, {"projectId"});
  table.Add(kStorage, "SaveData", storage, &S::SaveData, {"key", "value"});
  table.Add(kStorage, "SaveJSON", storage, &S::SaveJSON, {"key", "jsonText"});
  table.Add(kStorage, "LoadJSON", storage, &S::LoadJSON, {"key"});
  // LoadData itself is a template with a reference target, so the entry points at the plain form
  // that takes Json by value.
  table.Add(kStorage, "LoadData", storage, &S::LoadDataCall, {"key", "target"});
  table.Add(kStorage, "SaveProjectData", storage, &S::SaveProjectData, {"scope", "name", "value"});
  // Scope comes before name here, while the stored key puts the name first: scope "p1" and name
  // "layout" read the key "layout_p1.json".
  table.Add(kStorage, "LoadProjectData", storage, &S::LoadProjectDataCall,
            {"scope", "name", "target"});
}

}  // namespace pellory
