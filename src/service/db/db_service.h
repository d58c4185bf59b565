#pragma once
// Open MySQL sessions by id, their metadata listings and query execution.

#include <map>
#include <memory>
#include <optional>
#include <shared_mutex>
#include <string>
#include <vector>

#include "bridge/call_context.h"
#include "driver/driver.h"
#include "mysql/pool.h"
#include "service/db/db_records.h"
#include "service/db/query_result.h"
#include "service/records/connection_config.h"
#include "util/result.h"

namespace pellory {

class SshTunnel;

class DBService {
 public:
  // What other operations get for a session id; `pool` is null when there is no session.
  struct Session {
    std::shared_ptr<mysql::Pool> pool;
    std::shared_ptr<const driver::Driver> driver;
    ConnectionConfig config;
  };

  Status Connect(ConnectionConfig config);
  void Disconnect(std::string connectionId);
  Result<std::vector<std::string>> FetchAvailableDatabases(ConnectionConfig config);
  Result<std::vector<std::string>> GetDatabases(std::string connectionId);
  Result<std::vector<std::string>> GetTables(std::string connectionId, std::string database);
  Result<std::vector<DBObject>> ListObjects(const CallContext& ctx, std::string connectionId,
                                            std::string database);
  Result<std::vector<ForeignKey>> ListForeignKeys(const CallContext& ctx, std::string connectionId,
                                                  std::string database, std::string table);
  QueryResult ExecuteQuery(const CallContext& ctx, std::string connectionId, std::string query);

  // Copies the session's entries out under the read lock.
  Session Lookup(const std::string& connectionId) const;

 private:
  mutable std::shared_mutex mutex_;
  std::map<std::string, std::shared_ptr<mysql::Pool>> connections_;
  std::map<std::string, std::shared_ptr<const driver::Driver>> drivers_;
  std::map<std::string, std::shared_ptr<SshTunnel>> sshClients_;
  std::map<std::string, ConnectionConfig> connConfigs_;
};

}  // namespace pellory
