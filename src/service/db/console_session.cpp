/*
 * Runs a console's statements on one kept connection, one at a time. Each operation that needs the
 * connection first acquires a Use, which makes later callers wait; Run then refuses what the
 * workspace forbids, opens the connection if needed, reads each result and puts the session back
 * on its database. Close does not wait for a Use: it takes an idle connection at once, or else
 * leaves a flag and kills the statement, and the ending Use does the closing. The mutex guards
 * that handover and is not held while a statement runs, and lost_ carries the news of a vanished
 * session to the next statement.
 */
#include "service/db/console_session.h"

#include <functional>
#include <utility>

#include <fmt/format.h>

#include "mysql/cancel.h"
#include "service/db/console_use.h"
#include "service/db/render_result.h"
#include "service/sql_text/write_sql.h"
#include "ssh/ssh_tunnel.h"
#include "values/cell_value.h"

namespace pellory::db {
namespace {

ConsoleResult Failed(std::string message, ConsoleState state) {
  ConsoleResult result;
  result.error = std::move(message);
  result.SetState(state);
  return result;
}

// Reads what is left of a result without keeping it; the connection stays in step.
Status Drain(mysql::ResultStream& stream) {
  for (;;) {
    auto next = stream.Next();
    if (!next.ok()) return next.error();
    if (!*next) return Ok();
  }
}

// Reads and drops the statement's further results.
void DrainResults(mysql::Connection& connection) {
  for (;;) {
    auto next = connection.NextResult();
    // The first failure ends the loop as well; the caller already has an error to report.
    if (!next.ok() || !*next || !Drain(**next).ok()) return;
  }
}

// While alive, a stop request kills what the console's connection runs. The destructor waits
// for a kill under way, so once it is gone no kill can reach a later statement.
class KillWatch {
 public:
  // If the stop was requested before this point, the callback runs at once, inside the
  // constructor. The pool is held by reference and must outlive the watch.
  KillWatch(std::stop_token stop, mysql::Pool& pool, unsigned long thread_id)
      : callback_(std::move(stop), [&pool, thread_id] { (void)pool.KillQuery(thread_id); }) {}

 private:
  std::stop_callback<std::function<void()>> callback_;
};

}  // namespace

// Exclusive use of the console while alive.
class ConsoleSession::Use {
 public:
  explicit Use(ConsoleSession& console) : console_(console) {}
  Use(const Use&) = delete;
  Use& operator=(const Use&) = delete;
  // Carries out a Close that arrived while the console was busy, then frees the console and wakes
  // one waiter. `tunnel` is declared before `closing`, so it is destroyed after it.
  ~Use() {
    std::shared_ptr<SshTunnel> tunnel;
    std::unique_ptr<mysql::Connection> closing;
    {
      std::lock_guard lock(console_.mutex_);
      if (console_.closing_) {
        closing = std::move(console_.connection_);
        tunnel = std::move(console_.tunnel_);
        console_.closing_ = false;
      }
      console_.busy_ = false;
      console_.running_id_ = 0;
    }
    console_.free_.notify_one();
    // `closing` closes here, outside the lock, before its tunnel.
  }

  // Waits until the console is free. A stop during the wait gives nullopt, but a free console is
  // acquired even when the stop was already requested, so callers that care check the token again.
  static std::optional<Use> Acquire(ConsoleSession& console, std::stop_token stop) {
    std::unique_lock lock(console.mutex_);
    if (!console.free_.wait(lock, stop, [&] { return !console.busy_; })) return std::nullopt;
    console.busy_ = true;
    // With no connection yet the id is 0, which tells Close there is nothing to kill;
    // EnsureConnection fills it in after the login.
    console.running_id_ = console.connection_ ? console.connection_->thread_id() : 0;
    // Built in place because a Use can be neither copied nor moved.
    return std::optional<Use>(std::in_place, console);
  }

 private:
  ConsoleSession& console_;
};

ConsoleSession::~ConsoleSession() = default;

// Decodes the connection's status bits; the caller must hold the Use. A status of 3 has both the
// transaction bit (1) and the autocommit bit (2) set, while 2 means autocommit with no open
// transaction.
ConsoleState ConsoleSession::CurrentState() const {
  ConsoleState state;
  if (!connection_) return state;
  unsigned status = connection_->server_status();
  state.open = true;
  state.inTransaction = (status & SERVER_STATUS_IN_TRANS) != 0;
  state.autocommit = (status & SERVER_STATUS_AUTOCOMMIT) != 0;
  return state;
}

// Marks the session lost only if there was one, so a first login never claims a reopening. The
// connection goes before the tunnel it runs through, and the id is cleared so that Close no longer
// kills by it.
void ConsoleSession::DropConnection() {
  if (connection_) lost_ = true;
  connection_.reset();
  tunnel_.reset();
  std::lock_guard lock(mutex_);
  running_id_ = 0;
}

Status ConsoleSession::EnsureConnection(const ConsoleWorkspace& workspace, std::string& notice) {
  // A connection the server has closed while idle is noticed here, before a statement is sent on
  // it.
  if (connection_ && (connection_->broken() || connection_->PeerClosed())) DropConnection();
  if (connection_) return Ok();
  auto opened = mysql::Connection::Open(workspace.pool->params());
  if (!opened.ok()) return opened.error();
  connection_ = std::move(opened).value();
  tunnel_ = workspace.tunnel;
  {
    std::lock_guard lock(mutex_);
    // Published under the mutex, so a Close from another thread can kill the statement about to
    // run.
    running_id_ = connection_->thread_id();
  }
  if (lost_) notice = std::string(kConsoleReopened);
  // Reached only after a successful login; a failed one keeps the mark, and the notice comes with
  // the next login that works.
  lost_ = false;
  return Ok();
}

// Asks the server which database is current and goes back if it is not the workspace's. Run calls
// it after the KillWatch has ended, so a late stop cannot kill these queries.
void ConsoleSession::KeepDatabase(const ConsoleWorkspace& workspace, std::string& notice) {
  const std::string& database = workspace.config.dbname;
  auto current = connection_->QueryFirst("SELECT DATABASE()");
  if (!current.ok()) return;  // a broken connection is noticed before the next statement
  // Stays empty when DATABASE() is NULL, that is, when no database is selected; that never equals
  // the workspace's name, so the console moves back from "(none)".
  std::optional<std::string> name;
  if (auto row = current->Next(); row.ok() && *row && current->value(0)) {
    name = std::string(*current->value(0));
  }
  // The result must be read to its end before another command can go out on the connection.
  if (!Drain(*current).ok()) return;
  if (name == database) return;
  std::string moved = name ? *name : std::string("(none)");
  if (Status back = connection_->SelectDatabase(database); !back.ok()) {
    // Never left on another database: the next statement opens a new session in the right one.
    notice = fmt::format(
        "The statement changed the database to {}, and the console could not go back to {} "
        "({}); its session was closed.",
        moved, database, back.error().message);
    DropConnection();
    lost_ = false;  // the notice above already says the session went
    return;
  }
  notice = fmt::format("The statement changed the database to {}; the console is back on {}.",
                       moved, database);
}

// Refusals come before the login, so a forbidden statement opens no connection. Errors are
// returned in the result, together with the session's state.
ConsoleResult ConsoleSession::Run(std::stop_token stop, const ConsoleWorkspace& workspace,
                                  const std::string& statement) {
  auto use = Use::Acquire(*this, stop);
  if (!use) return Failed(std::string(mysql::kCancelledMessage), {});
  const ConnectionConfig& config = workspace.config;

  ConsoleResult result;
  result.isExec = sql_text::IsWriteSQL(statement);
  std::optional<std::string> used = UsedDatabase(statement);
  // In a workspace on `shop`, USE shop goes on to the server and USE other is refused here.
  if (used && *used != config.dbname) {
    return Failed(UseRefusal(config.dbname, *used), CurrentState());
  }
  // A USE that got this far names the workspace's own database, so the read-only check is skipped
  // for it.
  if (config.isReadOnly && result.isExec && !used) {
    Status refused = sql_text::CheckReadOnly(statement, config.name);
    if (!refused.ok()) {
      ConsoleResult refusal = Failed(refused.error().message, CurrentState());
      refusal.isExec = true;
      return refusal;
    }
  }
  // Needed because Acquire succeeds on a free console even after a stop.
  if (stop.stop_requested()) return Failed(std::string(mysql::kCancelledMessage), CurrentState());
  if (Status ready = EnsureConnection(workspace, result.notice); !ready.ok()) {
    return Failed(ready.error().message, {});
  }
  // A stop while logging in: the statement is not sent.
  if (stop.stop_requested()) {
    ConsoleResult stopped = Failed(std::string(mysql::kCancelledMessage), CurrentState());
    stopped.notice = std::move(result.notice);
    return stopped;
  }

  const bool full_cells = statement.find(values::kFullCellsMarker) != std::string::npos;
  // Gathered over all results, because the status after a later result may no longer carry the
  // flag.
  bool state_changed = false;
  std::string error;
  {
    // The scope ends the watch before anything else is sent on this connection.
    KillWatch watch(stop, *workspace.pool, connection_->thread_id());
    auto note = [&] {
      state_changed =
          state_changed || (connection_->server_status() & SERVER_SESSION_STATE_CHANGED) != 0;
    };
    auto stream = connection_->QueryFirst(statement);
    while (stream.ok()) {
      if (stream->has_rows()) {
        RenderedRows read = RenderResultSet(stop, *stream, full_cells);
        if (read.end == RowsEnd::kFailed) {
          error = read.result.error;
          // The session goes on: what the statement still sends is read and dropped.
          if (!connection_->broken() && Drain(*stream).ok()) DrainResults(*connection_);
          break;
        }
        // Rows past the limit, or after a stop (the kill ends them soon), are read and dropped:
        // the session must stay in step with the server.
        if (read.end != RowsEnd::kComplete) {
          if (Status drained = Drain(*stream); !drained.ok()) {
            error = drained.error().message;
            break;
          }
        }
        // Rows cut off by a stop are not kept; rows cut off by the limit are.
        if (read.end != RowsEnd::kStopped) {
          read.result.sourceQuery = statement;
          read.result.sourceDatabase = config.dbname;
          read.result.sourceConnectionId = config.id;
          result.results.push_back(std::move(read.result));
        }
      } else {
        // A result without rows brings a count instead, so counts of 2 and 3 in one statement give
        // 5.
        result.rowsAffected += static_cast<std::int64_t>(connection_->affected_rows());
      }
      note();
      auto next = connection_->NextResult();
      if (!next.ok()) {
        error = next.error().message;
        break;
      }
      if (!*next) break;
      stream = std::move(**next);
    }
    if (!stream.ok()) error = stream.error().message;
    note();
  }
  // A stop outranks whatever else happened: results already gathered are dropped, and the kill's
  // own error is replaced by the cancel message.
  if (stop.stop_requested()) {
    result.results.clear();
    error = std::string(mysql::kCancelledMessage);
  }
  if (!error.empty()) result.error = std::move(error);
  // Dropping marks the session lost, so the next statement reopens it and says so. Only a working
  // connection can be asked for its database.
  if (connection_->broken()) {
    DropConnection();
  } else if (state_changed) {
    KeepDatabase(workspace, result.notice);
  }
  // Read last, so it reflects a connection dropped just above.
  result.SetState(CurrentState());
  return result;
}

// Never opens a connection, since a new one would have no transaction to end.
ConsoleResult ConsoleSession::EndTransaction(std::stop_token stop,
                                             const ConsoleWorkspace& workspace, bool commit) {
  auto use = Use::Acquire(*this, stop);
  if (!use) return Failed(std::string(mysql::kCancelledMessage), {});
  if (connection_ && (connection_->broken() || connection_->PeerClosed())) DropConnection();
  if (!connection_) {
    if (!lost_) return ConsoleResult{};  // nothing was ever opened: nothing to end
    // The error returned next already tells of the loss, so the next statement need not repeat it.
    lost_ = false;
    return Failed(std::string(kConsoleReopened) + " The server rolled the transaction back.", {});
  }
  ConsoleResult result;
  result.isExec = true;
  Result<std::uint64_t> done = std::uint64_t{0};
  {
    KillWatch watch(stop, *workspace.pool, connection_->thread_id());
    done = connection_->Execute(commit ? "COMMIT" : "ROLLBACK");
  }
  if (!done.ok()) result.error = done.error().message;
  if (connection_->broken()) DropConnection();
  result.SetState(CurrentState());
  return result;
}

// Also notices a connection that went away while idle, which is then reported as not open.
Result<ConsoleState> ConsoleSession::State(std::stop_token stop) {
  auto use = Use::Acquire(*this, stop);
  if (!use) return mysql::CancelledError();
  if (connection_ && (connection_->broken() || connection_->PeerClosed())) DropConnection();
  return CurrentState();
}

void ConsoleSession::Close(mysql::Pool& pool) {
  std::shared_ptr<SshTunnel> tunnel;
  std::unique_ptr<mysql::Connection> closing;
  unsigned long running = 0;
  {
    std::lock_guard lock(mutex_);
    if (busy_) {
      closing_ = true;
      running = running_id_;
    } else {
      closing = std::move(connection_);
      tunnel = std::move(tunnel_);
    }
  }
  // Sent after the mutex is released, so the ending Use is not held up by the kill. An id of 0
  // means no statement can be killed, but closing_ still closes the connection when the Use ends.
  if (running != 0) (void)pool.KillQuery(running);
  closing.reset();  // outside the lock, before its tunnel
}

void ConsoleSession::Lose(mysql::Pool& pool) {
  {
    std::lock_guard lock(mutex_);
    // A busy console counts even without a connection, as its login may be under way. The mark is
    // set before Close takes the connection away.
    if (connection_ || busy_) lost_ = true;
  }
  Close(pool);
}

}  // namespace pellory::db
