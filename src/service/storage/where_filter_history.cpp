// Remembered WHERE conditions per (connection, database, table): the 12 most recently used,
// conditions differing only in ASCII letter case counting as one.

#include <mutex>

#include "service/storage/storage_service.h"
#include "util/trim.h"

namespace pellory {

using storage::Wrap;

namespace {

// Counted per connection, database and table; RememberWhereFilterHistory applies it after each
// insert.
constexpr std::int64_t kWhereHistoryLimit = 12;

// Shared by remembering and forgetting, so both agree on what the same condition is. SQLite's
// built-in lower() also folds letters inside quoted values: "name = 'Bob'" matches "NAME = 'bob'".
// Scope::BindSameCondition fills the four parameters in this order.
constexpr const char* kDeleteSameCondition =
    "DELETE FROM where_filter_history WHERE connection_id = ? AND database_name = ? "
    "AND table_name = ? AND lower(condition_text) = lower(?)";

std::string TrimConditionSpace(std::string_view s) {
  return std::string(TrimSpace(s));
}

// Trims, drops trailing semicolons, trims again: "  a = 1 ;; " becomes "a = 1". Repeated until
// nothing changes, so "a = 1; ;" and " ; ;; " lose every semicolon and space at their end.
std::string NormalizeCondition(std::string_view condition) {
  std::string text = TrimConditionSpace(condition);
  while (!text.empty() && text.back() == ';') {
    while (!text.empty() && text.back() == ';') text.pop_back();
    // Trimming can bring another semicolon to the end, which the outer loop then tests: "a = 1; ;"
    // passes through "a = 1;" before it ends as "a = 1".
    text = TrimConditionSpace(text);
  }
  return text;
}

// The cleaned key of one remembered condition. Remembering and forgetting both build it from their
// raw arguments, so stored rows and later lookups are trimmed alike.
struct Scope {
  std::string connectionId;
  std::string databaseName;
  std::string tableName;
  std::string condition;

  Scope(std::string_view c, std::string_view d, std::string_view t, std::string_view cond)
      : connectionId(TrimConditionSpace(c)),
        databaseName(TrimConditionSpace(d)),
        tableName(TrimConditionSpace(t)),
        condition(NormalizeCondition(cond)) {}
  // One blank part is enough. A condition of only semicolons and spaces counts as blank, since
  // normalizing leaves nothing of it.
  bool empty() const {
    return connectionId.empty() || databaseName.empty() || tableName.empty() || condition.empty();
  }
  void BindSameCondition(storage::Statement& s) const {
    s.Bind(1, connectionId).Bind(2, databaseName).Bind(3, tableName).Bind(4, condition);
  }
};

// Relies on the column order of the SELECT in LoadWhereFilterHistory: five texts at 0 to 4, then
// used_at at 5. The first column that cannot be read ends it with that error.
Result<WhereFilterHistoryRecord> ReadRecord(const storage::Statement& row) {
  WhereFilterHistoryRecord record;
  std::string* texts[] = {&record.id, &record.connectionId, &record.databaseName, &record.tableName,
                          &record.conditionText};
  for (int i = 0; i < 5; ++i) {
    auto text = row.Text(i);
    if (!text) return text.error();
    *texts[i] = std::move(*text);
  }
  auto used = row.Int(5);
  if (!used) return used.error();
  record.usedAt = *used;
  return record;
}

}  // namespace

Status StorageService::RememberWhereFilterHistory(const std::string& connectionId,
                                                  const std::string& databaseName,
                                                  const std::string& tableName,
                                                  const std::string& conditionText) {
  std::unique_lock lock(mutex_);
  auto db = requireDB();
  if (!db) return db.error();
  Scope scope(connectionId, databaseName, tableName, conditionText);
  // Incomplete input is not an error: nothing is stored and the call succeeds.
  if (scope.empty()) return Ok();
  // Read once, so the id and used_at carry the same moment: at 1700000000000 the id is
  // "where-1700000000000".
  const std::int64_t now = clock_();
  const std::string id = fmt::format("where-{}", now);

  // From here each early return destroys tx uncommitted, so a failed step also undoes the changes
  // before it.
  auto tx = storage::Transaction::Begin(*db);
  if (!tx) return Wrap("begin where filter history transaction", tx.error());

  // The old row goes first, so a repeated condition becomes the newest and takes its latest
  // spelling.
  Status deduped = storage::Execute(*db, kDeleteSameCondition,
                                    [&](storage::Statement& s) { scope.BindSameCondition(s); });
  if (!deduped) return Wrap("dedupe where filter history entry", deduped.error());

  Status inserted = storage::Execute(
      *db,
      "INSERT INTO where_filter_history (id, connection_id, database_name, table_name, "
      "condition_text, used_at) VALUES (?, ?, ?, ?, ?, ?)",
      [&](storage::Statement& s) {
        s.Bind(1, id)
            .Bind(2, scope.connectionId)
            .Bind(3, scope.databaseName)
            .Bind(4, scope.tableName)
            .Bind(5, scope.condition)
            .Bind(6, now);
      });
  if (!inserted) return Wrap("insert where filter history entry", inserted.error());

  // Runs after the insert so the new row is counted. A 13th condition pushes out the one with the
  // oldest used_at; repeating one of 12 leaves 11 after the delete and 12 after the insert, so
  // nothing is trimmed.
  Status trimmed = storage::Execute(
      *db,
      "DELETE FROM where_filter_history WHERE connection_id = ? AND database_name = ? "
      "AND table_name = ? AND id NOT IN (SELECT id FROM where_filter_history "
      "WHERE connection_id = ? AND database_name = ? AND table_name = ? "
      "ORDER BY used_at DESC LIMIT ?)",
      [&](storage::Statement& s) {
        // Each ? is a parameter of its own, so the scope is bound twice, for the outer DELETE and
        // for the subquery.
        s.Bind(1, scope.connectionId)
            .Bind(2, scope.databaseName)
            .Bind(3, scope.tableName)
            .Bind(4, scope.connectionId)
            .Bind(5, scope.databaseName)
            .Bind(6, scope.tableName)
            .Bind(7, kWhereHistoryLimit);
      });
  if (!trimmed) return Wrap("trim where filter history entries", trimmed.error());

  return tx->Commit();
}

Result<std::vector<WhereFilterHistoryRecord>> StorageService::LoadWhereFilterHistory(
    const std::string& connectionId) {
  std::shared_lock lock(mutex_);
  auto db = requireDB();
  if (!db) return db.error();
  std::vector<WhereFilterHistoryRecord> records;
  const std::string id = TrimConditionSpace(connectionId);
  // A blank id gives an empty list, but a missing database has already been reported as an error
  // above.
  if (id.empty()) return records;

  auto query = storage::Statement::Prepare(
      *db,
      "SELECT id, connection_id, database_name, table_name, condition_text, used_at "
      "FROM where_filter_history WHERE connection_id = ? "
      "ORDER BY database_name ASC, table_name ASC, used_at DESC");
  if (!query) return Wrap("load where filter history entries", query.error());
  query->Bind(1, id);
  while (true) {
    auto row = query->Step();
    if (!row) return Wrap("iterate where filter history entries", row.error());
    if (!*row) break;
    // The record owns its strings, so it stays valid when the next Step moves to another row.
    auto record = ReadRecord(*query);
    if (!record) return Wrap("scan where filter history entry", record.error());
    records.push_back(std::move(*record));
  }
  return records;
}

Status StorageService::ForgetWhereFilterHistory(const std::string& connectionId,
                                                const std::string& databaseName,
                                                const std::string& tableName,
                                                const std::string& conditionText) {
  std::unique_lock lock(mutex_);
  auto db = requireDB();
  if (!db) return db.error();
  Scope scope(connectionId, databaseName, tableName, conditionText);
  if (scope.empty()) return Ok();
  // A single statement needs no explicit transaction. A condition that is not stored deletes no
  // rows and still succeeds.
  Status forgotten = storage::Execute(*db, kDeleteSameCondition,
                                      [&](storage::Statement& s) { scope.BindSameCondition(s); });
  if (!forgotten) return Wrap("forget where filter history entry", forgotten.error());
  return Ok();
}

}  // namespace pellory
