// Query history per connection (at most 100 entries, one per query text and outcome) and the
// recently used databases derived from it.

#include <mutex>

#include "service/storage/storage_service.h"

namespace pellory {

using storage::Wrap;
namespace {

constexpr std::int64_t kHistoryLimit = 100;

// Turns the current row into a record. The column numbers follow the SELECT list in
// LoadHistoryEntries, so the two must change together.
Result<HistoryEntryRecord> ReadEntry(const storage::Statement& row) {
  HistoryEntryRecord entry;
  auto id = row.Text(0);
  auto connection = row.Text(1);
  auto database = row.Text(2);
  auto query = row.Text(3);
  auto executed = row.Int(4);
  auto timeMs = row.Int(5);
  auto success = row.Int(6);
  auto rows = row.Int(8);
  // Every result is checked before any is unpacked below; the first failed column becomes the
  // error of the whole row.
  for (const Result<std::string>* text : {&id, &connection, &database, &query}) {
    if (!*text) return text->error();
  }
  for (const Result<std::int64_t>* number : {&executed, &timeMs, &success, &rows}) {
    if (!*number) return number->error();
  }
  entry.id = std::move(*id);
  entry.connectionId = std::move(*connection);
  entry.db = std::move(*database);
  entry.query = std::move(*query);
  entry.timestamp = *executed;
  entry.timeMs = *timeMs;
  // The table keeps only a success flag, so any saved status other than "success" reads back as
  // "error".
  entry.status = *success != 0 ? "success" : "error";
  entry.remarks = row.TextOrEmpty(7);
  entry.rows = *rows;
  return entry;
}

}  // namespace

// Replaces an earlier entry with the same text and outcome, adds the new one and trims the
// connection's history, all in one transaction. Commit is reached only when the three statements
// have succeeded. The exclusive lock keeps the loaders, which take the same mutex shared, out
// meanwhile.
Status StorageService::SaveHistoryEntry(const HistoryEntryRecord& entry) {
  std::unique_lock lock(mutex_);
  auto db = requireDB();
  if (!db) return db.error();
  if (entry.connectionId.empty()) return Error{"connection id is required"};
  if (entry.id.empty()) return Error{"history entry id is required"};
  // An empty query is skipped without an error, but only after the id checks, so a missing id is
  // reported even then.
  if (entry.query.empty()) return Ok();
  const std::int64_t success = entry.status == "success" ? 1 : 0;

  auto tx = storage::Transaction::Begin(*db);
  if (!tx) return Wrap("begin history transaction", tx.error());

  // Must run before the insert, since the new row would match this condition too. The outcome is
  // part of the match: a query that failed once and later succeeded keeps two rows, one for each
  // outcome.
  Status deduped = storage::Execute(
      *db, "DELETE FROM history WHERE connection_id = ? AND sql_text = ? AND success = ?",
      [&](storage::Statement& s) {
        s.Bind(1, entry.connectionId).Bind(2, entry.query).Bind(3, success);
      });
  if (!deduped) return Wrap("dedupe history entry", deduped.error());

  Status inserted = storage::Execute(
      *db,
      "INSERT INTO history (id, connection_id, database_name, sql_text, executed_at, "
      "execution_time_ms, success, error, row_count) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
      [&](storage::Statement& s) {
        s.Bind(1, entry.id)
            .Bind(2, entry.connectionId)
            .Bind(3, entry.db)
            .Bind(4, entry.query)
            .Bind(5, entry.timestamp)
            .Bind(6, entry.timeMs)
            .Bind(7, success)
            .BindTextOrNull(8, entry.remarks)
            .Bind(9, entry.rows);
      });
  if (!inserted) return Wrap("insert history entry", inserted.error());

  // Runs after the insert, so the new row counts towards the limit: with 100 rows stored and a new
  // query text, the 101st by time is deleted. That can be the new row itself if its timestamp is
  // the oldest.
  Status trimmed = storage::Execute(
      *db,
      "DELETE FROM history WHERE connection_id = ? AND id NOT IN ("
      "SELECT id FROM history WHERE connection_id = ? ORDER BY executed_at DESC LIMIT ?)",
      [&](storage::Statement& s) {
        // The connection id is bound twice. The inner SELECT picks that connection's newest rows;
        // the outer condition confines the delete to it, as rows of other connections are not in
        // the inner list and would be deleted as well.
        s.Bind(1, entry.connectionId).Bind(2, entry.connectionId).Bind(3, kHistoryLimit);
      });
  if (!trimmed) return Wrap("trim history entries", trimmed.error());

  return tx->Commit();
}

// Returns one page of a connection's history, newest first: limit 20 with offset 40 gives the 41st
// to the 60th newest entry. An empty connection id gives an empty list, not an error.
Result<std::vector<HistoryEntryRecord>> StorageService::LoadHistoryEntries(
    const std::string& connectionId, std::int64_t limit, std::int64_t offset) {
  std::shared_lock lock(mutex_);
  auto db = requireDB();
  if (!db) return db.error();
  std::vector<HistoryEntryRecord> entries;
  if (connectionId.empty()) return entries;
  // A zero or negative limit means the full history of 100 entries, and a negative offset starts
  // at the newest.
  if (limit <= 0) limit = kHistoryLimit;
  if (offset < 0) offset = 0;

  auto query = storage::Statement::Prepare(
      *db,
      "SELECT id, connection_id, database_name, sql_text, executed_at, execution_time_ms, "
      "success, error, row_count FROM history WHERE connection_id = ? "
      "ORDER BY executed_at DESC LIMIT ? OFFSET ?");
  if (!query) return Wrap("load history entries", query.error());
  query->Bind(1, connectionId).Bind(2, limit).Bind(3, offset);
  while (true) {
    // A step has three outcomes: an error, true with a row to read, or false at the end of the
    // rows.
    auto row = query->Step();
    if (!row) return Wrap("iterate history entries", row.error());
    if (!*row) break;
    auto entry = ReadEntry(*query);
    if (!entry) return Wrap("scan history entry", entry.error());
    entries.push_back(std::move(*entry));
  }
  return entries;
}

// Lists each pair of connection and database once, with the time of its latest entry, newest
// first. Failed queries count as well. As the list comes from the history table, a database drops
// out once its last entry there has been trimmed or replaced.
Result<std::vector<RecentDatabaseRecord>> StorageService::LoadRecentDatabases(std::int64_t limit) {
  std::shared_lock lock(mutex_);
  auto db = requireDB();
  if (!db) return db.error();
  // The limit counts pairs over all connections together, not per connection.
  if (limit <= 0) limit = kHistoryLimit;

  auto query = storage::Statement::Prepare(
      *db,
      "SELECT connection_id, database_name, MAX(executed_at) AS opened_at FROM history "
      "WHERE database_name <> '' GROUP BY connection_id, database_name "
      "ORDER BY opened_at DESC LIMIT ?");
  if (!query) return Wrap("load recent databases", query.error());
  query->Bind(1, limit);
  std::vector<RecentDatabaseRecord> records;
  while (true) {
    auto row = query->Step();
    if (!row) return Wrap("iterate recent databases", row.error());
    if (!*row) break;
    auto connection = query->Text(0);
    auto database = query->Text(1);
    auto opened = query->Int(2);
    if (!connection) return Wrap("scan recent database", connection.error());
    if (!database) return Wrap("scan recent database", database.error());
    if (!opened) return Wrap("scan recent database", opened.error());
    records.push_back({std::move(*connection), std::move(*database), *opened});
  }
  return records;
}

}  // namespace pellory
