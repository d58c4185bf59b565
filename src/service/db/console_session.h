#pragma once
// A console tab's own server session: one connection, opened on the first statement and kept
// while the tab lives, so transactions, variables, temporary tables, prepared statements and
// table locks carry from one statement to the next and reach nothing else. One statement at a
// time; a stop kills the running statement and keeps the session.

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>

#include "mysql/connection.h"
#include "mysql/pool.h"
#include "service/db/console_records.h"
#include "service/records/connection_config.h"
#include "util/result.h"

namespace pellory {
class SshTunnel;
}

namespace pellory::db {

// The workspace a console belongs to: where its connection logs in (the pool's settings, SSH
// route included), whom a kill goes through, and its database and read-only rule.
struct ConsoleWorkspace {
  std::shared_ptr<mysql::Pool> pool;
  ConnectionConfig config;
  std::shared_ptr<SshTunnel> tunnel;  // null without SSH
};

inline constexpr std::string_view kConsoleReopened =
    "The console's connection was lost and has been reopened: its transaction, variables and "
    "temporary tables are gone.";

class ConsoleSession {
 public:
  ConsoleSession() = default;
  ConsoleSession(const ConsoleSession&) = delete;
  ConsoleSession& operator=(const ConsoleSession&) = delete;
  ~ConsoleSession();

  // Runs one statement (waiting while another of this console runs).
  ConsoleResult Run(std::stop_token stop, const ConsoleWorkspace& workspace,
                    const std::string& statement);

  // Ends the open transaction. Fails, naming the loss, when the connection is gone: the server
  // then rolled the transaction back.
  ConsoleResult EndTransaction(std::stop_token stop, const ConsoleWorkspace& workspace,
                               bool commit);

  // The session's state once the running statement (if any) has ended.
  Result<ConsoleState> State(std::stop_token stop);

  // Closes the connection (the server rolls back what is open); a running statement is killed
  // first and the connection closes as it returns.
  void Close(mysql::Pool& pool);

  // As Close, and the next statement says the session was lost (the workspace reconnected).
  void Lose(mysql::Pool& pool);

 private:
  class Use;

  // Opens the connection when there is none or it went away; sets the notice of a reopening.
  Status EnsureConnection(const ConsoleWorkspace& workspace, std::string& notice);
  // Back to the workspace's database when a statement moved the session elsewhere.
  void KeepDatabase(const ConsoleWorkspace& workspace, std::string& notice);
  ConsoleState CurrentState() const;
  void DropConnection();

  std::mutex mutex_;
  std::condition_variable_any free_;
  bool busy_ = false;
  bool closing_ = false;          // close once the running statement returns
  unsigned long running_id_ = 0;  // server thread of the busy connection
  // Touched only by the holder of a Use. The tunnel the connection runs through stays open as
  // long as it does, even when its workspace reconnected meanwhile; declared first, it closes
  // after the connection.
  std::shared_ptr<SshTunnel> tunnel_;
  std::unique_ptr<mysql::Connection> connection_;
  // A connection existed and went away: the next open says so.
  std::atomic<bool> lost_ = false;
};

}  // namespace pellory::db
