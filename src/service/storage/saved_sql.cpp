// The saved SQL library: folders and scripts per connection. Ids are unique across connections;
// the store does not check the folder tree, the scripts sidebar keeps it sound.

#include <mutex>

#include "service/storage/storage_service.h"

namespace pellory {

using storage::Wrap;

namespace {

// The column order here is the contract for the positions in BindFolder; change both together.
// SaveSavedSqlFolder appends its conflict clause to this text.
constexpr const char* kInsertFolder =
    "INSERT INTO saved_sql_folders (id, connection_id, parent_folder_id, name, order_index, "
    "created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?)";
// BindFile fills these nine placeholders by position. SaveSavedSqlFile appends a clause with one
// more, which SQLite numbers 10, so a column added here shifts that number too.
constexpr const char* kInsertFile =
    "INSERT INTO saved_sql_files (id, connection_id, folder_id, name, database_name, sql_text, "
    "order_index, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)";

// The connection id is a separate argument because the callers differ: a library replace passes
// its own id, a single save passes the record's. An empty parent id is stored as NULL, which marks
// a top-level folder.
void BindFolder(storage::Statement& s, const SavedSqlFolderRecord& f,
                const std::string& connectionId) {
  s.Bind(1, f.id)
      .Bind(2, connectionId)
      .BindTextOrNull(3, f.parentFolderId)
      .Bind(4, f.name)
      .Bind(5, f.orderIndex)
      .Bind(6, f.createdAt)
      .Bind(7, f.updatedAt);
}

void BindFile(storage::Statement& s, const SavedSqlFileRecord& f, const std::string& connectionId) {
  s.Bind(1, f.id)
      .Bind(2, connectionId)
      .BindTextOrNull(3, f.folderId)
      .Bind(4, f.name)
      .Bind(5, f.databaseName)
      .Bind(6, f.sqlText)
      .Bind(7, f.orderIndex)
      .Bind(8, f.createdAt)
      .Bind(9, f.updatedAt);
}

// Reads by position, so the SELECT in LoadSavedSqlLibrary must keep its column order. A NULL
// parent comes back as an empty string, the reverse of BindFolder; a NULL in the other columns is
// an error.
Result<SavedSqlFolderRecord> ReadFolder(const storage::Statement& row) {
  auto id = row.Text(0);
  auto connection = row.Text(1);
  auto name = row.Text(3);
  auto order = row.Int(4);
  auto created = row.Int(5);
  auto updated = row.Int(6);
  // All results are checked before the return below moves out of them; the first failing text
  // column decides the error, then the first failing number.
  for (const Result<std::string>* text : {&id, &connection, &name}) {
    if (!*text) return text->error();
  }
  for (const Result<std::int64_t>* number : {&order, &created, &updated}) {
    if (!*number) return number->error();
  }
  return SavedSqlFolderRecord{std::move(*id),
                              std::move(*connection),
                              row.TextOrEmpty(2),
                              std::move(*name),
                              *order,
                              *created,
                              *updated};
}

// Follows the column order of the file SELECT in LoadSavedSqlLibrary. The script text is always
// read here, so the record is marked as loaded and a later save will write its text back.
Result<SavedSqlFileRecord> ReadFile(const storage::Statement& row) {
  auto id = row.Text(0);
  auto connection = row.Text(1);
  auto name = row.Text(3);
  auto database = row.Text(4);
  auto sql = row.Text(5);
  auto order = row.Int(6);
  auto created = row.Int(7);
  auto updated = row.Int(8);
  for (const Result<std::string>* text : {&id, &connection, &name, &database, &sql}) {
    if (!*text) return text->error();
  }
  for (const Result<std::int64_t>* number : {&order, &created, &updated}) {
    if (!*number) return number->error();
  }
  return SavedSqlFileRecord{std::move(*id),
                            std::move(*connection),
                            row.TextOrEmpty(2),
                            std::move(*name),
                            std::move(*database),
                            std::move(*sql),
                            /*sqlLoaded=*/true,
                            *order,
                            *created,
                            *updated};
}

// Runs `sql` for one connection and reads every row with `read`; errors name `what`.
template <typename Record, typename ReadFn>
Result<std::vector<Record>> LoadRows(sqlite3* db, const char* sql, const std::string& connectionId,
                                     ReadFn read, std::string_view what) {
  auto query = storage::Statement::Prepare(db, sql);
  if (!query) return Wrap(fmt::format("load saved sql {}s", what), query.error());
  // The result is not checked here: the statement remembers a failed bind and the first Step
  // reports it.
  query->Bind(1, connectionId);
  std::vector<Record> records;
  while (true) {
    // Two layers: the outer result is false on a database error, the inner value is false once the
    // rows have run out.
    auto row = query->Step();
    if (!row) return Wrap(fmt::format("iterate saved sql {}s", what), row.error());
    if (!*row) break;
    // `read` looks at the statement's current row, so it has to run before the next Step. One bad
    // row fails the whole load; no partial list is returned.
    auto record = read(*query);
    if (!record) return Wrap(fmt::format("scan saved sql {}", what), record.error());
    records.push_back(std::move(*record));
  }
  return records;
}

}  // namespace

Result<SavedSqlLibraryRecord> StorageService::LoadSavedSqlLibrary(const std::string& connectionId) {
  // Shared, so loads can run side by side, and held over both queries so that no writer using this
  // mutex gets in between the folders and the files.
  std::shared_lock lock(mutex_);
  auto db = requireSavedSqlDB();
  if (!db) return db.error();

  // COALESCE turns a NULL parent into '', which sorts before other ids, so top-level folders come
  // first. Within one parent the order is order_index, then the name without regard to ASCII case.
  auto folders = LoadRows<SavedSqlFolderRecord>(
      *db,
      "SELECT id, connection_id, parent_folder_id, name, order_index, created_at, updated_at "
      "FROM saved_sql_folders WHERE connection_id = ? "
      "ORDER BY COALESCE(parent_folder_id, ''), order_index, name COLLATE NOCASE",
      connectionId, ReadFolder, "folder");
  if (!folders) return folders.error();
  auto files = LoadRows<SavedSqlFileRecord>(
      *db,
      "SELECT id, connection_id, folder_id, name, database_name, sql_text, order_index, "
      "created_at, updated_at FROM saved_sql_files WHERE connection_id = ? "
      "ORDER BY COALESCE(folder_id, ''), order_index, name COLLATE NOCASE",
      connectionId, ReadFile, "file");
  if (!files) return files.error();
  return SavedSqlLibraryRecord{std::move(*folders), std::move(*files)};
}

// Swaps a connection's whole library in one transaction; an error return before the commit leaves
// `tx` to roll back, so the old library survives. Inserts here have no conflict clause: if an id
// repeats in the list or already belongs to another connection, the call fails. sqlLoaded is not
// consulted, so callers must pass files with their text.
Status StorageService::ReplaceSavedSqlLibrary(const std::string& connectionId,
                                              const SavedSqlLibraryRecord& library) {
  std::unique_lock lock(mutex_);
  auto db = requireSavedSqlDB();
  if (!db) return db.error();

  auto tx = storage::Transaction::Begin(*db);
  if (!tx) return Wrap("begin saved sql replace transaction", tx.error());

  auto byConnection = [&](storage::Statement& s) { s.Bind(1, connectionId); };
  if (Status deleted = storage::Execute(*db, "DELETE FROM saved_sql_files WHERE connection_id = ?",
                                        byConnection);
      !deleted) {
    return Wrap("delete saved sql files", deleted.error());
  }
  if (Status deleted = storage::Execute(
          *db, "DELETE FROM saved_sql_folders WHERE connection_id = ?", byConnection);
      !deleted) {
    return Wrap("delete saved sql folders", deleted.error());
  }

  // The records' own connection ids are ignored: everything goes under the call's id.
  auto insertFolder = storage::Statement::Prepare(*db, kInsertFolder);
  for (const auto& folder : library.folders) {
    Status inserted = insertFolder ? Ok() : Status(insertFolder.error());
    if (insertFolder) {
      BindFolder(*insertFolder, folder, connectionId);
      inserted = insertFolder->Run();
      // SQLite refuses new bindings on a statement that has been stepped but not reset. Reset also
      // clears the remembered bind error, so the outcome has to be taken from Run first.
      insertFolder->Reset();
    }
    if (!inserted) {
      return Wrap(fmt::format("insert saved sql folder {}", folder.id), inserted.error());
    }
  }
  auto insertFile = storage::Statement::Prepare(*db, kInsertFile);
  for (const auto& file : library.files) {
    Status inserted = insertFile ? Ok() : Status(insertFile.error());
    if (insertFile) {
      BindFile(*insertFile, file, connectionId);
      inserted = insertFile->Run();
      insertFile->Reset();
    }
    if (!inserted) return Wrap(fmt::format("insert saved sql file {}", file.id), inserted.error());
  }

  if (Status committed = tx->Commit(); !committed) {
    return Wrap("commit saved sql replace transaction", committed.error());
  }
  return Ok();
}

// Inserts the file or, when its id exists, updates it in place. created_at is missing from the
// update list, so the first value stays. The connection id is updated, so saving under another
// connection moves the file there.
Status StorageService::SaveSavedSqlFile(const SavedSqlFileRecord& file) {
  std::unique_lock lock(mutex_);
  auto db = requireSavedSqlDB();
  if (!db) return db.error();
  Status saved = storage::Execute(
      *db,
      std::string(kInsertFile) +
          " ON CONFLICT(id) DO UPDATE SET connection_id = excluded.connection_id, "
          "folder_id = excluded.folder_id, name = excluded.name, "
          "database_name = excluded.database_name, "
          "sql_text = CASE WHEN ? THEN excluded.sql_text ELSE saved_sql_files.sql_text END, "
          "order_index = excluded.order_index, updated_at = excluded.updated_at",
      [&](storage::Statement& s) {
        BindFile(s, file, file.connectionId);
        // Answers the CASE in the conflict clause. With sqlLoaded false, a rename changes the name
        // and keeps the stored script; with true, the script is overwritten. A new row takes
        // sqlText whatever the flag says.
        s.Bind(10, std::int64_t{file.sqlLoaded ? 1 : 0});
      });
  if (!saved) return Wrap(fmt::format("save saved sql file {}", file.id), saved.error());
  return Ok();
}

// Same insert-or-update as for files: created_at keeps its first value, while connection, parent,
// name and order follow the record.
Status StorageService::SaveSavedSqlFolder(const SavedSqlFolderRecord& folder) {
  std::unique_lock lock(mutex_);
  auto db = requireSavedSqlDB();
  if (!db) return db.error();
  Status saved =
      storage::Execute(*db,
                       std::string(kInsertFolder) +
                           " ON CONFLICT(id) DO UPDATE SET connection_id = excluded.connection_id, "
                           "parent_folder_id = excluded.parent_folder_id, name = excluded.name, "
                           "order_index = excluded.order_index, updated_at = excluded.updated_at",
                       [&](storage::Statement& s) { BindFolder(s, folder, folder.connectionId); });
  if (!saved) return Wrap(fmt::format("save saved sql folder {}", folder.id), saved.error());
  return Ok();
}

// The id alone is enough, since it is the primary key across connections. Deleting an id that has
// no row is not an error in SQLite.
Status StorageService::DeleteSavedSqlFile(const std::string& id) {
  std::unique_lock lock(mutex_);
  auto db = requireSavedSqlDB();
  if (!db) return db.error();
  Status deleted = storage::Execute(*db, "DELETE FROM saved_sql_files WHERE id = ?",
                                    [&](storage::Statement& s) { s.Bind(1, id); });
  if (!deleted) return Wrap(fmt::format("delete saved sql file {}", id), deleted.error());
  return Ok();
}

}  // namespace pellory
