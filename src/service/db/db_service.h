#pragma once
// Open MySQL sessions by id, their metadata listings and query execution.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <shared_mutex>
#include <string>
#include <vector>

#include "bridge/call_context.h"
#include "driver/driver.h"
#include "mysql/pool.h"
#include "service/db/console_records.h"
#include "service/db/db_records.h"
#include "service/db/query_result.h"
#include "service/records/connection_config.h"
#include "service/transfer/transfer_records.h"
#include "util/result.h"

namespace pellory {

class SshTunnel;
namespace db {
class ConsoleSession;
struct ConsoleWorkspace;
}  // namespace db

class DBService {
 public:
  // Sends an event to the pages ("export-progress").
  using Emit = std::function<void(const std::string& name, const Json& data)>;

  explicit DBService(Emit emit = {});
  ~DBService();
  DBService(const DBService&) = delete;
  DBService& operator=(const DBService&) = delete;

  // What other operations get for a session id; `pool` is null when there is no session.
  struct Session {
    std::shared_ptr<mysql::Pool> pool;
    std::shared_ptr<const driver::Driver> driver;
    ConnectionConfig config;
  };

  Status Connect(ConnectionConfig config);
  void Disconnect(std::string connectionId);
  Result<std::vector<std::string>> FetchAvailableDatabases(ConnectionConfig config);
  // The dialog's test: the databases, and whether the log-in is encrypted.
  Result<ConnectionTestResult> TestConnection(ConnectionConfig config);
  Result<SessionTls> GetSessionTls(std::string connectionId);
  Result<std::vector<std::string>> GetDatabases(std::string connectionId);
  Result<std::vector<std::string>> GetTables(std::string connectionId, std::string database);
  Result<std::vector<DBObject>> ListObjects(const CallContext& ctx, std::string connectionId,
                                            std::string database);
  Result<std::vector<ForeignKey>> ListForeignKeys(const CallContext& ctx, std::string connectionId,
                                                  std::string database, std::string table);
  QueryResult ExecuteQuery(const CallContext& ctx, std::string connectionId, std::string query);

  // A console tab's own session (console_query.cpp): opened on its first statement, kept until
  // CloseConsole or the workspace's Disconnect.
  ConsoleResult ExecuteConsoleQuery(const CallContext& ctx, std::string connectionId,
                                    std::string consoleId, std::string query);
  ConsoleResult CommitConsole(const CallContext& ctx, std::string connectionId,
                              std::string consoleId);
  ConsoleResult RollbackConsole(const CallContext& ctx, std::string connectionId,
                                std::string consoleId);
  Result<ConsoleState> GetConsoleState(const CallContext& ctx, std::string connectionId,
                                       std::string consoleId);
  void CloseConsole(std::string connectionId, std::string consoleId);

  // SQL dump export (transfer/db_export.cpp).
  ExportFileResult ExportDatabaseToFile(const CallContext& ctx, std::string connectionId,
                                        std::string filePath, std::vector<std::string> tables,
                                        std::string exportId);
  Result<std::string> ExportDatabaseSQL(std::string connectionId);
  Result<std::string> ExportDatabaseHeaderSQL(std::string connectionId);
  Result<std::string> ExportDatabaseTableSQL(const CallContext& ctx, std::string connectionId,
                                             std::string table);
  std::string ExportDatabaseFooterSQL();

  // Result export to CSV and JSON (transfer/db_result_export.cpp).
  ExportFileResult ExportResultToFile(const CallContext& ctx, ResultExportRequest request);
  ExportFileResult ExportQueryToFile(const CallContext& ctx, std::string connectionId,
                                     std::string query, std::string filePath, std::string format,
                                     std::string exportId);
  bool CancelResultExport(std::string exportId);

  // SQL import and file helpers (transfer/db_import.cpp). Each import runs on a connection of its
  // own; `importId` names its "import-progress" events and its CancelDatabaseImport. Without
  // `intoWorkspace`, a script that leaves the session's database runs nothing and the result
  // asks for confirmation.
  Result<DatabaseImportResult> ImportDatabaseSQL(const CallContext& ctx, std::string connectionId,
                                                 std::string sqlText, std::string importId,
                                                 bool intoWorkspace);
  // Stops a running import; what finished before the stop stays committed.
  bool CancelDatabaseImport(std::string importId);
  Result<std::string> ReadFile(const CallContext& ctx, std::string path);
  Status WriteFile(std::string path, std::string content);
  Result<std::string> SaveDataToFile(std::string first, std::string second);

  // Copies the session's entries out under the read lock.
  Session Lookup(const std::string& connectionId) const;

 private:
  void EmitProgress(const ExportProgressEvent& event) const;
  // The console's session, made on first use, and its workspace; null without a session.
  std::shared_ptr<db::ConsoleSession> ConsoleFor(const std::string& connectionId,
                                                 const std::string& consoleId,
                                                 db::ConsoleWorkspace& workspace);

  Emit emit_;
  mutable std::shared_mutex mutex_;
  // Everything one open session holds; it goes as a whole.
  struct SessionEntry {
    std::shared_ptr<mysql::Pool> pool;
    std::shared_ptr<const driver::Driver> driver;
    std::shared_ptr<SshTunnel> tunnel;  // null without SSH
    ConnectionConfig config;
    std::map<std::string, std::shared_ptr<db::ConsoleSession>> consoles;  // by console id
  };
  // Closes what an entry taken out of the map holds, outside the lock.
  static void CloseEntry(SessionEntry closing);

  std::map<std::string, SessionEntry> sessions_;
  std::map<std::string, std::function<void()>> runningExports_;  // export id → cancel
  std::map<std::string, std::function<void()>> runningImports_;  // import id → cancel
};

}  // namespace pellory
