#include "service/records/connection_config.h"

#include <cmath>
#include <type_traits>

#include <fmt/format.h>

#include "service/records/json_fields.h"
#include "util/json_text.h"

namespace pellory {
namespace {

using nlohmann::json;
using namespace records;

// Calls emit(key, value) for each key that belongs in the document, in document order.
template <typename Emit>
void ForEachConnectionKey(const ConnectionConfig& c, Emit&& emit) {
  emit("id", c.id);
  if (!c.baseConnId.empty()) emit("baseConnId", c.baseConnId);
  emit("name", c.name);
  emit("host", c.host);
  emit("port", c.port);
  emit("user", c.user);
  emit("password", c.password);
  emit("dbname", c.dbname);
  if (!c.color.empty()) emit("color", c.color);
  if (c.isReadOnly) emit("isReadOnly", c.isReadOnly);
  if (c.lastAccessed != 0) emit("lastAccessed", c.lastAccessed);
  if (!c.starredDatabases.empty()) emit("starredDatabases", c.starredDatabases);
  if (!c.recentDatabases.empty()) emit("recentDatabases", c.recentDatabases);
  emit("useSsh", c.useSsh);
  emit("sshHost", c.sshHost);
  emit("sshPort", c.sshPort);
  emit("sshUser", c.sshUser);
  emit("sshKeyPath", c.sshKeyPath);
  emit("sshPassword", c.sshPassword);
}

template <typename BasicJson>
void ConnectionToJson(BasicJson& j, const ConnectionConfig& c) {
  j = BasicJson::object();
  ForEachConnectionKey(c, [&](const char* key, const auto& value) { j[key] = value; });
}

}  // namespace

std::string ConnectionConfigText(const ConnectionConfig& config) {
  nlohmann::ordered_json document;
  ConnectionToJson(document, config);
  return DumpByteJson(document);
}

void to_json(json& j, const ConnectionConfig& c) {
  ConnectionToJson(j, c);
}
void to_json(nlohmann::ordered_json& j, const ConnectionConfig& c) {
  ConnectionToJson(j, c);
}

void from_json(const json& j, ConnectionConfig& c) {
  RequireObject(j, "ConnectionConfig");
  ReadText(j, "id", c.id);
  ReadText(j, "baseConnId", c.baseConnId);
  ReadText(j, "name", c.name);
  ReadText(j, "host", c.host);
  ReadText(j, "port", c.port);
  ReadText(j, "user", c.user);
  ReadText(j, "password", c.password);
  ReadText(j, "dbname", c.dbname);
  ReadText(j, "color", c.color);
  ReadBool(j, "isReadOnly", c.isReadOnly);
  ReadInt(j, "lastAccessed", c.lastAccessed);
  ReadTextList(j, "starredDatabases", c.starredDatabases);
  ReadIntMap(j, "recentDatabases", c.recentDatabases);
  ReadBool(j, "useSsh", c.useSsh);
  ReadText(j, "sshHost", c.sshHost);
  ReadText(j, "sshPort", c.sshPort);
  ReadText(j, "sshUser", c.sshUser);
  ReadText(j, "sshKeyPath", c.sshKeyPath);
  ReadText(j, "sshPassword", c.sshPassword);
}

void to_json(json& j, const HistoryEntryRecord& r) {
  j = json{{"id", r.id},       {"connectionId", r.connectionId},
           {"query", r.query}, {"timestamp", r.timestamp},
           {"db", r.db},       {"status", r.status},
           {"rows", r.rows},   {"timeMs", r.timeMs}};
  if (!r.remarks.empty()) j["remarks"] = r.remarks;
}

void from_json(const json& j, HistoryEntryRecord& r) {
  RequireObject(j, "HistoryEntryRecord");
  ReadText(j, "id", r.id);
  ReadText(j, "connectionId", r.connectionId);
  ReadText(j, "query", r.query);
  ReadInt(j, "timestamp", r.timestamp);
  ReadText(j, "db", r.db);
  ReadText(j, "status", r.status);
  ReadInt(j, "rows", r.rows);
  ReadInt(j, "timeMs", r.timeMs);
  ReadText(j, "remarks", r.remarks);
}

void to_json(json& j, const RecentDatabaseRecord& r) {
  j = json{{"connectionId", r.connectionId}, {"database", r.database}, {"openedAt", r.openedAt}};
}

void from_json(const json& j, RecentDatabaseRecord& r) {
  RequireObject(j, "RecentDatabaseRecord");
  ReadText(j, "connectionId", r.connectionId);
  ReadText(j, "database", r.database);
  ReadInt(j, "openedAt", r.openedAt);
}

void to_json(json& j, const SavedSqlFolderRecord& r) {
  j = json{{"id", r.id},
           {"connectionId", r.connectionId},
           {"name", r.name},
           {"orderIndex", r.orderIndex},
           {"createdAt", r.createdAt},
           {"updatedAt", r.updatedAt}};
  if (!r.parentFolderId.empty()) j["parentFolderId"] = r.parentFolderId;
}

void from_json(const json& j, SavedSqlFolderRecord& r) {
  RequireObject(j, "SavedSqlFolderRecord");
  ReadText(j, "id", r.id);
  ReadText(j, "connectionId", r.connectionId);
  ReadText(j, "parentFolderId", r.parentFolderId);
  ReadText(j, "name", r.name);
  ReadInt(j, "orderIndex", r.orderIndex);
  ReadInt(j, "createdAt", r.createdAt);
  ReadInt(j, "updatedAt", r.updatedAt);
}

void to_json(json& j, const SavedSqlFileRecord& r) {
  j = json{{"id", r.id},
           {"connectionId", r.connectionId},
           {"name", r.name},
           {"databaseName", r.databaseName},
           {"sqlText", r.sqlText},
           {"sqlLoaded", r.sqlLoaded},
           {"orderIndex", r.orderIndex},
           {"createdAt", r.createdAt},
           {"updatedAt", r.updatedAt}};
  if (!r.folderId.empty()) j["folderId"] = r.folderId;
}

void from_json(const json& j, SavedSqlFileRecord& r) {
  RequireObject(j, "SavedSqlFileRecord");
  ReadText(j, "id", r.id);
  ReadText(j, "connectionId", r.connectionId);
  ReadText(j, "folderId", r.folderId);
  ReadText(j, "name", r.name);
  ReadText(j, "databaseName", r.databaseName);
  ReadText(j, "sqlText", r.sqlText);
  ReadBool(j, "sqlLoaded", r.sqlLoaded);
  ReadInt(j, "orderIndex", r.orderIndex);
  ReadInt(j, "createdAt", r.createdAt);
  ReadInt(j, "updatedAt", r.updatedAt);
}

void to_json(json& j, const SavedSqlLibraryRecord& r) {
  j = json{{"folders", r.folders}, {"files", r.files}};
  // Both lists are always present, as empty arrays when there is nothing.
  if (r.folders.empty()) j["folders"] = json::array();
  if (r.files.empty()) j["files"] = json::array();
}

void from_json(const json& j, SavedSqlLibraryRecord& r) {
  RequireObject(j, "SavedSqlLibraryRecord");
  if (const json* v = Field(j, "folders")) {
    if (!v->is_array()) Mismatch("folders", "an array", *v);
    r.folders = v->get<std::vector<SavedSqlFolderRecord>>();
  }
  if (const json* v = Field(j, "files")) {
    if (!v->is_array()) Mismatch("files", "an array", *v);
    r.files = v->get<std::vector<SavedSqlFileRecord>>();
  }
}

void to_json(json& j, const WhereFilterHistoryRecord& r) {
  j = json{{"id", r.id},
           {"connectionId", r.connectionId},
           {"databaseName", r.databaseName},
           {"tableName", r.tableName},
           {"conditionText", r.conditionText},
           {"usedAt", r.usedAt}};
}

void from_json(const json& j, WhereFilterHistoryRecord& r) {
  RequireObject(j, "WhereFilterHistoryRecord");
  ReadText(j, "id", r.id);
  ReadText(j, "connectionId", r.connectionId);
  ReadText(j, "databaseName", r.databaseName);
  ReadText(j, "tableName", r.tableName);
  ReadText(j, "conditionText", r.conditionText);
  ReadInt(j, "usedAt", r.usedAt);
}

}  // namespace pellory
