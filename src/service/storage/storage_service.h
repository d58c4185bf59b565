#pragma once
// The local store: one SQLite file, pellory.db, in the data directory, holding connections,
// query history, the saved SQL library, remembered WHERE conditions and application state.
//
// Every public operation takes the one reader-writer lock once, for its whole duration; no
// operation calls another locking one while holding it (the lock is not re-entrant).

#include <cstdint>
#include <functional>
#include <memory>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <fmt/format.h>

#include "service/records/connection_config.h"
#include "service/storage/password_protection.h"
#include "service/storage/sqlite_store.h"
#include "service/storage/workspace_records.h"
#include "util/json_text.h"
#include "util/result.h"

namespace pellory {

// Whether the store opened and, when it did not, why; the page shows it.
struct StoreStatus {
  bool ok = false;
  std::string path;   // the store's file
  std::string error;  // empty when ok
};
constexpr auto ContractRecord(const StoreStatus*) {
  using R = StoreStatus;
  return records::Describe<R>("StoreStatus", records::Key("ok", &R::ok),
                              records::Key("path", &R::path), records::Key("error", &R::error));
}

class StorageService {
 public:
  using Clock = std::function<std::int64_t()>;  // milliseconds since the Unix epoch

  // Resolves and creates the data directory, opens pellory.db and creates the schema. Never
  // fails: problems are printed and leave the service without a database.
  StorageService();
  // Same, in a given data directory, with the password key directory and the clock given.
  StorageService(std::string dataDir, std::string keyDir, Clock clock = SystemClock);

  static std::int64_t SystemClock();
  bool HasDatabase() const { return db_ != nullptr; }

  StoreStatus GetStoreStatus();
  // Only when the store could not be opened: moves its file aside to
  // pellory.db.damaged-<UTC time> in the same folder (it is never deleted) and starts with an
  // empty store. Gives the path the file now has.
  Result<std::string> ResetDamagedStore();

  // Application state.
  Status SaveData(const std::string& key, const Json& value);
  template <typename T>
  Status LoadData(const std::string& key, T& target);
  Status SaveJSON(const std::string& key, const std::string& text);
  Result<std::string> LoadJSON(const std::string& key);
  Status SaveProjectData(const std::string& scope, const std::string& name, const Json& value);
  template <typename T>
  Status LoadProjectData(const std::string& scope, const std::string& name, T& target) {
    return LoadData(ProjectDataKey(scope, name), target);
  }
  // Bridge forms: the page's target value crosses by copy, so only the outcome comes back.
  Status LoadDataCall(std::string key, Json target) { return LoadData(key, target); }
  Status LoadProjectDataCall(std::string scope, std::string name, Json target) {
    return LoadProjectData(scope, name, target);
  }

  // Connections.
  Status SaveConnections(const std::vector<ConnectionConfig>& connections);
  Result<std::vector<ConnectionConfig>> LoadConnections();

  // Query history and recent databases.
  Status SaveHistoryEntry(const HistoryEntryRecord& entry);
  Result<std::vector<HistoryEntryRecord>> LoadHistoryEntries(const std::string& connectionId,
                                                             std::int64_t limit,
                                                             std::int64_t offset);
  Result<std::vector<RecentDatabaseRecord>> LoadRecentDatabases(std::int64_t limit);

  // Saved SQL library.
  Result<SavedSqlLibraryRecord> LoadSavedSqlLibrary(const std::string& connectionId);
  Status ReplaceSavedSqlLibrary(const std::string& connectionId,
                                const SavedSqlLibraryRecord& library);
  Status SaveSavedSqlFile(const SavedSqlFileRecord& file);
  Status SaveSavedSqlFolder(const SavedSqlFolderRecord& folder);
  Status DeleteSavedSqlFile(const std::string& id);

  // WHERE-filter history.
  Result<std::vector<WhereFilterHistoryRecord>> LoadWhereFilterHistory(
      const std::string& connectionId);
  Status RememberWhereFilterHistory(const std::string& connectionId,
                                    const std::string& databaseName, const std::string& tableName,
                                    const std::string& conditionText);
  Status ForgetWhereFilterHistory(const std::string& connectionId, const std::string& databaseName,
                                  const std::string& tableName, const std::string& conditionText);

  // Workspace tabs and recently closed console tabs, per project.
  Status SaveWorkspace(const WorkspaceSaveRecord& save);
  Result<WorkspaceRecord> LoadWorkspace(const std::string& projectId);

 private:
  static std::string ProjectDataKey(const std::string& scope, const std::string& name) {
    return fmt::format("{}_{}.json", name, scope);
  }
  // Callers hold the lock.
  Result<sqlite3*> requireDB() const;
  Result<sqlite3*> requireSavedSqlDB() const;
  struct AppStateText {
    std::string text;
    bool found = false;
  };
  Result<AppStateText> loadAppState(const std::string& key);
  Status saveAppState(const std::string& key, const std::string& text);

  // Opens the store file and makes the schema; on failure keeps the cause for GetStoreStatus.
  void openStore();

  std::string baseDir_;
  std::string storePath_;
  std::string problem_;  // why the store is not open
  storage::DatabaseHandle db_;
  std::shared_mutex mutex_;
  Clock clock_;
  storage::PasswordProtector passwords_;
};

template <typename T>
Status StorageService::LoadData(const std::string& key, T& target) {
  std::shared_lock lock(mutex_);
  auto stored = loadAppState(key);
  if (!stored) return stored.error();
  // Absent or empty: the caller's defaults stand.
  if (!stored->found || stored->text.empty()) return Ok();
  auto parsed = ParseByteJson(stored->text);
  if (!parsed) {
    return Error{fmt::format("failed to unmarshal data from {}: {}", key,
                             JsonErrorText(parsed.error().message))};
  }
  try {
    if constexpr (std::is_same_v<T, Json>) {
      target = std::move(*parsed);
    } else {
      target = parsed->template get<T>();
    }
  } catch (const std::exception& e) {
    return Error{fmt::format("failed to unmarshal data from {}: {}", key, JsonErrorText(e.what()))};
  }
  return Ok();
}

}  // namespace pellory
