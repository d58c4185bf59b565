// ImportDatabaseSQL and the file helpers against the real server.
#include <filesystem>
#include <fstream>
#include <future>

#include "temp_dir.h"
#include "transfer_test_env.h"

namespace pellory::testing {
namespace {
namespace fs = std::filesystem;

// SQL batches go through ImportDatabaseSQL on the fixture's session, and each outcome is checked
// from two sides: the statement count or error that comes back, and what the database holds
// afterwards as read through db_.admin(). The tests cover where a batch stops, what it leaves
// applied and which session state lasts from one import to the next. Ordinary queries on the same
// connection id serve as the contrast, since they must not see that state. A last test exercises
// the file helpers on a service that has no connection.
class Import : public TransferTest {
 protected:
  // The default stop token has no stop source behind it, so a run without a second argument can't
  // be cancelled.
  Result<DatabaseImportResult> Run(const std::string& sql, std::stop_token stop = {}) {
    return service_.ImportDatabaseSQL(CallContext{stop}, config_.id, sql);
  }
  std::string Count(const std::string& table) {
    return Scalar(db_.admin(), "SELECT COUNT(*) FROM " + db_.name() + "." + table);
  }
};

// The cases share table t and must run in this order. The third case creates t and adds 1 and 2,
// the fourth adds 3 and 4 before failing on the unknown table, and the fifth adds 6 before it
// meets the delimiter line. The value 5 comes after the failure and never arrives, which gives
// "1,2,3,4,6".
TEST_F(Import, CountsStatementsAndStopsAtTheFirstFailure) {
  struct Case {
    std::string sql;
    std::int64_t executed;  // -1: fails
    std::string error;
  } cases[] = {
      {"", 0, ""},
      {" ;\n ; ;; \t", 0, ""},
      {"CREATE TABLE t (id INT);\nINSERT INTO t VALUES (1);\n-- note\nINSERT INTO t VALUES (2)", 3,
       ""},
      {"INSERT INTO t VALUES (3); INSERT INTO t VALUES (4); INSERT INTO nope VALUES (1); "
       "INSERT INTO t VALUES (5)",
       -1, "failed after 2 statements: Table '" + db_.name() + ".nope' doesn't exist"},
      {"INSERT INTO t VALUES (6); delimiter $$\nCREATE PROCEDURE p() BEGIN END $$", -1,
       "DELIMITER based dumps are not supported yet"},
      {"DELIMITER //\nSELECT 1 //", -1, "DELIMITER based dumps are not supported yet"},
      {"SELECT 'a;b', \"c;d\" /* ; */; SELECT 1", 2, ""},
  };
  for (const auto& c : cases) {
    auto result = Run(c.sql);
    if (c.executed < 0) {
      ASSERT_FALSE(result.ok()) << c.sql;
      EXPECT_EQ(result.error().message, c.error);
    } else {
      ASSERT_TRUE(result.ok()) << c.sql << ": " << result.error().message;
      EXPECT_EQ(result->statementsExecuted, c.executed) << c.sql;
    }
  }
  // Statements before a failure or a DELIMITER stay applied; nothing after them ran.
  EXPECT_EQ(Scalar(db_.admin(), "SELECT GROUP_CONCAT(id ORDER BY id) FROM " + db_.name() + ".t"),
            "1,2,3,4,6");
}

// Each CALL sends two row sets and then a final status. All of them must be read before the same
// connection can take another command, so a leftover set would make the next statement fail.
TEST_F(Import, ProceduresReturningRowsLeaveTheConnectionUsable) {
  // A body of several statements needs a client that does not split it: made directly.
  db_.Run("CREATE PROCEDURE two_sets() BEGIN SELECT 1; SELECT 2, 3; END");
  auto result = Run("CALL two_sets(); CALL two_sets(); CREATE TABLE after_calls (id INT)");
  ASSERT_TRUE(result.ok()) << result.error().message;
  // A CALL counts once however many row sets it returns: two calls and one CREATE make 3.
  EXPECT_EQ(result->statementsExecuted, 3);
  EXPECT_EQ(Count("after_calls"), "0");
  QueryResult query = service_.ExecuteQuery(CallContext{}, config_.id, "CALL two_sets()");
  EXPECT_EQ(query.error, "");
  // This follow-up query would show an error if the CALL before it had left results unread on a
  // connection that is used again.
  QueryResult next = service_.ExecuteQuery(CallContext{}, config_.id, "SELECT 4");
  EXPECT_EQ(next.error, "");
}

TEST_F(Import, RefusedBeforeAnythingRuns) {
  auto none = service_.ImportDatabaseSQL(CallContext{}, "nobody", "SELECT 1");
  EXPECT_EQ(none.error().message, "not connected to any database");

  // This is a second session under its own id, so the read-only flag doesn't touch the fixture's
  // session. The name is set because the refusal message quotes it.
  ConnectionConfig protected_config = config_;
  protected_config.id = config_.id + "_ro";
  protected_config.name = "Prod";
  protected_config.isReadOnly = true;
  ASSERT_TRUE(service_.Connect(protected_config).ok());
  // Even a plain SELECT is refused: the block applies to importing as such, not to what the
  // statements do.
  for (const char* sql : {"SELECT 1", "CREATE TABLE ro (id INT)"}) {
    auto refused = service_.ImportDatabaseSQL(CallContext{}, protected_config.id, sql);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().message,
              "Read-only mode: connection 'Prod' has read-only protection enabled. Import "
              "blocked.");
  }
  service_.Disconnect(protected_config.id);
  // Nothing in this test may create a table in the fixture's database, or the expected count of 0
  // no longer shows that the CREATE was held back.
  EXPECT_EQ(Scalar(db_.admin(),
                   "SELECT COUNT(*) FROM information_schema.TABLES WHERE "
                   "TABLE_SCHEMA = '" +
                       db_.name() + "'"),
            "0");
}

TEST_F(Import, CancelStopsTheRunningStatement) {
  std::stop_source source;
  // The stop is tied to the text of the second statement, so the first has already finished. That
  // is why the error below counts 1 statement and the CREATE after it must not have run.
  auto stopper = StopWhenRunning(source, "SELECT SLEEP(30)");
  auto result =
      Run("SELECT 1; SELECT SLEEP(30); CREATE TABLE after_cancel (id INT)", source.get_token());
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error().message, "failed after 1 statements: context canceled");
  // The server clears a killed statement's text just after it answers; give it a moment.
  for (int i = 0; i < 100 && RunningCount("SELECT SLEEP(30)") != "0"; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(RunningCount("SELECT SLEEP(30)"), "0");
  EXPECT_EQ(Scalar(db_.admin(),
                   "SELECT COUNT(*) FROM information_schema.TABLES WHERE "
                   "TABLE_NAME = 'after_cancel'"),
            "0");
  // The session imports again afterwards.
  auto again = Run("SELECT 1");
  ASSERT_TRUE(again.ok()) << again.error().message;
}

TEST_F(Import, SessionStateHoldsAcrossCallsButStaysOutOfQueries) {
  // The batch leaves two kinds of session state, a user variable and a system setting, for the
  // next import to read back.
  ASSERT_TRUE(Run("CREATE TABLE marks (v INT); SET @mark = 42; SET FOREIGN_KEY_CHECKS=0").ok());
  // Hold a pooled connection busy while the next batch runs, so that a batch which merely
  // borrowed an idle connection would get a fresh one without the state set above.
  auto busy = std::async(std::launch::async, [this] {
    return service_.ExecuteQuery(CallContext{}, config_.id, "SELECT SLEEP(1)");
  });
  // Waits up to 200 times 20 ms, about 4 s, for the sleeping query to show up on the server.
  // Without the wait the next batch could start before the connection is taken.
  for (int i = 0; i < 200 && RunningCount("SELECT SLEEP(1)") != "1"; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_TRUE(
      Run("INSERT INTO marks SELECT @mark; INSERT INTO marks SELECT @@foreign_key_checks").ok());
  EXPECT_EQ(busy.get().error, "");
  // The rows went in as 42 and then 0. Sorting by v makes the expected text independent of
  // insertion order.
  EXPECT_EQ(Scalar(db_.admin(), "SELECT GROUP_CONCAT(v ORDER BY v) FROM " + db_.name() + ".marks"),
            "0,42");

  QueryResult checks =
      service_.ExecuteQuery(CallContext{}, config_.id, "SELECT @@foreign_key_checks, @mark");
  ASSERT_EQ(checks.error, "");
  EXPECT_EQ(checks.rows.at(0).at(0), 1) << "queries never see the import's session state";
  // A user variable that was never set in a session reads as NULL, so null here means that the
  // query ran in a different session from the import.
  EXPECT_TRUE(checks.rows.at(0).at(1).is_null());

  // A new session starts clean.
  service_.Disconnect(config_.id);
  ASSERT_TRUE(service_.Connect(config_).ok());
  // After the reconnect @mark is unset, so this adds a NULL row. COUNT(*) includes it and gives 3,
  // and the check below finds exactly one NULL.
  ASSERT_TRUE(Run("INSERT INTO marks SELECT @mark").ok());
  EXPECT_EQ(Count("marks"), "3");
  EXPECT_EQ(Scalar(db_.admin(), "SELECT COUNT(*) FROM " + db_.name() + ".marks WHERE v IS NULL"),
            "1");
}

TEST(FileHelpers, ReadWriteAndNotImplemented) {
  DBService service;
  TempDir temp;
  fs::path path = temp.path() / "bom.sql";
  // The leading mark and the final 0xFF, which is never valid in UTF-8, would both be lost or
  // altered by a reader that cleaned up or converted text.
  std::ofstream(path, std::ios::binary) << "\xEF\xBB\xBFSELECT 1;\n\xFF";
  auto read = service.ReadFile(CallContext{}, path.string());
  ASSERT_TRUE(read.ok());
  EXPECT_EQ(*read, "\xEF\xBB\xBFSELECT 1;\n\xFF") << "bytes as they are, mark included";

  // On Linux a directory can be opened for reading and only the read itself fails, with the
  // system's "Is a directory" text.
  auto folder = service.ReadFile(CallContext{}, temp.path().string());
  ASSERT_FALSE(folder.ok());
  EXPECT_EQ(folder.error().message, "read " + temp.path().string() + ": Is a directory");

  auto missing = service.ReadFile(CallContext{}, (temp.path() / "missing.sql").string());
  ASSERT_FALSE(missing.ok());
  EXPECT_NE(missing.error().message.find("No such file or directory"), std::string::npos);

  // The new text has 8 bytes and the old content 14, so a write that failed to cut the file would
  // leave 6 old bytes behind and the comparison below would catch it.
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
