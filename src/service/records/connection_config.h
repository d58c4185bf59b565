#pragma once
// Records the page and the local store exchange. Keys are lower camel case; optional keys are
// left out when empty, zero or false. Decoding follows the page's loose rules: a missing or null
// key keeps the field's empty value, a key of the wrong type is an error. Each record's field
// list (ContractRecord, record.h) drives both directions and the page's type.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "service/records/record.h"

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
  // "preferred" (also when empty: older documents), "required", "verifyCa", "verifyIdentity",
  // "disabled". The files are paths, read when connecting.
  std::string tlsMode;      // optional
  std::string tlsCaFile;    // optional
  std::string tlsCertFile;  // optional
  std::string tlsKeyFile;   // optional
  // MySQL 8 logins without TLS may fetch the server's RSA key (off: nobody in the path can hand
  // over a key of their own and read the password).
  bool allowPublicKeyRetrieval = false;  // optional

  // Compares every field, lastAccessed and recentDatabases included, so two configurations that
  // differ only in their last use are not equal.
  bool operator==(const ConnectionConfig&) const = default;
};

// The stored document: keys in field-list order, compact, raw bytes kept as they are.
std::string ConnectionConfigText(const ConnectionConfig& config);

constexpr auto ContractRecord(const ConnectionConfig*) {
  using R = ConnectionConfig;
  return records::Describe<R>(
      "ConnectionConfig", records::Key("id", &R::id),
      records::OptionalKey("baseConnId", &R::baseConnId), records::Key("name", &R::name),
      records::Key("host", &R::host), records::Key("port", &R::port),
      records::Key("user", &R::user), records::Key("password", &R::password),
      records::Key("dbname", &R::dbname), records::OptionalKey("color", &R::color),
      records::OptionalKey("isReadOnly", &R::isReadOnly),
      records::OptionalKey("lastAccessed", &R::lastAccessed),
      records::OptionalKey("starredDatabases", &R::starredDatabases),
      records::OptionalKey("recentDatabases", &R::recentDatabases),
      records::Key("useSsh", &R::useSsh), records::Key("sshHost", &R::sshHost),
      records::Key("sshPort", &R::sshPort), records::Key("sshUser", &R::sshUser),
      records::Key("sshKeyPath", &R::sshKeyPath), records::Key("sshPassword", &R::sshPassword),
      records::OptionalKey("tlsMode", &R::tlsMode),
      records::OptionalKey("tlsCaFile", &R::tlsCaFile),
      records::OptionalKey("tlsCertFile", &R::tlsCertFile),
      records::OptionalKey("tlsKeyFile", &R::tlsKeyFile),
      records::OptionalKey("allowPublicKeyRetrieval", &R::allowPublicKeyRetrieval));
}

// Refers to its connection by id only and holds no copy of the configuration.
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
// Only `remarks` can be absent from the JSON; a count or time of 0 is written as 0.
constexpr auto ContractRecord(const HistoryEntryRecord*) {
  using R = HistoryEntryRecord;
  return records::Describe<R>(
      "HistoryEntryRecord", records::Key("id", &R::id),
      records::Key("connectionId", &R::connectionId), records::Key("query", &R::query),
      records::Key("timestamp", &R::timestamp), records::Key("db", &R::db),
      records::Key("status", &R::status), records::Key("rows", &R::rows),
      records::Key("timeMs", &R::timeMs), records::OptionalKey("remarks", &R::remarks));
}

struct RecentDatabaseRecord {
  std::string connectionId;
  std::string database;
  std::int64_t openedAt = 0;

  bool operator==(const RecentDatabaseRecord&) const = default;
};
// No optional keys, so an openedAt of 0 is written too.
constexpr auto ContractRecord(const RecentDatabaseRecord*) {
  using R = RecentDatabaseRecord;
  return records::Describe<R>(
      "RecentDatabaseRecord", records::Key("connectionId", &R::connectionId),
      records::Key("database", &R::database), records::Key("openedAt", &R::openedAt));
}

// Has no list of children: nesting is expressed through parentFolderId alone, and an empty one is
// left out of the JSON.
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
constexpr auto ContractRecord(const SavedSqlFolderRecord*) {
  using R = SavedSqlFolderRecord;
  return records::Describe<R>(
      "SavedSqlFolderRecord", records::Key("id", &R::id),
      records::Key("connectionId", &R::connectionId),
      records::OptionalKey("parentFolderId", &R::parentFolderId), records::Key("name", &R::name),
      records::Key("orderIndex", &R::orderIndex), records::Key("createdAt", &R::createdAt),
      records::Key("updatedAt", &R::updatedAt));
}

// Tied to its folder by folderId, which is left out of the JSON when empty.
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
// sqlLoaded is a plain key, so false is written out beside sqlText instead of being dropped as an
// optional flag would be.
constexpr auto ContractRecord(const SavedSqlFileRecord*) {
  using R = SavedSqlFileRecord;
  return records::Describe<R>(
      "SavedSqlFileRecord", records::Key("id", &R::id),
      records::Key("connectionId", &R::connectionId),
      records::OptionalKey("folderId", &R::folderId), records::Key("name", &R::name),
      records::Key("databaseName", &R::databaseName), records::Key("sqlText", &R::sqlText),
      records::Key("sqlLoaded", &R::sqlLoaded), records::Key("orderIndex", &R::orderIndex),
      records::Key("createdAt", &R::createdAt), records::Key("updatedAt", &R::updatedAt));
}

// Two flat lists: files are not nested inside folders, so a reader that wants the tree has to
// build it from the ids.
struct SavedSqlLibraryRecord {
  std::vector<SavedSqlFolderRecord> folders;
  std::vector<SavedSqlFileRecord> files;

  bool operator==(const SavedSqlLibraryRecord&) const = default;
};
// The list elements are records with ContractRecord overloads of their own, declared above.
constexpr auto ContractRecord(const SavedSqlLibraryRecord*) {
  using R = SavedSqlLibraryRecord;
  return records::Describe<R>("SavedSqlLibraryRecord", records::Key("folders", &R::folders),
                              records::Key("files", &R::files));
}

struct WhereFilterHistoryRecord {
  std::string id;
  std::string connectionId;
  std::string databaseName;
  std::string tableName;
  std::string conditionText;
  std::int64_t usedAt = 0;

  bool operator==(const WhereFilterHistoryRecord&) const = default;
};
// No optional keys: empty names and an empty condition are written as empty text.
constexpr auto ContractRecord(const WhereFilterHistoryRecord*) {
  using R = WhereFilterHistoryRecord;
  return records::Describe<R>(
      "WhereFilterHistoryRecord", records::Key("id", &R::id),
      records::Key("connectionId", &R::connectionId),
      records::Key("databaseName", &R::databaseName), records::Key("tableName", &R::tableName),
      records::Key("conditionText", &R::conditionText), records::Key("usedAt", &R::usedAt));
}

}  // namespace pellory
