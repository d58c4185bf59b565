#pragma once
// Records the page and the local store exchange. Keys are lower camel case; optional keys are
// left out when empty, zero or false. Decoding follows the page's loose rules: a missing or null
// key keeps the field's empty value, a key of the wrong type is an error.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace pellory {

struct ConnectionConfig {
  std::string id;
  std::string baseConnId;  // optional
  std::string name;
  std::string host;
  std::string port;
  std::string user;
  std::string password;
  std::string dbname;
  std::string color;                                    // optional
  bool isReadOnly = false;                              // optional
  std::int64_t lastAccessed = 0;                        // optional
  std::vector<std::string> starredDatabases;            // optional
  std::map<std::string, std::int64_t> recentDatabases;  // optional; std::map keeps keys sorted
  bool useSsh = false;
  std::string sshHost;
  std::string sshPort;
  std::string sshUser;
  std::string sshKeyPath;
  std::string sshPassword;

  bool operator==(const ConnectionConfig&) const = default;
};

// The stored document: keys in declaration order, compact, raw bytes kept as they are.
std::string ConnectionConfigText(const ConnectionConfig& config);

void to_json(nlohmann::json& j, const ConnectionConfig& c);
void to_json(nlohmann::ordered_json& j, const ConnectionConfig& c);
void from_json(const nlohmann::json& j, ConnectionConfig& c);

struct HistoryEntryRecord {
  std::string id;
  std::string connectionId;
  std::string query;
  std::int64_t timestamp = 0;
  std::string db;
  std::string status;
  std::int64_t rows = 0;
  std::int64_t timeMs = 0;
  std::string remarks;  // optional

  bool operator==(const HistoryEntryRecord&) const = default;
};
void to_json(nlohmann::json& j, const HistoryEntryRecord& r);
void from_json(const nlohmann::json& j, HistoryEntryRecord& r);

struct RecentDatabaseRecord {
  std::string connectionId;
  std::string database;
  std::int64_t openedAt = 0;

  bool operator==(const RecentDatabaseRecord&) const = default;
};
void to_json(nlohmann::json& j, const RecentDatabaseRecord& r);
void from_json(const nlohmann::json& j, RecentDatabaseRecord& r);

struct SavedSqlFolderRecord {
  std::string id;
  std::string connectionId;
  std::string parentFolderId;  // optional
  std::string name;
  std::int64_t orderIndex = 0;
  std::int64_t createdAt = 0;
  std::int64_t updatedAt = 0;

  bool operator==(const SavedSqlFolderRecord&) const = default;
};
void to_json(nlohmann::json& j, const SavedSqlFolderRecord& r);
void from_json(const nlohmann::json& j, SavedSqlFolderRecord& r);

struct SavedSqlFileRecord {
  std::string id;
  std::string connectionId;
  std::string folderId;  // optional
  std::string name;
  std::string databaseName;
  std::string sqlText;
  bool sqlLoaded = false;
  std::int64_t orderIndex = 0;
  std::int64_t createdAt = 0;
  std::int64_t updatedAt = 0;

  bool operator==(const SavedSqlFileRecord&) const = default;
};
void to_json(nlohmann::json& j, const SavedSqlFileRecord& r);
void from_json(const nlohmann::json& j, SavedSqlFileRecord& r);

struct SavedSqlLibraryRecord {
  std::vector<SavedSqlFolderRecord> folders;
  std::vector<SavedSqlFileRecord> files;

  bool operator==(const SavedSqlLibraryRecord&) const = default;
};
void to_json(nlohmann::json& j, const SavedSqlLibraryRecord& r);
void from_json(const nlohmann::json& j, SavedSqlLibraryRecord& r);

struct WhereFilterHistoryRecord {
  std::string id;
  std::string connectionId;
  std::string databaseName;
  std::string tableName;
  std::string conditionText;
  std::int64_t usedAt = 0;

  bool operator==(const WhereFilterHistoryRecord&) const = default;
};
void to_json(nlohmann::json& j, const WhereFilterHistoryRecord& r);
void from_json(const nlohmann::json& j, WhereFilterHistoryRecord& r);

}  // namespace pellory
