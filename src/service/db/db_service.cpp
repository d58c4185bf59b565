/*
 * Keeps the open sessions in a map by connection id and answers metadata requests from them.
 * Connect opens route, pool and driver before it touches the map, and Disconnect takes the entry
 * out before closing it. The listing methods go through Lookup, which hands out shared ownership,
 * so the mutex guards only the map and is not held while the server is asked. TestConnection uses
 * a route and pool of its own and leaves the map alone.
 */
#include "service/db/db_service.h"

#include <mutex>

#include "driver/registry.h"
#include "service/db/console_session.h"
#include "service/db/session_route.h"

namespace pellory {
namespace {

constexpr const char* kDriverName = "mysql";

// Whether two configurations log in the same way to the same database with the same rules:
// everything but the labels and the recent-database bookkeeping counts.
bool SameServerSession(ConnectionConfig a, ConnectionConfig b) {
  // The parameters are copies, so clearing them leaves the callers' configurations intact. Two
  // that differ only in `color` compare equal afterwards; two with a different `dbname` do not.
  for (ConnectionConfig* c : {&a, &b}) {
    c->name.clear();
    c->color.clear();
    c->lastAccessed = 0;
    c->starredDatabases.clear();
    c->recentDatabases.clear();
  }
  return a == b;
}

}  // namespace

DBService::DBService(Emit emit) : emit_(std::move(emit)) {}

DBService::~DBService() = default;

void DBService::EmitProgress(const ExportProgressEvent& event) const {
  // Without an emitter the event is dropped.
  if (emit_) emit_(kExportProgressEvent.name, EventData(kExportProgressEvent, event));
}

// Each step that can fail comes before the map is changed, so a failed Connect leaves an existing
// session with the same id in place.
Status DBService::Connect(ConnectionConfig config) {
  if (config.dbname.empty()) return Error{"database name is required"};
  auto route = OpenSessionRoute(config, /*with_database=*/true);
  if (!route.ok()) return route.error();
  // On failure the tunnel closes with `route`.
  auto pool = mysql::Pool::Open(route->params);
  if (!pool.ok()) return pool.error();
  auto driver = driver::Drivers().Get(kDriverName);
  // The pool is closed by hand on this path; the tunnel goes afterwards, when `route` is
  // destroyed.
  if (!driver.ok()) {
    (*pool)->Close();
    return driver.error();
  }
  // The old session goes only now that its replacement is open. Its consoles stay: with the same
  // settings (the page reloaded) they keep their sessions; else their next statement says their
  // session was lost.
  SessionEntry replaced;
  // `config` is moved into the entry below, and the comparison after the lock still needs its
  // values.
  const ConnectionConfig kept = config;
  {
    std::unique_lock lock(mutex_);
    const std::string id = config.id;
    auto it = sessions_.find(id);
    // The old entry must be moved out before the assignment below overwrites it, since it is
    // closed later, outside the lock.
    if (it != sessions_.end()) replaced = std::move(it->second);
    SessionEntry& entry = sessions_[id];
    entry = SessionEntry{std::move(pool).value(),
                         std::move(driver).value(),
                         std::move(route->tunnel),
                         std::move(config),
                         {}};
    // Copied rather than moved: the new entry takes over the consoles, while `replaced` still
    // needs the list to tell them about a lost session.
    entry.consoles = replaced.consoles;
  }
  // Null on a first Connect for this id, when there is nothing to close.
  if (replaced.pool) {
    if (!SameServerSession(replaced.config, kept)) {
      // Done before CloseEntry, while the old pool is still open. A reconnect with another
      // `dbname` comes through here; one that only changes `name` does not.
      for (auto& [consoleId, console] : replaced.consoles) console->Lose(*replaced.pool);
    }
    replaced.consoles.clear();
    CloseEntry(std::move(replaced));
  }
  return Ok();
}

// The entry leaves the map first, so new lookups already fail while the closing goes on. An
// unknown id does nothing.
void DBService::Disconnect(std::string connectionId) {
  SessionEntry closing;
  {
    std::unique_lock lock(mutex_);
    auto it = sessions_.find(connectionId);
    if (it == sessions_.end()) return;
    closing = std::move(it->second);
    sessions_.erase(it);
  }
  // Consoles are closed against the pool they belong to, so this has to come before CloseEntry
  // closes it.
  for (auto& [consoleId, console] : closing.consoles) console->Close(*closing.pool);
  closing.consoles.clear();
  CloseEntry(std::move(closing));
}

void DBService::CloseEntry(SessionEntry closing) {
  // Closing talks to the server; it happens outside the lock, pool before tunnel. A running
  // import keeps the pool (for its kill) and its own connection until it ends.
  closing.pool->Close();
  // Drops only this entry's share; an operation that holds a copy from Lookup keeps the pool
  // object alive until it finishes.
  closing.pool.reset();
  closing.tunnel.reset();
}

Result<std::vector<std::string>> DBService::FetchAvailableDatabases(ConnectionConfig config) {
  // Runs the full connection test and keeps only the names, so a failure to read the TLS state
  // fails this call too.
  auto tested = TestConnection(std::move(config));
  if (!tested.ok()) return tested.error();
  return std::move(tested->databases);
}

Result<ConnectionTestResult> DBService::TestConnection(ConnectionConfig config) {
  // No database is selected, so `dbname` may still be empty here, unlike in Connect.
  auto route = OpenSessionRoute(config, /*with_database=*/false);
  if (!route.ok()) return route.error();
  auto pool = mysql::Pool::Open(route->params);
  if (!pool.ok()) return pool.error();
  ConnectionTestResult result;
  // The steps sit in a lambda so that each early return still reaches the single Close below. The
  // lease is also released by then, as it is local to the lambda.
  Status listed = [&]() -> Status {
    auto driver = driver::Drivers().Get(kDriverName);
    if (!driver.ok()) return driver.error();
    auto names = (*driver)->ListDatabases(std::stop_token{}, **pool);
    if (!names.ok()) return names.error();
    result.databases = std::move(names).value();
    // The TLS state is read from a connection, not from the pool, so one has to be leased.
    auto lease = (*pool)->Acquire();
    if (!lease.ok()) return lease.error();
    mysql::TlsState tls = (*lease)->tls();
    result.tlsVersion = std::move(tls.version);
    result.tlsCipher = std::move(tls.cipher);
    return Ok();
  }();
  (*pool)->Close();
  if (!listed.ok()) return listed.error();
  return result;
}

Result<SessionTls> DBService::GetSessionTls(std::string connectionId) {
  Session s = Lookup(connectionId);
  if (!s.pool) return Error{"not connected"};
  auto lease = s.pool->Acquire();
  if (!lease.ok()) return lease.error();
  mysql::TlsState tls = (*lease)->tls();
  return SessionTls{std::move(tls.version), std::move(tls.cipher)};
}

// A missing id gives an empty Session rather than an error, so callers must test `pool` before
// using it.
DBService::Session DBService::Lookup(const std::string& connectionId) const {
  std::shared_lock lock(mutex_);
  auto it = sessions_.find(connectionId);
  if (it == sessions_.end()) return Session{};
  return Session{it->second.pool, it->second.driver, it->second.config};
}

Result<std::vector<std::string>> DBService::GetDatabases(std::string connectionId) {
  Session s = Lookup(connectionId);
  if (!s.pool || !s.driver) return Error{"not connected"};
  // The empty token means this listing cannot be stopped by its caller, unlike ListObjects and
  // ListForeignKeys, which pass on `ctx.stop`.
  return s.driver->ListDatabases(std::stop_token{}, *s.pool);
}

Result<std::vector<std::string>> DBService::GetTables(std::string connectionId,
                                                      std::string database) {
  Session s = Lookup(connectionId);
  if (!s.pool || !s.driver) return Error{"not connected"};
  return s.driver->ListTables(std::stop_token{}, *s.pool, database);
}

Result<std::vector<DBObject>> DBService::ListObjects(const CallContext& ctx,
                                                     std::string connectionId,
                                                     std::string database) {
  Session s = Lookup(connectionId);
  if (!s.pool || !s.driver) return Error{"not connected"};
  auto objects = s.driver->ListObjects(ctx.stop, *s.pool, database);
  if (!objects.ok()) return objects.error();
  std::vector<DBObject> out;
  out.reserve(objects->size());
  // Strings are moved out of the driver's list, which is not used again.
  for (auto& o : *objects) {
    out.push_back(
        DBObject{std::move(o.database), std::move(o.schema), std::move(o.name), std::move(o.kind)});
  }
  return out;
}

Result<std::vector<ForeignKey>> DBService::ListForeignKeys(const CallContext& ctx,
                                                           std::string connectionId,
                                                           std::string database,
                                                           std::string table) {
  Session s = Lookup(connectionId);
  if (!s.pool || !s.driver) return Error{"not connected"};
  return s.driver->ListForeignKeys(ctx.stop, *s.pool, database, table);
}

}  // namespace pellory
