#include "service/transfer/import_run.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "mysql/cancel.h"
#include "mysql/connection.h"
#include "service/sql_text/sql_split_script.h"
#include "service/transfer/import_plan.h"

namespace pellory::transfer {
namespace {

using sql_text::ScriptModes;
using sql_text::ScriptReader;
using sql_text::ScriptStatement;

// One round trip carries at most this much: far below the server's default max_allowed_packet,
// and large enough that the time goes into the statements, not the trips.
constexpr std::size_t kBatchBytes = 1 << 20;
constexpr std::size_t kBatchStatements = 1000;
// Where the script leaves transactions to the import, work is committed about this often.
constexpr std::size_t kCommitStatements = 1000;
constexpr std::size_t kCommitBytes = 4 << 20;
constexpr auto kProgressEvery = std::chrono::milliseconds(200);

// Reports the count every so often from a thread of its own, so that a long statement shows
// the count before it; the owner reports the last count once the ticker is gone.
class ProgressTicker {
 public:
  ProgressTicker(const ImportProgress& progress, const std::atomic<std::int64_t>& executed,
                 std::int64_t total) {
    if (!progress) return;
    thread_ = std::jthread([&progress, &executed, total](std::stop_token stop) {
      std::mutex mutex;
      std::condition_variable_any wake;
      std::int64_t reported = -1;
      std::unique_lock lock(mutex);
      while (!stop.stop_requested()) {
        std::int64_t now = executed.load();
        if (now != reported) progress(now, total);
        reported = now;
        wake.wait_for(lock, stop, kProgressEvery, [] { return false; });
      }
    });
  }

 private:
  std::jthread thread_;
};

ScriptModes ModesOf(unsigned status) {
  return ScriptModes{(status & SERVER_STATUS_ANSI_QUOTES) != 0,
                     (status & SERVER_STATUS_NO_BACKSLASH_ESCAPES) != 0};
}

// The statement's first line, cut to a readable length on a UTF-8 boundary.
std::string Shorten(std::string_view text) {
  constexpr std::size_t kMax = 100;
  std::size_t end = text.find('\n');
  if (end == std::string_view::npos) end = text.size();
  std::string_view line = text.substr(0, end);
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.remove_suffix(1);
  bool cut = end < text.size();
  if (line.size() > kMax) {
    std::size_t at = kMax;
    while (at > 0 && (static_cast<unsigned char>(line[at]) & 0xC0) == 0x80) --at;
    line = line.substr(0, at);
    cut = true;
  }
  return cut ? std::string(line) + " …" : std::string(line);
}

std::string Statements(std::int64_t n) {
  return fmt::format("{} statement{}", n, n == 1 ? "" : "s");
}

struct Numbered {
  ScriptStatement statement;
  std::int64_t number = 0;
};

ImportStatementRef RefOf(const ScriptStatement& s, std::int64_t number) {
  return ImportStatementRef{number, static_cast<std::int64_t>(s.line), Shorten(s.text)};
}

// What the whole script holds, read before anything runs.
struct Plan {
  std::vector<ScriptStatement> statements;  // read under `modes`
  ScriptModes modes;
  std::int64_t total = 0;
  bool controls_transactions = false;
  std::string other_database;
  std::vector<ImportStatementRef> leaving;
};

bool Leaves(const ScriptStatement& s, ScriptModes modes, const std::string& workspace,
            std::string* named = nullptr) {
  std::optional<std::string> database = DatabaseNamed(s.text, modes.ansi_quotes);
  if (!database || *database == workspace) return false;
  if (named != nullptr) *named = *database;
  return true;
}

Plan PlanOf(std::string_view script, ScriptModes modes, const std::string& workspace) {
  Plan plan;
  plan.modes = modes;
  ScriptReader reader(script);
  while (auto s = reader.Next(modes)) {
    ++plan.total;
    std::string named;
    if (Leaves(*s, modes, workspace, &named)) {
      if (plan.other_database.empty()) plan.other_database = named;
      plan.leaving.push_back(RefOf(*s, plan.total));
    }
    if (ControlsTransactions(s->text)) plan.controls_transactions = true;
    plan.statements.push_back(std::move(*s));
  }
  return plan;
}

bool operator==(const ScriptModes& a, const ScriptModes& b) {
  return a.ansi_quotes == b.ansi_quotes && a.no_backslash_escapes == b.no_backslash_escapes;
}

// The statements to run: those the plan read, while the session reads quotes as the plan did;
// once a statement changes that (SET sql_mode), the rest is read again under the live modes.
class StatementSource {
 public:
  StatementSource(std::string_view script, Plan& plan) : script_(script), plan_(plan) {}

  std::optional<ScriptStatement> Next(ScriptModes live) {
    if (!reader_ && live == plan_.modes) {
      if (next_ >= plan_.statements.size()) return std::nullopt;
      return std::move(plan_.statements[next_++]);
    }
    if (!reader_) {
      // Everything so far was read under the plan's modes: read it again to reach this point.
      reader_.emplace(script_);
      for (std::size_t i = 0; i < next_; ++i) (void)reader_->Next(plan_.modes);
      plan_.statements.clear();
    }
    return reader_->Next(live);
  }

 private:
  std::string_view script_;
  Plan& plan_;
  std::size_t next_ = 0;
  std::optional<ScriptReader> reader_;
};

class Run {
 public:
  Run(std::stop_token stop, mysql::Pool& pool, mysql::Connection& connection,
      bool manage_transactions)
      : stop_(std::move(stop)),
        pool_(pool),
        connection_(connection),
        manage_(manage_transactions) {}

  std::int64_t executed() const { return executed_.load(); }
  const std::atomic<std::int64_t>& executed_counter() const { return executed_; }
  bool stopped() const { return stop_.stop_requested(); }

  // Runs the pending statements in one round trip; an error names the failing one.
  Status Flush() {
    if (pending_.empty()) return Ok();
    std::size_t bytes = 0;
    for (const Numbered& n : pending_) bytes += n.statement.text.size() + 2;
    since_commit_ += pending_.size();
    since_commit_bytes_ += bytes;
    const bool commit =
        manage_ && (since_commit_ >= kCommitStatements || since_commit_bytes_ >= kCommitBytes);
    // A lone statement goes as it is; several (and the commit) are joined into one text.
    std::string joined;
    if (pending_.size() > 1 || commit) {
      joined.reserve(bytes + 8);
      for (const Numbered& n : pending_) {
        if (!joined.empty()) joined += ";\n";
        joined += n.statement.text;
      }
      if (commit) joined += ";\nCOMMIT";
    }
    std::string_view text = joined.empty() ? std::string_view(pending_.front().statement.text)
                                           : std::string_view(joined);
    mysql::BatchOutcome outcome;
    {
      const unsigned long thread = connection_.thread_id();
      std::stop_callback kill(stop_, [this, thread] { (void)pool_.KillQuery(thread); });
      outcome = connection_.ExecuteBatch(text);
    }
    for (std::size_t i = 0; i < outcome.statuses.size(); ++i) {
      if (i < pending_.size()) ++executed_;
      const bool open = (outcome.statuses[i] & SERVER_STATUS_IN_TRANS) != 0;
      uncommitted_ = open && i < pending_.size() ? uncommitted_ + 1 : 0;
    }
    if (commit && outcome.failure.ok()) since_commit_ = since_commit_bytes_ = 0;
    std::vector<Numbered> sent = std::move(pending_);
    pending_.clear();
    pending_bytes_ = 0;
    if (outcome.failure.ok() || stopped()) return Ok();
    const std::size_t failed = outcome.statuses.size();
    const std::string& cause = outcome.failure.error().message;
    (void)Settle();
    if (failed >= sent.size()) {
      return Error{fmt::format("Committing after statement {} failed: {}. {} ran.",
                               sent.back().number, cause, Statements(executed()))};
    }
    const Numbered& bad = sent[failed];
    return Error{fmt::format("Statement {} (line {}: {}) failed: {}. {} ran before it.", bad.number,
                             bad.statement.line, Shorten(bad.statement.text), cause,
                             Statements(executed()))};
  }

  // Queues a statement, sending what is queued first when it cannot travel with it.
  Status Add(ScriptStatement statement, std::int64_t number) {
    const bool batchable = statement.semicolon && Batchable(statement.text);
    if (!batchable || pending_bytes_ + statement.text.size() > kBatchBytes ||
        pending_.size() >= kBatchStatements || (!pending_.empty() && !pending_batchable_)) {
      if (Status sent = Flush(); !sent.ok()) return sent;
      if (stopped()) return Ok();
    }
    pending_bytes_ += statement.text.size();
    pending_batchable_ = batchable;
    pending_.push_back(Numbered{std::move(statement), number});
    if (!batchable) return Flush();
    return Ok();
  }

  // Leaves applied exactly what `executed` counts: an open transaction is committed; one the
  // server already rolled back (a deadlock, a lost connection) takes its statements with it.
  Status Settle() {
    if (uncommitted_ == 0) return Ok();
    bool open = false;
    if (!connection_.broken()) {
      auto state = connection_.Query("SELECT @@in_transaction");
      if (state.ok()) {
        auto row = state->Next();
        open = row.ok() && *row && state->value(0) == std::optional<std::string_view>("1");
        while (row.ok() && *row) row = state->Next();
      }
    }
    if (open && connection_.Execute("COMMIT").ok()) {
      uncommitted_ = 0;
      return Ok();
    }
    executed_ -= static_cast<std::int64_t>(uncommitted_);
    uncommitted_ = 0;
    return Error{"the server rolled back the open transaction"};
  }

  // The final commit: always when the import manages transactions, else when the script left
  // one open.
  Status Finish() {
    if (!manage_ && (connection_.server_status() & SERVER_STATUS_IN_TRANS) == 0) return Ok();
    if (auto done = connection_.Execute("COMMIT"); !done.ok()) {
      (void)Settle();
      return Error{fmt::format("The final COMMIT failed: {}. {} stay applied.",
                               done.error().message, Statements(executed()))};
    }
    uncommitted_ = 0;
    return Ok();
  }

 private:
  std::stop_token stop_;
  mysql::Pool& pool_;
  mysql::Connection& connection_;
  const bool manage_;
  std::vector<Numbered> pending_;
  std::size_t pending_bytes_ = 0;
  bool pending_batchable_ = false;
  std::atomic<std::int64_t> executed_ = 0;
  std::size_t uncommitted_ = 0;  // statements since the server last reported no transaction
  std::size_t since_commit_ = 0;
  std::size_t since_commit_bytes_ = 0;
};

}  // namespace

Result<DatabaseImportResult> RunImport(std::stop_token stop, mysql::Pool& pool,
                                       const ImportRequest& request,
                                       const ImportProgress& progress) {
  if (stop.stop_requested()) return mysql::CancelledError();
  mysql::ConnectionParams params = pool.params();
  params.multi_statements = true;
  auto opened = mysql::Connection::Open(params);
  if (!opened.ok()) return opened.error();
  // Closed on every way out, never lent to other work: it carries the script's session state.
  std::unique_ptr<mysql::Connection> connection = std::move(opened).value();
  const std::string& workspace = params.database;

  DatabaseImportResult result;
  result.workspaceDatabase = workspace;
  Plan plan = PlanOf(request.script, ModesOf(connection->server_status()), workspace);
  result.statementsTotal = plan.total;
  result.otherDatabase = plan.other_database;
  result.leaving = plan.leaving;
  if (plan.total == 0) return result;
  if (!plan.leaving.empty() && !request.into_workspace) {
    result.confirmationNeeded = true;
    return result;
  }
  result.leaving.clear();

  // A script that does not manage its transactions runs in a few large ones; the server commits
  // before each DDL statement on its own.
  const bool manage = !plan.controls_transactions;
  if (manage) {
    if (auto off = connection->Execute("SET autocommit=0"); !off.ok()) return off.error();
  }
  Run run(stop, pool, *connection, manage);
  std::optional<ProgressTicker> ticker;
  ticker.emplace(progress, run.executed_counter(), plan.total);
  StatementSource source(request.script, plan);
  std::int64_t number = 0;
  Status status = Ok();
  while (status.ok() && !run.stopped()) {
    // The count of the plan may differ where the script changes how quotes read; the run's holds.
    // Statements queued but not sent cannot change the modes: they are INSERTs and REPLACEs.
    auto next = source.Next(ModesOf(connection->server_status()));
    if (!next) break;
    ++number;
    std::string named;
    if (Leaves(*next, ModesOf(connection->server_status()), workspace, &named)) {
      if (!request.into_workspace) {
        // What ran before it stays, committed, as the error says.
        status = run.Flush();
        if (status.ok()) status = run.Finish();
        if (status.ok()) {
          status =
              Error{fmt::format("Statement {} (line {}) leaves the database {} for {}. {} ran "
                                "before it.",
                                number, next->line, workspace, named, Statements(run.executed()))};
        }
        break;
      }
      result.leaving.push_back(RefOf(*next, number));
      continue;
    }
    status = run.Add(std::move(*next), number);
  }
  if (status.ok() && !run.stopped()) status = run.Flush();
  ticker.reset();
  auto report = [&] {
    if (progress) progress(run.executed(), std::max(number, plan.total));
  };
  if (run.stopped()) {
    // The kill is over once the callback is gone: commit what finished before it.
    (void)run.Settle();
    result.cancelled = true;
    result.statementsTotal = std::max(number, plan.total);
    result.statementsExecuted = run.executed();
    report();
    return result;
  }
  if (!status.ok()) return status.error();
  if (Status finished = run.Finish(); !finished.ok()) return finished.error();
  result.statementsTotal = number;
  result.statementsExecuted = run.executed();
  report();
  return result;
}

}  // namespace pellory::transfer
