// DBService: the console tabs' own sessions.
#include <mutex>

#include "mysql/cancel.h"
#include "service/db/console_session.h"
#include "service/db/db_service.h"

namespace pellory {
namespace {

constexpr const char* kNotConnected = "Not connected to any database";

// The shared answer when no session is found for the connection id: only the error is set, and the
// state keeps its defaults (not open, no transaction, autocommit on).
ConsoleResult NotConnected() {
  ConsoleResult result;
  result.error = kNotConnected;
  return result;
}

}  // namespace

// Finds or creates the console and fills `workspace` under one lock, so pool, config and tunnel
// come from the same session. The lock is exclusive because an unknown console id inserts into the
// map. The caller gets a shared pointer and runs the statement after the lock is released, so a
// long query holds up no other session. On null, `workspace` is left as it was.
std::shared_ptr<db::ConsoleSession> DBService::ConsoleFor(const std::string& connectionId,
                                                          const std::string& consoleId,
                                                          db::ConsoleWorkspace& workspace) {
  std::unique_lock lock(mutex_);
  auto it = sessions_.find(connectionId);
  if (it == sessions_.end()) return nullptr;
  workspace = db::ConsoleWorkspace{it->second.pool, it->second.config, it->second.tunnel};
  auto& console = it->second.consoles[consoleId];
  // operator[] has just inserted a null pointer for a new id; a known console keeps its session.
  if (!console) console = std::make_shared<db::ConsoleSession>();
  return console;
}

ConsoleResult DBService::ExecuteConsoleQuery(const CallContext& ctx, std::string connectionId,
                                             std::string consoleId, std::string query) {
  db::ConsoleWorkspace workspace;
  auto console = ConsoleFor(connectionId, consoleId, workspace);
  if (!console) return NotConnected();
  return console->Run(ctx.stop, workspace, query);
}

ConsoleResult DBService::CommitConsole(const CallContext& ctx, std::string connectionId,
                                       std::string consoleId) {
  db::ConsoleWorkspace workspace;
  auto console = ConsoleFor(connectionId, consoleId, workspace);
  if (!console) return NotConnected();
  return console->EndTransaction(ctx.stop, workspace, /*commit=*/true);
}

ConsoleResult DBService::RollbackConsole(const CallContext& ctx, std::string connectionId,
                                         std::string consoleId) {
  db::ConsoleWorkspace workspace;
  auto console = ConsoleFor(connectionId, consoleId, workspace);
  if (!console) return NotConnected();
  return console->EndTransaction(ctx.stop, workspace, /*commit=*/false);
}

// Does not go through ConsoleFor, because asking for the state must not create a console; a shared
// lock is therefore enough. An unknown console answers with the defaults. The state is read after
// the lock is released, since it may wait for a running statement.
Result<ConsoleState> DBService::GetConsoleState(const CallContext& ctx, std::string connectionId,
                                                std::string consoleId) {
  std::shared_ptr<db::ConsoleSession> console;
  {
    std::shared_lock lock(mutex_);
    auto it = sessions_.find(connectionId);
    if (it == sessions_.end()) return Error{kNotConnected};
    auto found = it->second.consoles.find(consoleId);
    if (found == it->second.consoles.end()) return ConsoleState{};
    console = found->second;
  }
  return console->State(ctx.stop);
}

// Takes the console out of the map first, so a later call with the same id starts a new session.
// Unknown ids are ignored.
void DBService::CloseConsole(std::string connectionId, std::string consoleId) {
  std::shared_ptr<db::ConsoleSession> console;
  std::shared_ptr<mysql::Pool> pool;
  {
    std::unique_lock lock(mutex_);
    auto it = sessions_.find(connectionId);
    if (it == sessions_.end()) return;
    auto found = it->second.consoles.find(consoleId);
    if (found == it->second.consoles.end()) return;
    console = std::move(found->second);
    it->second.consoles.erase(found);
    // Copied under the lock because closing may have to kill a running statement through the pool,
    // which happens after the lock is released.
    pool = it->second.pool;
  }
  console->Close(*pool);
}

}  // namespace pellory
