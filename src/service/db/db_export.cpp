// DBService: the SQL dump of a session's database, to a file or as text.
#include <chrono>
#include <ctime>

#include <fmt/format.h>

#include "mysql/cancel.h"
#include "mysql/query_rows.h"
#include "service/db/db_service.h"
#include "service/sql_text/sql_split.h"
#include "service/transfer/dump_database.h"
#include "service/transfer/dump_script.h"
#include "service/transfer/export_file.h"
#include "service/transfer/page_path.h"
#include "util/trim.h"

namespace pellory {
namespace {

// Blank and trimmed by Unicode white space, as names and paths are judged everywhere else.
bool IsBlank(std::string_view text) {
  return TrimSpace(text).empty();
}

// Uses the steady clock, so a change of the system time does not distort the duration.
std::int64_t MillisecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                               start)
      .count();
}

}  // namespace

// Writes the chosen tables to a file and reports progress under `exportId`. After "starting", and
// "exporting" while tables are read, one last event ends the run: "done", "cancelled" or "error".
// The returned result carries the same error text as that event, or an empty one on success.
ExportFileResult DBService::ExportDatabaseToFile(const CallContext& ctx, std::string connectionId,
                                                 std::string filePath,
                                                 std::vector<std::string> tables,
                                                 std::string exportId) {
  const auto start = std::chrono::steady_clock::now();
  auto emit = [&](std::string phase, std::int64_t rows, std::string message) {
    EmitProgress({exportId, std::move(phase), rows, std::move(message)});
  };
  emit("starting", 0, "");

  Session session = Lookup(connectionId);
  // The first check that fails gives the message, and nothing has been written at that point. The
  // path is judged before the tables and the connection, so a bad path is reported even without a
  // session.
  std::string early;
  if (IsBlank(filePath)) {
    early = "File path is empty";
  } else if (Status checked = transfer::CheckPagePath(filePath); !checked.ok()) {
    early = checked.error().message;
  } else if (tables.empty()) {
    early = "No tables selected";
  } else if (!session.pool) {
    early = "Not connected to any database";
  } else if (IsBlank(session.config.dbname)) {
    early = "Database name is required";
  }
  if (!early.empty()) {
    emit("error", 0, early);
    return {filePath, 0, 0, early};
  }

  // Set inside the callback, so a failed or cancelled export still reports the rows the dump
  // counted; it stays 0 if the dump never ran.
  std::int64_t total = 0;
  const std::stop_token stop = ctx.stop;
  Status written = transfer::WriteExportFile(stop, filePath, [&](transfer::ExportSink& sink) {
    // Lives outside both event callbacks because row events carry no table name: they repeat the
    // label of the last begun table. Position 2 of 5 tables with the name orders gives "2/5
    // orders".
    std::string message;
    transfer::DumpEvents events;
    events.begin = [&](std::size_t position, std::string_view name, std::int64_t rows) {
      message = fmt::format("{}/{} {}", position, tables.size(), name);
      emit("exporting", rows, message);
    };
    events.rows = [&](std::int64_t rows) { emit("exporting", rows, message); };
    auto dump = transfer::WriteDatabaseDump(
        stop, *session.pool, session.config.dbname, tables, std::time(nullptr),
        [&sink](std::string_view text) { return sink.Write(text); }, events);
    total = dump.rows;
    return dump.status;
  });
  const std::int64_t elapsed = MillisecondsSince(start);

  if (!written.ok()) {
    // Any failure after a stop counts as a cancel, whatever its own message says. An export that
    // finished in spite of a late stop is still reported as done.
    if (stop.stop_requested()) {
      emit("cancelled", total, kExportCancelled);
      return {filePath, total, elapsed, kExportCancelled};
    }
    emit("error", total, written.error().message);
    return {filePath, total, elapsed, written.error().message};
  }
  emit("done", total, fmt::format("Exported {} tables, {} rows", tables.size(), total));
  return {filePath, total, elapsed, ""};
}

// Builds the whole dump in memory, so its size is bounded only by the database's. It takes no call
// context and passes empty stop tokens, so it cannot be cancelled and sends no progress.
Result<std::string> DBService::ExportDatabaseSQL(std::string connectionId) {
  Session session = Lookup(connectionId);
  if (!session.pool) return Error{"not connected to any database"};
  if (IsBlank(session.config.dbname)) return Error{"database name is required"};
  std::vector<std::string> tables;
  // SHOW TABLES lists views as well as tables, and every name goes on to the dump.
  Status listed = mysql::QueryRows(
      *session.pool, std::stop_token{}, [](mysql::Connection&) { return "SHOW TABLES"; },
      [&](const mysql::ResultStream& row) {
        tables.emplace_back(row.value(0).value_or(""));
        return Ok();
      });
  if (!listed.ok()) return listed.error();
  std::string script;
  auto dump =
      transfer::WriteDatabaseDump(std::stop_token{}, *session.pool, session.config.dbname, tables,
                                  std::time(nullptr), [&script](std::string_view text) {
                                    script += text;
                                    return Ok();
                                  });
  // On failure the partly built script is dropped and only the error is returned.
  if (!dump.status.ok()) return dump.status.error();
  return script;
}

// Gives only the opening part of a dump. It needs a connection because the header depends on the
// database's defaults, which are read from the server first.
Result<std::string> DBService::ExportDatabaseHeaderSQL(std::string connectionId) {
  Session session = Lookup(connectionId);
  if (IsBlank(session.config.dbname)) return Error{"database name is required"};
  if (!session.pool) return Error{"not connected to any database"};
  return mysql::RunStoppable(
      std::stop_token{}, *session.pool, [&](mysql::Lease& lease) -> Result<std::string> {
        auto defaults = transfer::ReadDatabaseDefaults(*lease, session.config.dbname);
        if (!defaults.ok()) return defaults.error();
        return transfer::DumpHeader(session.config.dbname, std::time(nullptr), *defaults);
      });
}

// Dumps one table without header or footer, and unlike the whole-database text it can be stopped.
// The connection is checked before the name, so a blank name gives an empty string only while
// connected.
Result<std::string> DBService::ExportDatabaseTableSQL(const CallContext& ctx,
                                                      std::string connectionId, std::string table) {
  Session session = Lookup(connectionId);
  if (!session.pool) return Error{"not connected to any database"};
  if (TrimSpace(table).empty()) return std::string();
  return mysql::RunStoppable(
      ctx.stop, *session.pool, [&](mysql::Lease& lease) -> Result<std::string> {
        // Must come before the table is read, as it sets up the session the dump relies on.
        Status prepared = transfer::PrepareDumpConnection(*lease);
        if (!prepared.ok()) return prepared.error();
        std::string block;
        auto append = [&block](std::string_view text) {
          block += text;
          return Ok();
        };
        // The empty last argument means that no progress events are sent.
        auto outcome = transfer::WriteTableBlock(ctx.stop, lease, table, append, {});
        // Done before the outcome is checked, so a failed dump does not hand the altered
        // connection back either.
        lease.Discard();  // its zone and mode are the dump's own
        if (!outcome.status.ok()) return outcome.status.error();
        return block;
      });
}

// Needs neither a session nor a server: the footer does not depend on the database.
std::string DBService::ExportDatabaseFooterSQL() {
  return transfer::DumpFooter();
}

}  // namespace pellory
