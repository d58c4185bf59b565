// ImportDatabaseSQL and the file helpers against the real server.
#include <filesystem>
#include <fstream>
#include <future>

#include "service/transfer/import_plan.h"
#include "temp_dir.h"
#include "transfer_test_env.h"

namespace pellory::testing {
namespace {
namespace fs = std::filesystem;

// Runs SQL scripts through ImportDatabaseSQL on a live server and checks both the returned summary
// and what the server holds afterwards. Run imports over the service connection registered as
// config_.id, while Count and Ids read through the scratch database's admin connection, so a row
// they report has been committed and not merely executed. The fixture tests follow an import from
// refusal and consent through batching, failure and cancellation to the session state it leaves.
// The last two tests need no fixture: one calls the statement classifiers directly, the other
// reads and writes files in a temporary directory.
class Import : public TransferTest {
 protected:
  // The empty fourth argument is the id by which an import can be cancelled;
  // CancelByIdStopsTheImport passes "job" there. A default stop_token has no stop state, so such a
  // run cannot be stopped through it. With into_workspace false, a script that names another
  // database comes back with confirmationNeeded instead of running.
  Result<DatabaseImportResult> Run(const std::string& sql, std::stop_token stop = {},
                                   bool into_workspace = false) {
    return service_.ImportDatabaseSQL(CallContext{stop}, config_.id, sql, "", into_workspace);
  }
  // The answer is text, so expectations compare with "2500" and not with a number. The table name
  // is put in unquoted and must be a plain identifier.
  std::string Count(const std::string& table) {
    return Scalar(db_.admin(), "SELECT COUNT(*) FROM " + db_.name() + "." + table);
  }
  // Sorting inside GROUP_CONCAT makes the string independent of storage order. An empty table
  // gives SQL NULL here, so Count is the one to use when no rows are expected.
  std::string Ids(const std::string& table) {
    return Scalar(db_.admin(),
                  "SELECT GROUP_CONCAT(id ORDER BY id) FROM " + db_.name() + "." + table);
  }
};

TEST_F(Import, CountsStatementsAndStopsAtTheFirstFailure) {
  db_.Run("CREATE TABLE t (id INT PRIMARY KEY)");
  struct Case {
    std::string sql;
    std::int64_t executed;  // -1: fails
    // Compared only when executed is negative; the successful cases leave it empty.
    std::string error;
  } cases[] = {
      {"", 0, ""},
      {" ;\n ; ;; \t", 0, ""},
      {"INSERT INTO t VALUES (1);\n-- note\nINSERT INTO t VALUES (2)", 2, ""},
      {"INSERT INTO t VALUES (3);\nINSERT INTO t VALUES (4);\n\n  INSERT INTO nope\n VALUES (1); "
       "INSERT INTO t VALUES (5)",
       -1,
       "Statement 3 (line 4: INSERT INTO nope …) failed: Table '" + db_.name() +
           ".nope' doesn't exist. 2 statements ran before it."},
      // Inside one round trip of several INSERTs: the ones before the failure stay.
      {"INSERT INTO t VALUES (6); INSERT INTO t VALUES (6); INSERT INTO t VALUES (7)", -1,
       "Statement 2 (line 1: INSERT INTO t VALUES (6)) failed: Duplicate entry '6' for key "
       "'PRIMARY'. 1 statement ran before it."},
      {"SELECT 'a;b', \"c;d\" /* ; */; SELECT 1", 2, ""},
  };
  // The cases share table t and depend on their order. The second and third scripts with INSERTs
  // add 3, 4 and 6 to the 1 and 2 of the first, while 5 and 7 stand behind a failure and never
  // run, which gives the final "1,2,3,4,6".
  for (const auto& c : cases) {
    auto result = Run(c.sql);
    if (c.executed < 0) {
      ASSERT_FALSE(result.ok()) << c.sql;
      EXPECT_EQ(result.error().message, c.error);
    } else {
      ASSERT_TRUE(result.ok()) << c.sql << ": " << result.error().message;
      EXPECT_EQ(result->statementsExecuted, c.executed) << c.sql;
      // Empty pieces between semicolons, and comments, count in neither number: " ;\n ; ;; \t" is
      // 0 of 0, and the semicolons inside quotes or a comment in the last case split nothing,
      // leaving 2 of 2.
      EXPECT_EQ(result->statementsTotal, c.executed) << c.sql;
    }
  }
  // What the summaries counted is committed: another client sees exactly those rows.
  EXPECT_EQ(Ids("t"), "1,2,3,4,6");
}

TEST_F(Import, ManyStatementsFailingMidwayLeaveExactlyWhatRan) {
  db_.Run("CREATE TABLE t (id INT PRIMARY KEY)");
  std::string script;
  for (int i = 1; i <= 2500; ++i) script += fmt::format("INSERT INTO t VALUES ({});\n", i);
  script += "INSERT INTO t VALUES (17);\nINSERT INTO t VALUES (9999);\n";
  auto result = Run(script);
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error().message,
            "Statement 2501 (line 2501: INSERT INTO t VALUES (17)) failed: Duplicate entry '17' "
            "for key 'PRIMARY'. 2500 statements ran before it.");
  EXPECT_EQ(Count("t"), "2500");
  // The count alone could hide a lost row made up for by 9999. A maximum of 2500 together with
  // 2500 distinct keys rules that out.
  EXPECT_EQ(Scalar(db_.admin(), "SELECT MAX(id) FROM " + db_.name() + ".t"), "2500");
}

// A CALL of two_sets answers with two result sets and a closing status, and the protocol takes no
// new command until all of it has been read. The second CALL and the CREATE TABLE therefore fail
// if the import leaves anything of the first unread.
TEST_F(Import, ProceduresReturningRowsLeaveTheConnectionUsable) {
  db_.Run("CREATE PROCEDURE two_sets() BEGIN SELECT 1; SELECT 2, 3; END");
  auto result = Run("CALL two_sets(); CALL two_sets(); CREATE TABLE after_calls (id INT)");
  ASSERT_TRUE(result.ok()) << result.error().message;
  // A CALL counts as one statement however many result sets it returns.
  EXPECT_EQ(result->statementsExecuted, 3);
  EXPECT_EQ(Count("after_calls"), "0");
  // The same demand on the query path: SELECT 4 is the probe that fails if rows of the CALL were
  // left on the connection.
  QueryResult query = service_.ExecuteQuery(CallContext{}, config_.id, "CALL two_sets()");
  EXPECT_EQ(query.error, "");
  QueryResult next = service_.ExecuteQuery(CallContext{}, config_.id, "SELECT 4");
  EXPECT_EQ(next.error, "");
}

// An unknown connection id and a read-only connection both end in an error before a statement is
// sent.
TEST_F(Import, RefusedBeforeAnythingRuns) {
  auto none = service_.ImportDatabaseSQL(CallContext{}, "nobody", "SELECT 1", "", false);
  EXPECT_EQ(none.error().message, "not connected to any database");

  ConnectionConfig protected_config = config_;
  // A second id lets service_ hold the protected connection beside the fixture's own, on the same
  // database.
  protected_config.id = config_.id + "_ro";
  protected_config.name = "Prod";
  protected_config.isReadOnly = true;
  ASSERT_TRUE(service_.Connect(protected_config).ok());
  // Even a plain SELECT is refused, so the check looks at the connection and not at the
  // statements. Passing true for the workspace consent does not lift it.
  for (const char* sql : {"SELECT 1", "CREATE TABLE ro (id INT)"}) {
    auto refused = service_.ImportDatabaseSQL(CallContext{}, protected_config.id, sql, "", true);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().message,
              "Read-only mode: connection 'Prod' has read-only protection enabled. Import "
              "blocked.");
  }
  service_.Disconnect(protected_config.id);
  EXPECT_EQ(Scalar(db_.admin(),
                   "SELECT COUNT(*) FROM information_schema.TABLES WHERE "
                   "TABLE_SCHEMA = '" +
                       db_.name() + "'"),
            "0");
}

// Each test sleeps for its own time: tests running beside it look for their statement by text.
TEST_F(Import, CancelStopsTheRunningStatementAndKeepsWhatRan) {
  db_.Run("CREATE TABLE before_cancel (id INT)");
  std::stop_source source;
  // The watcher has to start before Run, because Run blocks until the import has ended.
  auto stopper = StopWhenRunning(source, "SELECT SLEEP(31)");
  auto result = Run(
      "INSERT INTO before_cancel VALUES (1); SELECT SLEEP(31); CREATE TABLE after_cancel (id INT)",
      source.get_token());
  ASSERT_TRUE(result.ok()) << result.error().message;
  // A cancelled import is a successful result with a flag, not an error. The interrupted SLEEP is
  // not counted, so of three statements only the INSERT makes up the 1 below.
  EXPECT_TRUE(result->cancelled);
  EXPECT_EQ(result->statementsExecuted, 1);
  EXPECT_EQ(Count("before_cancel"), "1") << "what ran before the stop is committed";
  // The server clears a killed statement's text just after it answers; give it a moment.
  for (int i = 0; i < 100 && RunningCount("SELECT SLEEP(31)") != "0"; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(RunningCount("SELECT SLEEP(31)"), "0");
  EXPECT_EQ(Scalar(db_.admin(),
                   "SELECT COUNT(*) FROM information_schema.TABLES WHERE "
                   "TABLE_NAME = 'after_cancel'"),
            "0");
  // The connection id must accept a new import after the kill.
  auto again = Run("SELECT 1");
  ASSERT_TRUE(again.ok()) << again.error().message;
}

// The import runs on a second thread while this one cancels it by id. The id is known only while
// the import runs, so CancelDatabaseImport must return false before it, true during it and false
// after it.
TEST_F(Import, CancelByIdStopsTheImport) {
  std::promise<void> started;
  // Progress may be reported more than once, and a second set_value on the same promise throws, so
  // only the first event passes.
  bool once = false;
  DBService service([&](const std::string& name, const Json& data) {
    if (name == "import-progress" && !once) {
      once = true;
      started.set_value();
    }
    (void)data;
  });
  ASSERT_TRUE(service.Connect(config_).ok());
  EXPECT_FALSE(service.CancelDatabaseImport("job"));
  auto running = std::async(std::launch::async, [&] {
    return service.ImportDatabaseSQL(
        CallContext{}, config_.id, "CREATE TABLE c (id INT); DO 1; SELECT SLEEP(32)", "job", false);
  });
  started.get_future().wait();
  // The first progress event does not mean the SLEEP has begun. Cancelling earlier could leave
  // fewer than the 2 statements expected below, CREATE TABLE and DO 1. The wait ends after 600
  // rounds of 20 ms, about 12 seconds, well within the 32 the statement sleeps.
  for (int i = 0; i < 600 && RunningCount("SELECT SLEEP(32)") != "1"; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_TRUE(service.CancelDatabaseImport("job"));
  // get() returns only once the import has ended, which the last CancelDatabaseImport check relies
  // on.
  auto result = running.get();
  ASSERT_TRUE(result.ok()) << result.error().message;
  EXPECT_TRUE(result->cancelled);
  EXPECT_EQ(result->statementsExecuted, 2);
  EXPECT_FALSE(service.CancelDatabaseImport("job")) << "the id is free once the import ended";
  service.Disconnect(config_.id);
}

TEST_F(Import, EachImportStartsOnAFreshConnectionInTheWorkspace) {
  ScratchDatabase other("_b");
  // A file that turns autocommit off and never commits, sets variables and switches database.
  auto first =
      Run("SET autocommit=0; SET @mark = 42; SET FOREIGN_KEY_CHECKS=0;\n"
          "CREATE TABLE marks (v INT); INSERT INTO marks VALUES (1)");
  ASSERT_TRUE(first.ok()) << first.error().message;
  EXPECT_EQ(first->statementsExecuted, 5);
  EXPECT_EQ(Count("marks"), "1") << "the open transaction was committed at the end";

  // Both rows expose leftover state: a fresh session has no @mark, giving 0, and
  // foreign_key_checks at 1, giving 10. Had the first import's settings carried over, the rows
  // would be 42 and 0 and the list "0,1,42".
  auto second =
      Run("INSERT INTO marks SELECT COALESCE(@mark, 0); "
          "INSERT INTO marks SELECT @@foreign_key_checks * 10");
  ASSERT_TRUE(second.ok()) << second.error().message;
  EXPECT_EQ(Scalar(db_.admin(), "SELECT GROUP_CONCAT(v ORDER BY v) FROM " + db_.name() + ".marks"),
            "0,1,10")
      << "another client sees the second import's rows; no state of the first carried over";

  // With consent given, the USE must not take effect: the count of tables in the other database is
  // still 0 at the end, so `moved` did not go there, and the third import lands in the workspace
  // again.
  auto leaving = Run("USE `" + other.name() + "`; CREATE TABLE moved (id INT)", {}, true);
  ASSERT_TRUE(leaving.ok()) << leaving.error().message;
  auto third = Run("CREATE TABLE landed (id INT); INSERT INTO landed VALUES (3)");
  ASSERT_TRUE(third.ok()) << third.error().message;
  EXPECT_EQ(Count("landed"), "1");
  EXPECT_EQ(Scalar(db_.admin(),
                   "SELECT COUNT(*) FROM information_schema.TABLES WHERE "
                   "TABLE_SCHEMA = '" +
                       other.name() + "'"),
            "0");

  QueryResult checks =
      service_.ExecuteQuery(CallContext{}, config_.id, "SELECT @@foreign_key_checks, @mark");
  ASSERT_EQ(checks.error, "");
  EXPECT_EQ(checks.rows.at(0).at(0), 1) << "queries never see an import's session state";
  EXPECT_TRUE(checks.rows.at(0).at(1).is_null());
}

// The script holds six statements, of which numbers 1, 2 and 6 (CREATE DATABASE, USE and the DROP
// DATABASE inside a versioned comment) leave the workspace. The first run only reports them; the
// second, with consent, passes over them and runs the other three in the workspace.
TEST_F(Import, StatementsLeavingTheWorkspaceNeedConsent) {
  ScratchDatabase other("_src");
  other.Run("CREATE TABLE items (id INT)");
  other.Run("INSERT INTO items VALUES (1), (2)");
  const std::string file =
      "-- a dump of another database\n"
      "CREATE DATABASE IF NOT EXISTS `" +
      other.name() + "`;\nUSE `" + other.name() +
      "`;\nDROP TABLE IF EXISTS items;\nCREATE TABLE items (id INT);\n"
      "INSERT INTO items VALUES (7);\n"
      "/*!40000 DROP DATABASE IF EXISTS `" +
      other.name() + "`*/;\n";
  auto asked = Run(file);
  ASSERT_TRUE(asked.ok()) << asked.error().message;
  EXPECT_TRUE(asked->confirmationNeeded);
  EXPECT_EQ(asked->statementsExecuted, 0);
  EXPECT_EQ(asked->statementsTotal, 6);
  EXPECT_EQ(asked->workspaceDatabase, db_.name());
  EXPECT_EQ(asked->otherDatabase, other.name());
  ASSERT_EQ(asked->leaving.size(), 3u);
  EXPECT_EQ(asked->leaving[0].number, 1);
  EXPECT_EQ(asked->leaving[0].line, 2);
  EXPECT_EQ(asked->leaving[1].text, "USE `" + other.name() + "`");
  EXPECT_EQ(asked->leaving[2].number, 6);
  EXPECT_EQ(Scalar(db_.admin(),
                   "SELECT COUNT(*) FROM information_schema.TABLES WHERE "
                   "TABLE_SCHEMA = '" +
                       db_.name() + "'"),
            "0");

  auto imported = Run(file, {}, true);
  ASSERT_TRUE(imported.ok()) << imported.error().message;
  EXPECT_FALSE(imported->confirmationNeeded);
  EXPECT_EQ(imported->statementsExecuted, 3);
  EXPECT_EQ(imported->leaving.size(), 3u);
  EXPECT_EQ(Ids("items"), "7");
  // The script's DROP TABLE and DROP DATABASE would have destroyed these two rows if the USE or
  // the last statement had been carried out.
  EXPECT_EQ(Scalar(other.admin(),
                   "SELECT GROUP_CONCAT(id ORDER BY id) FROM `" + other.name() + "`.items"),
            "1,2")
      << "the source stays untouched";

  // A switch only seen once the file turned on ANSI_QUOTES stops the import there, keeping what
  // ran before it.
  auto late =
      Run("CREATE TABLE late (id INT); INSERT INTO late VALUES (1);\n"
          "SET sql_mode = 'ANSI_QUOTES';\nUSE \"" +
          other.name() + "\"; INSERT INTO late VALUES (2)");
  ASSERT_FALSE(late.ok());
  EXPECT_EQ(late.error().message, "Statement 4 (line 3) leaves the database " + db_.name() +
                                      " for " + other.name() + ". 3 statements ran before it.");
  EXPECT_EQ(Ids("late"), "1");

  // Switching only to the workspace's own database asks nothing.
  auto own = Run("CREATE DATABASE IF NOT EXISTS `" + db_.name() + "`; USE `" + db_.name() +
                 "`; INSERT INTO items VALUES (8)");
  ASSERT_TRUE(own.ok()) << own.error().message;
  EXPECT_FALSE(own->confirmationNeeded);
  EXPECT_EQ(own->statementsExecuted, 3);
  // The 7 comes from the consented import above, so this check depends on that order.
  EXPECT_EQ(Ids("items"), "7,8");
}

// The classifiers must read a statement as the server will: versioned comments count as code, a
// doubled backquote stands for one, and a table named `database` is not a database. BEGIN NOT
// ATOMIC opens a compound statement and no transaction, and autocommit counts wherever it stands
// in a SET list.
TEST(ImportPlan, ReadsWhatAStatementDoesBeforeItRuns) {
  struct Case {
    std::string statement;
    std::optional<std::string> database;  // the one it switches to, creates, drops or alters
    bool transactions;                    // it takes charge of transactions
    // True just for the plain INSERT and REPLACE rows; a comment between INSERT and INTO is enough
    // to make it false.
    bool batchable;
  } cases[] = {
      {"USE `shop`", "shop", false, false},
      {"use Shop_2", "Shop_2", false, false},
      {"USE `we``ird`", "we`ird", false, false},
      {"CREATE DATABASE IF NOT EXISTS `shop`", "shop", false, false},
      {"CREATE DATABASE /*!32312 IF NOT EXISTS*/ `shop` /*!40100 DEFAULT CHARACTER SET utf8mb4 */",
       "shop", false, false},
      {"/*!40000 DROP DATABASE IF EXISTS `shop`*/", "shop", false, false},
      {"create or replace schema s", "s", false, false},
      {"ALTER DATABASE `shop` CHARACTER SET latin1", "shop", false, false},
      {"ALTER DATABASE CHARACTER SET latin1", std::nullopt, false, false},
      {"SELECT * FROM `shop`.t", std::nullopt, false, false},
      {"CREATE TABLE `database` (id INT)", std::nullopt, false, false},
      {"START TRANSACTION", std::nullopt, true, false},
      {"BEGIN", std::nullopt, true, false},
      {"BEGIN WORK", std::nullopt, true, false},
      {"BEGIN NOT ATOMIC SELECT 1; END", std::nullopt, false, false},
      {"commit", std::nullopt, true, false},
      {"SET autocommit=0", std::nullopt, true, false},
      {"SET @@session.autocommit = 1, unique_checks = 0", std::nullopt, true, false},
      {"SET unique_checks = 0", std::nullopt, false, false},
      {"XA START 'x'", std::nullopt, true, false},
      {"INSERT INTO t VALUES (1, 'a;b')", std::nullopt, false, true},
      {"replace into t values (1)", std::nullopt, false, true},
      {"INSERT /*+ hint */ INTO t VALUES (1)", std::nullopt, false, false},
      {"UPDATE t SET a = 1", std::nullopt, false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(transfer::DatabaseNamed(c.statement), c.database) << c.statement;
    EXPECT_EQ(transfer::ControlsTransactions(c.statement), c.transactions) << c.statement;
    EXPECT_EQ(transfer::Batchable(c.statement), c.batchable) << c.statement;
  }
  EXPECT_EQ(transfer::DatabaseNamed("USE \"shop\"", true), "shop") << "ANSI_QUOTES names";
}

TEST(FileHelpers, ReadWriteAndNotImplemented) {
  DBService service;
  TempDir temp;
  fs::path path = temp.path() / "bom.sql";
  // The temporary stream closes at the end of the statement, so the bytes are on disk before
  // ReadFile opens the file. The trailing 0xFF is not valid UTF-8 and would be lost by any
  // conversion to text.
  std::ofstream(path, std::ios::binary) << "\xEF\xBB\xBFSELECT 1;\n\xFF";
  auto read = service.ReadFile(CallContext{}, path.string());
  ASSERT_TRUE(read.ok());
  EXPECT_EQ(*read, "\xEF\xBB\xBFSELECT 1;\n\xFF") << "bytes as they are, mark included";

  // POSIX lets a directory be opened for reading; it is the read that fails, hence the wording of
  // the message.
  auto folder = service.ReadFile(CallContext{}, temp.path().string());
  ASSERT_FALSE(folder.ok());
  EXPECT_EQ(folder.error().message, "read " + temp.path().string() + ": Is a directory");

  auto missing = service.ReadFile(CallContext{}, (temp.path() / "missing.sql").string());
  ASSERT_FALSE(missing.ok());
  EXPECT_NE(missing.error().message.find("No such file or directory"), std::string::npos);

  // The new text is 8 bytes against 14 before, so a write that did not truncate would leave a tail
  // behind.
  ASSERT_TRUE(service.WriteFile(path.string(), "replaced").ok());
  EXPECT_EQ(*service.ReadFile(CallContext{}, path.string()), "replaced");
  EXPECT_EQ(service.WriteFile(temp.path().string(), "x").error().message,
            "export destination is not a regular file");

  auto saved = service.SaveDataToFile("a", "b");
  ASSERT_FALSE(saved.ok());
  EXPECT_EQ(saved.error().message, "not implemented");
}

}  // namespace
}  // namespace pellory::testing
