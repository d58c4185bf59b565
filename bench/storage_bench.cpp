// The store's hot operations beside a plain SQLite loop writing or reading the same rows: the
// reference shows what the store's own rules (dedupe, trim, transactions, encryption) cost.

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include <fmt/format.h>

#include "service/storage/sqlite_schema.h"
#include "service/storage/sqlite_store.h"
#include "service/storage/storage_service.h"

namespace pellory {
namespace {

namespace fs = std::filesystem;

// Temporary directory for one benchmark. Declare it before the store or handle that lives in it:
// locals are destroyed in reverse order, so the database closes before its files are removed.
class BenchDir {
 public:
  BenchDir() {
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    ::unsetenv("XDG_RUNTIME_DIR");
    // mkdtemp replaces the six X characters in place, so the pattern has to be a writable string
    // and not a literal.
    std::string pattern = (fs::temp_directory_path() / "pellory-bench-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data());
  }
  ~BenchDir() {
    // With an error code, remove_all does not throw filesystem_error, which would terminate the
    // process if it left a destructor.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  std::unique_ptr<StorageService> Store() const {
    return std::make_unique<StorageService>((path_ / "data").string(), (path_ / "keys").string());
  }
  // A bare handle on a second file with the same schema.
  storage::DatabaseHandle Plain() const {
    // SQLite can create a missing database file but not a missing parent directory.
    fs::create_directories(path_ / "plain");
    auto db = storage::OpenDatabase((path_ / "plain" / "pellory.db").string());
    (void)storage::ExecScript(db->get(), storage::kSchemaScript);
    // The handle sits inside the result object, so it has to be moved out explicitly; the caller
    // then owns it.
    return std::move(*db);
  }

 private:
  fs::path path_;
};

// No two values of i share an id, a query text or a time, and a larger i is newer: Entry(5) is
// "entry-5" at 1700000000005. The initialisers are positional, so they must follow the record's
// field order.
HistoryEntryRecord Entry(std::int64_t i) {
  return HistoryEntryRecord{fmt::format("entry-{}", i),
                            "conn_db",
                            fmt::format("SELECT * FROM orders WHERE id = {}", i),
                            1700000000000 + i,
                            "db",
                            "success",
                            10,
                            3,
                            ""};
}

// Prepares the statement on each call, so the reference timing includes parsing the SQL as well as
// writing the row.
void InsertEntry(sqlite3* db, const HistoryEntryRecord& e) {
  auto s = storage::Statement::Prepare(
      db,
      "INSERT INTO history (id, connection_id, database_name, sql_text, executed_at, "
      "execution_time_ms, success, error, row_count) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
  s->Bind(1, e.id).Bind(2, e.connectionId).Bind(3, e.db).Bind(4, e.query).Bind(5, e.timestamp);
  // Success is bound as a fixed 1, not derived from the entry's status text.
  s->Bind(6, e.timeMs).Bind(7, std::int64_t{1}).BindTextOrNull(8, e.remarks).Bind(9, e.rows);
  (void)s->Run();
}

// One more entry on a connection already at its 100-entry cap (so every call trims one).
void BM_SaveHistoryEntryAtCap(benchmark::State& state) {
  BenchDir dir;
  auto store = dir.Store();
  std::int64_t i = 0;
  // The fill uses entries 0 to 99 and leaves i at 100, so the first timed save is entry-100 and
  // later ones go on from there, each with a new id and the latest time.
  for (; i < 100; ++i) (void)store->SaveHistoryEntry(Entry(i));
  for (auto _ : state) {
    // A failed save marks the run as an error, so it cannot pass for a fast result.
    if (!store->SaveHistoryEntry(Entry(i++)).ok()) state.SkipWithError("save failed");
  }
}
BENCHMARK(BM_SaveHistoryEntryAtCap);

// Reference: the same row inserted on its own, in autocommit.
void BM_PlainInsertHistoryRow(benchmark::State& state) {
  BenchDir dir;
  auto db = dir.Plain();
  std::int64_t i = 0;
  // Nothing is trimmed here: the table grows by one row per iteration.
  for (auto _ : state) InsertEntry(db.get(), Entry(i++));
}
BENCHMARK(BM_PlainInsertHistoryRow);

void BM_LoadHistoryEntries100(benchmark::State& state) {
  BenchDir dir;
  auto store = dir.Store();
  // Filled before the timed loop, so only loading is measured.
  for (std::int64_t i = 0; i < 100; ++i) (void)store->SaveHistoryEntry(Entry(i));
  for (auto _ : state) {
    auto entries = store->LoadHistoryEntries("conn_db", 100, 0);
    // Keeps the compiler from discarding the otherwise unused result.
    benchmark::DoNotOptimize(entries);
  }
}
BENCHMARK(BM_LoadHistoryEntries100);

// Reference: a plain select of the same 100 rows, each column read as text.
void BM_PlainSelectHistory100(benchmark::State& state) {
  BenchDir dir;
  auto db = dir.Plain();
  for (std::int64_t i = 0; i < 100; ++i) InsertEntry(db.get(), Entry(i));
  for (auto _ : state) {
    // Prepared inside the timed loop, so each iteration pays for parsing the query too.
    auto s =
        storage::Statement::Prepare(db.get(),
                                    "SELECT id, connection_id, database_name, sql_text, "
                                    "executed_at, execution_time_ms, success, error, row_count "
                                    "FROM history WHERE connection_id = ? "
                                    "ORDER BY executed_at DESC LIMIT 100");
    s->Bind(1, std::string_view("conn_db"));
    std::size_t bytes = 0;
    while (*s->Step()) {
      // Result columns count from 0, unlike bind positions, which start at 1. Adding up the
      // lengths makes use of the text of all nine columns.
      for (int c = 0; c < 9; ++c) bytes += s->TextOrEmpty(c).size();
    }
    benchmark::DoNotOptimize(bytes);
  }
}
BENCHMARK(BM_PlainSelectHistory100);

// Ids and passwords differ per entry; a count of 200 gives ids 1700000000000 to 1700000000199. The
// literal is too large for int, so the sum is computed in a wider type.
std::vector<ConnectionConfig> Connections(int count) {
  std::vector<ConnectionConfig> list;
  for (int i = 0; i < count; ++i) {
    ConnectionConfig c;
    c.id = std::to_string(1700000000000 + i);
    c.name = fmt::format("server {}", i);
    c.host = "10.0.0.1";
    c.port = "3306";
    c.user = "app";
    c.password = fmt::format("password-{}", i);
    c.color = "#5ea9c6";
    c.sshPort = "22";
    list.push_back(c);
  }
  return list;
}

// Saves the same list each time: the first iteration starts from an empty store, later ones save
// over what is already there.
void BM_SaveConnections200(benchmark::State& state) {
  BenchDir dir;
  auto store = dir.Store();
  const auto list = Connections(200);
  for (auto _ : state) {
    if (!store->SaveConnections(list).ok()) state.SkipWithError("save failed");
  }
}
BENCHMARK(BM_SaveConnections200);

// Reference: the same 200 documents (passwords in plain) replaced in one transaction.
void BM_PlainReplaceConnections200(benchmark::State& state) {
  BenchDir dir;
  auto db = dir.Plain();
  const auto list = Connections(200);
  for (auto _ : state) {
    (void)storage::ExecScript(db.get(), "BEGIN; DELETE FROM connections;");
    // One statement serves all rows of an iteration, unlike the history reference, which prepares
    // one per row.
    auto s = storage::Statement::Prepare(db.get(),
                                         "INSERT INTO connections (id, config_json) VALUES (?, ?)");
    for (const auto& c : list) {
      (void)s->Bind(1, c.id).Bind(2, ConnectionConfigText(c)).Run();
      // SQLite accepts new bindings on a statement that has run only after a reset.
      s->Reset();
    }
    (void)storage::ExecScript(db.get(), "COMMIT");
  }
}
BENCHMARK(BM_PlainReplaceConnections200);

}  // namespace
}  // namespace pellory

// Defines main, so it must stay outside the namespaces.
BENCHMARK_MAIN();
