/*
 * Writes a database dump as a stream of text pieces handed to the caller's write function, using
 * one leased connection throughout. Tables go out as they are met in the list, while views are
 * only read and set aside. After the last name the routines, ordered views, triggers and events
 * are gathered and written, then the footer. A stop request is looked at between names and between
 * objects, and the first error ends the dump.
 */
#include "service/transfer/dump_database.h"

#include <set>

#include <fmt/format.h>

#include "mysql/cancel.h"
#include "service/transfer/dump_objects.h"
#include "util/trim.h"

namespace pellory::transfer {
namespace {

// The dump on its prepared connection; `rows` counts what was written, also on failure.
Status DumpOn(std::stop_token stop, mysql::Lease& lease, const std::string& database,
              const std::vector<std::string>& names, std::time_t exported_at,
              const WriteText& write, const DumpEvents& events, std::int64_t& rows) {
  mysql::Connection& connection = *lease;
  // Comes before all reading, so that definitions and rows are read under the dump's own session
  // settings.
  if (Status prepared = PrepareDumpConnection(connection); !prepared.ok()) return prepared;
  auto defaults = ReadDatabaseDefaults(connection, database);
  if (!defaults.ok()) {
    return Error{fmt::format("failed to read database {}: {}", database, defaults.error().message)};
  }
  auto view_names = ListViews(connection);
  if (!view_names.ok()) {
    return Error{fmt::format("failed to list views: {}", view_names.error().message)};
  }
  // This is the first output: a failure in the preparation, the defaults or the view list leaves
  // nothing written.
  if (Status s = write(DumpHeader(database, exported_at, *defaults)); !s.ok()) return s;

  // Names of the tables written; ReadTriggers uses them to leave out triggers of tables that are
  // not in the dump.
  std::set<std::string> tables;
  std::vector<ObjectDefinition> views;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (stop.stop_requested()) return mysql::CancelledError();
    const std::string name(TrimSpace(names[i]));
    if (name.empty()) continue;
    if (events.begin) events.begin(i + 1, name, rows);
    if (view_names->contains(name)) {
      // Written once every table and routine it may select from exists.
      auto view = ReadView(connection, name);
      if (!view.ok()) return view.error();
      views.push_back(std::move(*view));
    } else {
      // The table's callback counts from its own start, so the earlier total is added: 500 rows
      // before and 120 in this table report 620.
      const std::int64_t before = rows;
      auto block = WriteTableBlock(stop, lease, name, write, [&](std::int64_t table_rows) {
        if (events.rows) events.rows(before + table_rows);
      });
      // Added before the status is checked, so the rows of a table that failed midway still reach
      // the outcome.
      rows += block.rows;
      if (!block.status.ok()) return block.status;
      tables.insert(name);
    }
    if (events.rows) events.rows(rows);
  }

  // A view may call a function, so routines come first; triggers come after the rows, which
  // must not fire them.
  std::vector<ObjectDefinition> definitions;
  auto add = [&definitions](Result<std::vector<ObjectDefinition>> read) -> Status {
    if (!read.ok()) return read.error();
    for (auto& object : *read) definitions.push_back(std::move(object));
    return Ok();
  };
  if (Status s = add(ReadRoutines(connection, database)); !s.ok()) return s;
  if (Status s = add(OrderViews(std::move(views))); !s.ok()) return s;
  if (Status s = add(ReadTriggers(connection, database, tables)); !s.ok()) return s;
  if (Status s = add(ReadEvents(connection, database)); !s.ok()) return s;
  // Every definition has been read by now, so a failed read leaves the tables in the output but
  // none of these objects.
  for (const ObjectDefinition& object : definitions) {
    if (stop.stop_requested()) return mysql::CancelledError();
    if (Status s = write(ObjectBlock(object)); !s.ok()) return s;
  }
  // Reached only when everything before it succeeded; a dump that was cut short has no footer.
  return write(DumpFooter());
}

}  // namespace

DumpOutcome WriteDatabaseDump(std::stop_token stop, mysql::Pool& pool, const std::string& database,
                              const std::vector<std::string>& names, std::time_t exported_at,
                              const WriteText& write, const DumpEvents& events) {
  DumpOutcome outcome;
  outcome.status = mysql::RunStoppable(stop, pool, [&](mysql::Lease& lease) -> Status {
    // The result is held back so that the lease is discarded after an error or a cancel as well as
    // after success.
    Status done = DumpOn(stop, lease, database, names, exported_at, write, events, outcome.rows);
    // The connection's zone and mode are the dump's own; it is never lent again.
    lease.Discard();
    return done;
  });
  return outcome;
}

}  // namespace pellory::transfer
