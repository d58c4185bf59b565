// A store that cannot open, and database errors at each step of each operation: every method
// reports its own exact text.

#include <functional>

#include <gtest/gtest.h>

#include "boot/data_dir.h"
#include "store_fixture.h"

namespace pellory::testing {
namespace {

using Call = std::function<Error(StorageService&)>;

// Works for both Status and Result, since it needs just ok() and error(). A success becomes the
// text "<succeeded>", so an operation that should have failed shows up as a plain text mismatch.
template <typename R>
Error ErrorOf(const R& result) {
  return result.ok() ? Error{"<succeeded>"} : result.error();
}

// Callers vary the id, the query and the time. The query has to differ between entries that must
// coexist, because saving an entry first removes duplicates.
HistoryEntryRecord Entry(std::string id, std::string query, std::int64_t at) {
  return HistoryEntryRecord{std::move(id), "c", std::move(query), at, "db", "success", 1, 1, ""};
}

// Every public operation, each with the text it gives on a store without a database.
struct NamedCall {
  // Also selects the expected text: IsSavedSql searches it for a substring and
  // MissingTablesNameTheStep uses it as a map key, so renaming an operation here means renaming it
  // there.
  const char* name;
  Call call;
};
// The calls run after this function has returned, so the lambdas that need a record capture their
// own copy of it. A reference to one of these locals would dangle.
std::vector<NamedCall> EveryOperation() {
  SavedSqlFileRecord file{"f1", "c", "", "n", "", "SELECT 1", true, 0, 1, 1};
  SavedSqlFolderRecord folder{"d1", "c", "", "n", 0, 1, 1};
  ConnectionConfig connection;
  connection.id = "1";
  connection.password = "pw";
  return {
      {"SaveData", [](StorageService& s) { return ErrorOf(s.SaveData("k", Json(1))); }},
      {"LoadData",
       [](StorageService& s) {
         // LoadData fills a caller's object, so the call needs a real target even though it is
         // expected to fail.
         Json target;
         return ErrorOf(s.LoadData("k", target));
       }},
      {"SaveJSON", [](StorageService& s) { return ErrorOf(s.SaveJSON("k", "1")); }},
      {"LoadJSON", [](StorageService& s) { return ErrorOf(s.LoadJSON("k")); }},
      {"SaveProjectData",
       [](StorageService& s) { return ErrorOf(s.SaveProjectData("a", "b", 1)); }},
      {"LoadProjectData",
       [](StorageService& s) {
         Json target;
         return ErrorOf(s.LoadProjectData("a", "b", target));
       }},
      {"SaveConnections",
       [connection](StorageService& s) { return ErrorOf(s.SaveConnections({connection})); }},
      {"LoadConnections", [](StorageService& s) { return ErrorOf(s.LoadConnections()); }},
      {"SaveHistoryEntry",
       [](StorageService& s) { return ErrorOf(s.SaveHistoryEntry(Entry("h1", "SELECT 1", 1))); }},
      {"LoadHistoryEntries",
       [](StorageService& s) { return ErrorOf(s.LoadHistoryEntries("c", 0, 0)); }},
      {"LoadRecentDatabases", [](StorageService& s) { return ErrorOf(s.LoadRecentDatabases(0)); }},
      {"LoadSavedSqlLibrary",
       [](StorageService& s) { return ErrorOf(s.LoadSavedSqlLibrary("c")); }},
      {"ReplaceSavedSqlLibrary",
       [](StorageService& s) { return ErrorOf(s.ReplaceSavedSqlLibrary("c", {})); }},
      {"SaveSavedSqlFile", [file](StorageService& s) { return ErrorOf(s.SaveSavedSqlFile(file)); }},
      {"SaveSavedSqlFolder",
       [folder](StorageService& s) { return ErrorOf(s.SaveSavedSqlFolder(folder)); }},
      {"DeleteSavedSqlFile", [](StorageService& s) { return ErrorOf(s.DeleteSavedSqlFile("f1")); }},
      {"LoadWhereFilterHistory",
       [](StorageService& s) { return ErrorOf(s.LoadWhereFilterHistory("c")); }},
      {"RememberWhereFilterHistory",
       [](StorageService& s) {
         return ErrorOf(s.RememberWhereFilterHistory("c", "db", "t", "a"));
       }},
      {"ForgetWhereFilterHistory",
       [](StorageService& s) { return ErrorOf(s.ForgetWhereFilterHistory("c", "db", "t", "a")); }},
      {"SaveWorkspace",
       [](StorageService& s) {
         WorkspaceSaveRecord save;
         // A save with an empty project id is refused with its own text, which would hide the
         // database error looked for here.
         save.projectId = "c";
         return ErrorOf(s.SaveWorkspace(save));
       }},
      {"LoadWorkspace", [](StorageService& s) { return ErrorOf(s.LoadWorkspace("c")); }},
  };
}

// Splits the operations by the text they give without a database: "SaveSavedSqlFile" contains
// "SavedSql" and takes the saved sql text, while "SaveData" does not and takes the storage one.
bool IsSavedSql(std::string_view name) {
  return Contains(name, "SavedSql");
}

// Collects the ways opening can fail. Each test prepares a bad directory or file, opens the store
// on it, checks the printed reason and then checks that the object still answers calls with
// errors.
class StoreWithoutDatabase : public StoreTest {
 protected:
  // Opens the store and gives what it printed.
  std::string OpenCapturingOutput(const std::filesystem::path& dir) {
    ::testing::internal::CaptureStdout();
    // The constructor itself opens the database and prints any failure, so it has to run between
    // starting and ending the capture. The store is kept in store_ for the checks that follow.
    store_ = std::make_unique<StorageService>(dir.string(), keyDir().string());
    return ::testing::internal::GetCapturedStdout();
  }
  void ExpectEveryOperationUninitialised() {
    // A failed ASSERT returns from this helper alone; the calling test carries on.
    ASSERT_FALSE(store_->HasDatabase());
    for (const auto& op : EveryOperation()) {
      EXPECT_EQ(op.call(*store_).message, IsSavedSql(op.name)
                                              ? "saved sql database is not initialized"
                                              : "storage database is not initialized")
          << op.name;
    }
  }
};

TEST_F(StoreWithoutDatabase, DataDirectoryThatCannotBeCreated) {
  // The temporary stream is closed at the end of the statement, so the file is complete before the
  // store looks at the path. A path below a regular file cannot be made into a directory.
  std::ofstream(tmp_.path() / "file") << "a regular file where a directory should be";
  const auto dir = tmp_.path() / "file" / "data";
  const std::string printed = OpenCapturingOutput(dir);
  // The reason comes from the operating system, so the test asks EnsureDataDir for it on the same
  // path instead of fixing the wording.
  const std::string made = boot::EnsureDataDir(dir.string()).error().message;
  // Two lines are expected: failing to make the directory does not stop the store from trying to
  // open the database, which then fails with SQLite's own text.
  EXPECT_EQ(printed, "Failed to create data directory " + dir.string() + ": " + made + "\n" +
                         "Failed to open storage database " + (dir / "pellory.db").string() +
                         ": unable to open database file\n");
  ExpectEveryOperationUninitialised();
}

TEST_F(StoreWithoutDatabase, FileThatIsNotADatabase) {
  std::filesystem::create_directories(dataDir());
  // SQLite does not read the header when it opens a file, so this garbage is noticed at the first
  // statement. That is why the failure is reported for the schema and not for the open.
  std::ofstream(dbFile()) << std::string(4096, 'x');
  EXPECT_EQ(OpenCapturingOutput(dataDir()),
            "Failed to initialize storage schema: file is not a database\n");
  ExpectEveryOperationUninitialised();
  // A failed open must not truncate or rewrite the file, since its owner may still want to recover
  // it.
  EXPECT_EQ(ReadBytes(dbFile()), std::string(4096, 'x')) << "the file is left alone";
}

TEST_F(StoreWithoutDatabase, SchemaThatFails) {
  // SQLite creates a missing file but not a missing directory, so the directory has to exist
  // before side() opens the database.
  std::filesystem::create_directories(dataDir());
  // An old table of the same name without the indexed column.
  side().Exec("CREATE TABLE history (id TEXT PRIMARY KEY, connection_id TEXT)");
  EXPECT_EQ(OpenCapturingOutput(dataDir()),
            "Failed to initialize storage schema: no such column: executed_at\n");
  ExpectEveryOperationUninitialised();
}

// A damaged file is shown with its cause and path, and on request moved aside (never deleted)
// for an empty store that works and stays.
TEST_F(StoreWithoutDatabase, ADamagedFileIsMovedAsideForAnEmptyStore) {
  std::filesystem::create_directories(dataDir());
  // now_ starts at 1700000000000 milliseconds, which is 2023-11-14 22:13:20 UTC and gives the
  // suffix 20231114-221320.
  const std::string stem = dbFile().string() + ".damaged-20231114-221320";  // now_, in UTC
  struct Round {
    std::string garbage;
    std::string moved;
  };
  // The clock stands still between rounds, so both want the same name. The first gets the plain
  // stem; the second finds it taken and gets "-2", leaving the earlier copy in place.
  for (const Round& round :
       {Round{std::string(4096, 'x'), stem}, Round{"not sqlite", stem + "-2"}}) {
    // In the second round this overwrites the working database left by the first, so a store that
    // was already reset once is damaged again.
    std::ofstream(dbFile(), std::ios::trunc) << round.garbage;
    ::testing::internal::CaptureStdout();
    // Open() passes the fixture's clock, which the expected file name depends on;
    // OpenCapturingOutput does not.
    store_ = Open();
    ::testing::internal::GetCapturedStdout();
    StoreStatus status = store_->GetStoreStatus();
    EXPECT_FALSE(status.ok);
    EXPECT_EQ(status.path, dbFile().string());
    EXPECT_EQ(status.error, "file is not a database");

    auto moved = store_->ResetDamagedStore();
    ASSERT_TRUE(moved.ok()) << moved.error().message;
    EXPECT_EQ(*moved, round.moved);
    EXPECT_EQ(ReadBytes(*moved), round.garbage);
    status = store_->GetStoreStatus();
    EXPECT_TRUE(status.ok);
    EXPECT_EQ(status.error, "");
    // Once the store is healthy a second reset is refused, so a repeated request cannot move the
    // good new file away.
    EXPECT_TRUE(FailsWith(store_->ResetDamagedStore(), "the store is not damaged"));

    ConnectionConfig saved;
    saved.id = "c1";
    saved.name = "kept";
    ASSERT_TRUE(store_->SaveConnections({saved}).ok());
    // Reading through a new store object shows that the replacement is on disk and opens normally.
    Reopen();
    auto loaded = store().LoadConnections();
    ASSERT_TRUE(loaded.ok()) << loaded.error().message;
    ASSERT_EQ(loaded->size(), 1u);
    EXPECT_EQ((*loaded)[0].name, "kept");
    // Closes the database before the next round writes over its file.
    store_.reset();
  }
  EXPECT_EQ(ReadBytes(stem), std::string(4096, 'x')) << "the first one stays where it was put";
}

using DatabaseErrors = StoreTest;

TEST_F(DatabaseErrors, MissingTablesNameTheStep) {
  // The store opens on first use, so this call creates the directory and tables that the side
  // handle drops next.
  ASSERT_TRUE(store().HasDatabase());
  side().Exec(
      "DROP TABLE connections; DROP TABLE app_state; DROP TABLE saved_sql_folders;"
      "DROP TABLE saved_sql_files; DROP TABLE history; DROP TABLE where_filter_history;"
      "DROP TABLE workspace_sessions; DROP TABLE workspace_tabs; DROP TABLE "
      "closed_workspace_tabs;");
  // Each text is the failing step followed by SQLite's message. Where an operation has several
  // steps, the first to touch a missing table is named: saving a connection already fails at the
  // clear. The project calls pass "a" and "b" and report b_a.json, so the second argument leads in
  // the key.
  const std::map<std::string, std::string> expected = {
      {"SaveData", "save app state k: no such table: app_state"},
      {"LoadData", "load app state k: no such table: app_state"},
      {"SaveJSON", "save app state k: no such table: app_state"},
      {"LoadJSON", "load app state k: no such table: app_state"},
      {"SaveProjectData", "save app state b_a.json: no such table: app_state"},
      {"LoadProjectData", "load app state b_a.json: no such table: app_state"},
      {"SaveConnections", "clear connections: no such table: connections"},
      {"LoadConnections", "load connections: no such table: connections"},
      {"SaveHistoryEntry", "dedupe history entry: no such table: history"},
      {"LoadHistoryEntries", "load history entries: no such table: history"},
      {"LoadRecentDatabases", "load recent databases: no such table: history"},
      {"LoadSavedSqlLibrary", "load saved sql folders: no such table: saved_sql_folders"},
      {"ReplaceSavedSqlLibrary", "delete saved sql files: no such table: saved_sql_files"},
      {"SaveSavedSqlFile", "save saved sql file f1: no such table: saved_sql_files"},
      {"SaveSavedSqlFolder", "save saved sql folder d1: no such table: saved_sql_folders"},
      {"DeleteSavedSqlFile", "delete saved sql file f1: no such table: saved_sql_files"},
      {"LoadWhereFilterHistory",
       "load where filter history entries: no such table: where_filter_history"},
      {"RememberWhereFilterHistory",
       "dedupe where filter history entry: no such table: where_filter_history"},
      {"ForgetWhereFilterHistory",
       "forget where filter history entry: no such table: where_filter_history"},
      {"SaveWorkspace", "drop closed workspace tabs: no such table: workspace_tabs"},
      {"LoadWorkspace", "load workspace: no such table: workspace_sessions"},
  };
  for (const auto& op : EveryOperation()) {
    // at() throws for a name without an entry, so an operation added to EveryOperation also needs
    // its text here.
    EXPECT_EQ(op.call(store()).message, expected.at(op.name)) << op.name;
  }
}

TEST_F(DatabaseErrors, LaterStepsOfTransactionsRollBack) {
  ASSERT_TRUE(store().HasDatabase());
  // A folder row for the replace to delete, a victim row for each trim.
  ASSERT_TRUE(store().SaveSavedSqlFolder({"d0", "c", "", "n", 0, 1, 1}).ok());
  // Has the lowest time of all history entries, which makes it the first to be trimmed.
  ASSERT_TRUE(store().SaveHistoryEntry(Entry("victim", "victim", 0)).ok());
  now_ = 1;
  ASSERT_TRUE(store().RememberWhereFilterHistory("c", "db", "t", "victim").ok());
  // With the victim this makes 100 rows, as many as the history keeps. One more entry forces a
  // trim.
  for (int i = 1; i <= 99; ++i) {
    ASSERT_TRUE(
        store().SaveHistoryEntry(Entry("h" + std::to_string(i), "Q" + std::to_string(i), i)).ok());
  }
  // The victim was remembered at time 1 and w1 to w11 at times 2 to 12, giving 12 rows with the
  // victim oldest. A thirteenth forces the trim.
  for (int i = 1; i <= 11; ++i) {
    now_ = 1 + i;
    ASSERT_TRUE(store().RememberWhereFilterHistory("c", "db", "t", "w" + std::to_string(i)).ok());
  }
  // The triggers come after the rows, so filling the tables is not disturbed. RAISE(ABORT) undoes
  // just the current statement and leaves the transaction open, so the store itself has to roll
  // back the earlier steps. The WHEN clauses protect the victims alone, which makes the trim the
  // step that fails.
  side().Exec(
      "CREATE TRIGGER no_connection_insert BEFORE INSERT ON connections "
      "BEGIN SELECT RAISE(ABORT, 'blocked'); END;"
      "CREATE TRIGGER no_folder_delete BEFORE DELETE ON saved_sql_folders "
      "BEGIN SELECT RAISE(ABORT, 'blocked'); END;"
      "CREATE TRIGGER no_history_trim BEFORE DELETE ON history WHEN OLD.sql_text = 'victim' "
      "BEGIN SELECT RAISE(ABORT, 'blocked'); END;"
      "CREATE TRIGGER no_where_trim BEFORE DELETE ON where_filter_history "
      "WHEN OLD.condition_text = 'victim' BEGIN SELECT RAISE(ABORT, 'blocked'); END;");
  // Reads "100/12" at this point, and must read the same after the failed saves.
  const std::string before = side().Query("SELECT COUNT(*) FROM history")[0][0] + "/" +
                             side().Query("SELECT COUNT(*) FROM where_filter_history")[0][0];

  ConnectionConfig connection;
  connection.id = "7";
  now_ = 100;
  struct Case {
    const char* name;
    Error error;
    std::string expected;
  };
  // The operations run while this array is being built; the loop below just compares the errors
  // they left.
  const Case cases[] = {
      {"insert connection", ErrorOf(store().SaveConnections({connection})),
       "insert connection 7: blocked"},
      {"delete folders", ErrorOf(store().ReplaceSavedSqlLibrary("c", {})),
       "delete saved sql folders: blocked"},
      {"trim history", ErrorOf(store().SaveHistoryEntry(Entry("h100", "Q100", 100))),
       "trim history entries: blocked"},
      {"trim where history", ErrorOf(store().RememberWhereFilterHistory("c", "db", "t", "w12")),
       "trim where filter history entries: blocked"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.error.message, c.expected) << c.name;
  // Q100 and w12 were inserted before their trims failed, so unchanged counts show that those
  // inserts were undone.
  EXPECT_EQ(side().Query("SELECT COUNT(*) FROM history")[0][0] + "/" +
                side().Query("SELECT COUNT(*) FROM where_filter_history")[0][0],
            before);
  EXPECT_EQ(side().Query("SELECT id FROM saved_sql_folders"), Rows{{"d0"}});
}

// SQLite lets a column hold a value of another type, so a side handle can plant text or a fraction
// where the store reads an integer. The load must then fail and name the column and value, not
// return a converted guess.
TEST_F(DatabaseErrors, ValuesThatDoNotScan) {
  ASSERT_TRUE(store().SaveHistoryEntry(Entry("h1", "SELECT 1", 1)).ok());
  ASSERT_TRUE(store()
                  .ReplaceSavedSqlLibrary("c", {{{"d1", "c", "", "n", 0, 1, 1}},
                                                {{"f1", "c", "", "n", "", "", true, 0, 1, 1}}})
                  .ok());
  ASSERT_TRUE(store().RememberWhereFilterHistory("c", "db", "t", "a").ok());
  struct Case {
    const char* name;
    std::string damage;
    Call call;
    std::string expected;
  };
  // The columns named are those of the query result: damaging executed_at is reported as opened_at
  // for recent databases. The files case first sets order_index back to 0, because folders are
  // scanned before files and would fail again.
  const Case cases[] = {
      {"history", "UPDATE history SET row_count = 'many'",
       [](StorageService& s) { return ErrorOf(s.LoadHistoryEntries("c", 0, 0)); },
       "scan history entry: column row_count: converting \"many\" to int64: invalid syntax"},
      {"recent databases", "UPDATE history SET executed_at = 'soon'",
       [](StorageService& s) { return ErrorOf(s.LoadRecentDatabases(0)); },
       "scan recent database: column opened_at: converting \"soon\" to int64: invalid syntax"},
      {"folders", "UPDATE saved_sql_folders SET order_index = 1.5",
       [](StorageService& s) { return ErrorOf(s.LoadSavedSqlLibrary("c")); },
       "scan saved sql folder: column order_index: converting 1.5 to int64 is not possible"},
      {"files",
       "UPDATE saved_sql_folders SET order_index = 0; UPDATE saved_sql_files SET created_at = 'x'",
       [](StorageService& s) { return ErrorOf(s.LoadSavedSqlLibrary("c")); },
       "scan saved sql file: column created_at: converting \"x\" to int64: invalid syntax"},
      {"where history", "UPDATE where_filter_history SET used_at = 'now'",
       [](StorageService& s) { return ErrorOf(s.LoadWhereFilterHistory("c")); },
       "scan where filter history entry: column used_at: converting \"now\" to int64: invalid "
       "syntax"},
  };
  for (const auto& c : cases) {
    // Damage adds up over the cases, as they share one database, so their order matters.
    side().Exec(c.damage);
    EXPECT_EQ(c.call(store()).message, c.expected) << c.name;
  }
}

TEST_F(DatabaseErrors, TransactionThatCannotBegin) {
  ASSERT_TRUE(store().HasDatabase());
  // Kept in a variable because the lock lasts as long as this connection; a temporary handle would
  // close at once and drop it.
  SideHandle other = side();
  other.Exec("BEGIN IMMEDIATE");  // another process writing, for longer than the busy wait
  ConnectionConfig connection;
  connection.id = "1";
  // A plain BEGIN takes no lock in SQLite, so an error at the begin step means the store asks for
  // the write lock up front, before it clears any rows.
  EXPECT_TRUE(FailsWith(store().SaveConnections({connection}),
                        "begin connections transaction: database is locked"));
  other.Exec("ROLLBACK");
  // The failed begin must leave the store usable once the lock is gone.
  EXPECT_TRUE(store().SaveConnections({connection}).ok());
}

}  // namespace
}  // namespace pellory::testing
