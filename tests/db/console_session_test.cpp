// A console's own session: state carries within the console and reaches nothing else; USE of
// another database is refused; stops, kills and lost connections keep or reopen the session as
// they say.

#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "db_test_env.h"
#include "service/db/console_session.h"
#include "service/db/console_use.h"
#include "service/db/db_service.h"

namespace pellory::testing {
namespace {

// Each test drives named consoles of one DBService and compares what they report with what a
// separate admin connection sees on the server. The console's name picks the session: "c1" reaches
// the same one again until it is closed, killed or replaced by a reconnect with other settings.
// Run gives the raw result for the caller to judge, Value expects success and reads one cell, and
// Uses and KillAndWait go round the service. Every test starts from the rows VIP30 = 3 and NEW10 =
// 1, which the expected numbers build on.
class ConsoleSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    home_.Run("CREATE TABLE coupons (code VARCHAR(10) PRIMARY KEY, uses INT)");
    home_.Run("INSERT INTO coupons VALUES ('VIP30', 3), ('NEW10', 1)");
    config_ = SessionConfig("console_" + home_.name(), home_.name());
    Connect(config_);
  }
  void TearDown() override {
    service_.Disconnect(config_.id);
    // Only the read-only test fills in readOnly_; in the others its id stays empty and there is
    // nothing to disconnect.
    if (readOnly_.id.size() > 0) service_.Disconnect(readOnly_.id);
  }

  // Tests call this again with a changed config to reconnect. A failed ASSERT leaves only this
  // helper, so the test is marked failed but runs on.
  void Connect(const ConnectionConfig& config) {
    Status connected = service_.Connect(config);
    ASSERT_TRUE(connected.ok()) << connected.error().message;
  }

  // Checks nothing itself, since many callers expect an error. The default token has no stop
  // source behind it, so such a call can't be stopped.
  ConsoleResult Run(const std::string& console, const std::string& sql, std::stop_token stop = {}) {
    return service_.ExecuteConsoleQuery(CallContext{stop}, config_.id, console, sql);
  }
  // The first cell of the statement's first row set, as text ("NULL" for null).
  std::string Value(const std::string& console, const std::string& sql) {
    ConsoleResult r = Run(console, sql);
    // Reports a failure but goes on; without a row the answer is "", which differs from "NULL" for
    // an SQL null.
    EXPECT_EQ(r.error, "") << sql;
    if (r.results.empty() || r.results[0].rows.empty()) return "";
    const Json& v = r.results[0].rows[0][0];
    // Strings are taken without their JSON quotes and numbers as their digits, so 99 compares as
    // "99". A null and the string 'NULL' read the same here.
    return v.is_null() ? "NULL" : v.is_string() ? v.get<std::string>() : v.dump();
  }
  // What another client sees.
  std::string Uses(const std::string& code) {
    // Runs outside the consoles' sessions, so it shows a console's change only once that is
    // committed.
    return Scalar(home_.admin(), "SELECT uses FROM " + driver::QuoteIdentifier(home_.name()) +
                                     ".coupons WHERE code = '" + code + "'");
  }

  // Kills a server thread and waits until the server has let it go.
  void KillAndWait(const std::string& id) {
    Exec(home_.admin(), "KILL " + id);
    const std::string gone = "SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID = " + id;
    // KILL can return before the thread has ended and its transaction is rolled back, hence the
    // polling. It gives up after 500 rounds of 10 ms, about 5 seconds plus the queries, without
    // failing the test.
    for (int i = 0; i < 500 && Scalar(home_.admin(), gone) != "0"; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }

  // Members are destroyed in reverse order, so the service goes before the two databases.
  ScratchDatabase home_{"_home"};
  ScratchDatabase other_{"_other"};
  DBService service_;
  ConnectionConfig config_;
  ConnectionConfig readOnly_;
};

TEST_F(ConsoleSessionTest, RollbackUndoesTheUpdateAndTheStateFollowsTheServer) {
  ConsoleResult begun = Run("c1", "START TRANSACTION");
  EXPECT_EQ(begun.error, "");
  EXPECT_TRUE(begun.inTransaction);
  ConsoleResult updated = Run("c1", "UPDATE coupons SET uses = 99 WHERE code = 'VIP30'");
  EXPECT_EQ(updated.error, "");
  EXPECT_EQ(updated.rowsAffected, 1);
  EXPECT_TRUE(updated.inTransaction);
  EXPECT_EQ(Uses("VIP30"), "3");  // not committed: others see the old value
  EXPECT_EQ(Value("c1", "SELECT uses FROM coupons WHERE code = 'VIP30'"), "99");
  ConsoleResult rolledBack = Run("c1", "ROLLBACK");
  EXPECT_EQ(rolledBack.error, "");
  EXPECT_FALSE(rolledBack.inTransaction);
  EXPECT_EQ(Uses("VIP30"), "3");

  // autocommit off: the first write opens a transaction; a statement that commits implicitly
  // ends it; Commit through its own method writes.
  EXPECT_FALSE(Run("c1", "SET autocommit = 0").autocommit);
  EXPECT_TRUE(Run("c1", "UPDATE coupons SET uses = 7 WHERE code = 'NEW10'").inTransaction);
  EXPECT_FALSE(Run("c1", "CREATE TABLE t2 (id INT)").inTransaction);
  // 7 is visible although nobody sent COMMIT: CREATE TABLE committed it.
  EXPECT_EQ(Uses("NEW10"), "7");
  EXPECT_TRUE(Run("c1", "UPDATE coupons SET uses = 8 WHERE code = 'NEW10'").inTransaction);
  ConsoleResult committed = service_.CommitConsole(CallContext{}, config_.id, "c1");
  EXPECT_EQ(committed.error, "");
  EXPECT_FALSE(committed.inTransaction);
  EXPECT_EQ(Uses("NEW10"), "8");
}

TEST_F(ConsoleSessionTest, SessionStateCarriesWithinOneConsoleOnly) {
  EXPECT_EQ(Run("c1", "SET @since = '2024-01-01'").error, "");
  EXPECT_EQ(Value("c1", "SELECT @since"), "2024-01-01");
  EXPECT_EQ(Value("c2", "SELECT @since"), "NULL");
  // ExecuteQuery takes no console name and must not run on c1's session, so the variable is unset
  // there too.
  QueryResult pooled = service_.ExecuteQuery(CallContext{}, config_.id, "SELECT @since");
  ASSERT_EQ(pooled.error, "");
  EXPECT_TRUE(pooled.rows[0][0].is_null());

  EXPECT_EQ(Run("c1", "CREATE TEMPORARY TABLE scratch (n INT)").error, "");
  EXPECT_EQ(Run("c1", "INSERT INTO scratch VALUES (5)").error, "");
  EXPECT_EQ(Value("c1", "SELECT n FROM scratch"), "5");
  // A temporary table exists only in the session that made it, so for c2 the name is unknown.
  EXPECT_NE(Run("c2", "SELECT n FROM scratch").error, "");
  EXPECT_EQ(Run("c1", "PREPARE q FROM 'SELECT ? + 1'").error, "");
  EXPECT_EQ(Value("c1", "EXECUTE q USING 41"), "42");

  // A closed console's next statement starts a fresh session.
  service_.CloseConsole(config_.id, "c1");
  EXPECT_EQ(Value("c1", "SELECT @since"), "NULL");
}

TEST_F(ConsoleSessionTest, UseOfAnotherDatabaseIsRefusedAndOtherChangesAreUndone) {
  struct Case {
    std::string sql;
    bool refused;
  };
  const std::string other = other_.name();
  // The four refused forms are a plain name, a quoted one, one after a comment and a line break,
  // and one inside a comment that the server executes. Naming the console's own database changes
  // nothing and passes.
  for (const Case& c : {Case{"USE " + other, true}, Case{"use `" + other + "`", true},
                        Case{"/* x */ USE\n" + other, true}, Case{"/*!USE " + other + "*/", true},
                        Case{"USE " + home_.name(), false}}) {
    ConsoleResult r = Run("c1", c.sql);
    if (c.refused) {
      // The message gives the bare name even where the statement quoted it, so it is built from
      // the parsed name and not from the SQL text.
      EXPECT_EQ(r.error, "This workspace is bound to the database " + home_.name() + ": USE " +
                             other + " is refused. Use qualified names (" + other +
                             ".table_name) or open " + other + " as its own workspace.")
          << c.sql;
    } else {
      EXPECT_EQ(r.error, "") << c.sql;
    }
    // Checked after each case, because all of them share c1 and a move would carry over into the
    // next.
    EXPECT_EQ(Value("c1", "SELECT DATABASE()"), home_.name()) << c.sql;
  }

  // Another way to change the database: seen by the session tracking and put back.
  ConsoleResult moved = Run("c1", "EXECUTE IMMEDIATE 'USE " + other + "'");
  // Here the USE sits inside a string and is not refused beforehand. The statement has run, so the
  // result carries a notice instead of an error.
  EXPECT_EQ(moved.error, "");
  EXPECT_EQ(moved.notice, "The statement changed the database to " + other +
                              "; the console is back on " + home_.name() + ".");
  EXPECT_EQ(Value("c1", "SELECT DATABASE()"), home_.name());
}

// Needs no server: UsedDatabase works on the text alone and gives nullopt when the statement is
// not a USE with a name.
TEST(ConsoleUse, ReadsTheDatabaseAsTheServerDoes) {
  struct Case {
    std::string sql;
    std::optional<std::string> database;
  };
  for (const Case& c :
       {Case{"USE shop", "shop"}, Case{"  use\tshop;", "shop"},
        Case{"USE `we``ird db`", "we`ird db"}, Case{"-- c\nUSE x", "x"},
        Case{"# c\n/* c */USE x", "x"}, Case{"/*!40101 USE x */", "x"},
        Case{"USER()", std::nullopt}, Case{"SELECT 1", std::nullopt}, Case{"USE", std::nullopt},
        Case{"use_x()", std::nullopt}, Case{"USE \"ansi\"", "ansi"}}) {
    EXPECT_EQ(db::UsedDatabase(c.sql), c.database) << c.sql;
  }
}

TEST_F(ConsoleSessionTest, ProcedureGivesEveryResultSet) {
  home_.Run(
      "CREATE PROCEDURE two_sets(IN n INT) BEGIN "
      "SELECT code FROM coupons ORDER BY code; "
      "UPDATE coupons SET uses = uses + n; "
      "SELECT n AS added, COUNT(*) AS c FROM coupons; END");
  ConsoleResult r = Run("c1", "CALL two_sets(1)");
  ASSERT_EQ(r.error, "");
  // Two sets from three statements: the UPDATE in between returns no rows and adds no entry.
  // ASSERT, because the lines below index into the results.
  ASSERT_EQ(r.results.size(), 2u);
  EXPECT_EQ(r.results[0].columns, (std::vector<std::string>{"code"}));
  EXPECT_EQ(r.results[0].rows.size(), 2u);
  EXPECT_EQ(r.results[1].columns, (std::vector<std::string>{"added", "c"}));
  EXPECT_EQ(r.results[1].rows[0][1], Json(2));
  // The call added n = 1 to the starting 3.
  EXPECT_EQ(Uses("VIP30"), "4");
  // The connection is in step afterwards.
  EXPECT_EQ(Value("c1", "SELECT 'next'"), "next");
}

TEST_F(ConsoleSessionTest, RowsBeyondTheLimitAreDroppedAndTheSessionGoesOn) {
  EXPECT_EQ(Run("c1", "SET @kept = 1").error, "");
  // MariaDB's sequence tables produce these rows without storing any: 10005 rows, 5 more than the
  // limit of 10000.
  ConsoleResult r = Run("c1", "SELECT seq FROM seq_1_to_10005");
  ASSERT_EQ(r.error, "");
  ASSERT_EQ(r.results.size(), 1u);
  EXPECT_EQ(r.results[0].rows.size(), 10000u);
  EXPECT_TRUE(r.results[0].rowsTruncated);
  // The variable lives in the session, so finding it shows that the connection was kept and not
  // reopened.
  EXPECT_EQ(Value("c1", "SELECT @kept"), "1");
}

TEST_F(ConsoleSessionTest, StopKillsTheStatementAndKeepsTheTransaction) {
  EXPECT_EQ(Run("c1", "START TRANSACTION").error, "");
  EXPECT_EQ(Run("c1", "UPDATE coupons SET uses = 50 WHERE code = 'VIP30'").error, "");
  std::stop_source stop;
  // Run blocks this thread until the statement ends, so the stop has to come from elsewhere while
  // SLEEP is running.
  auto stopper = StopWhenRunning(stop, "SELECT SLEEP(30)");
  ConsoleResult slept = Run("c1", "SELECT SLEEP(30)", stop.get_token());
  stopper.join();
  EXPECT_EQ(slept.error, "context canceled");
  // Stopping ends the statement only. The transaction stays open with its 50, which the console
  // still reads below, until the rollback restores 3.
  EXPECT_TRUE(slept.inTransaction);
  auto state = service_.GetConsoleState(CallContext{}, config_.id, "c1");
  ASSERT_TRUE(state.ok());
  EXPECT_TRUE(state->inTransaction);
  EXPECT_EQ(Value("c1", "SELECT uses FROM coupons WHERE code = 'VIP30'"), "50");
  EXPECT_EQ(service_.RollbackConsole(CallContext{}, config_.id, "c1").error, "");
  EXPECT_EQ(Uses("VIP30"), "3");
}

TEST_F(ConsoleSessionTest, TwoConsolesHoldTheirOwnTransactionsAndStopEndsALockWait) {
  EXPECT_EQ(Run("a", "START TRANSACTION").error, "");
  EXPECT_EQ(Run("b", "START TRANSACTION").error, "");
  EXPECT_EQ(Run("a", "UPDATE coupons SET uses = 10 WHERE code = 'VIP30'").error, "");
  EXPECT_EQ(Run("b", "UPDATE coupons SET uses = 20 WHERE code = 'NEW10'").error, "");
  // The column uses has no index, so this update scans the table and has to wait at VIP30, which a
  // holds locked. The two updates above go by primary key and don't meet.
  const std::string blocked = "UPDATE coupons SET uses = 11 WHERE uses < 15";
  std::stop_source stop;
  auto stopper = StopWhenRunning(stop, blocked);
  ConsoleResult waited = Run("b", blocked, stop.get_token());
  stopper.join();
  EXPECT_EQ(waited.error, "context canceled");
  EXPECT_TRUE(waited.inTransaction);
  // The stopped statement changed nothing, but b's earlier change to NEW10 is still in its
  // transaction and gets committed.
  EXPECT_EQ(service_.CommitConsole(CallContext{}, config_.id, "b").error, "");
  EXPECT_EQ(Uses("NEW10"), "20");
  EXPECT_EQ(Uses("VIP30"), "3");  // a's change is still its own
  EXPECT_EQ(service_.RollbackConsole(CallContext{}, config_.id, "a").error, "");
  EXPECT_EQ(Uses("VIP30"), "3");
}

TEST_F(ConsoleSessionTest, KilledConnectionIsReopenedWithANotice) {
  EXPECT_EQ(Run("c1", "START TRANSACTION").error, "");
  EXPECT_EQ(Run("c1", "UPDATE coupons SET uses = 60 WHERE code = 'VIP30'").error, "");
  std::string id = Value("c1", "SELECT CONNECTION_ID()");
  // A KILL QUERY that reaches the idle connection does not touch its next statement.
  Exec(home_.admin(), "KILL QUERY " + id);
  EXPECT_EQ(Value("c1", "SELECT 'still'"), "still");
  KillAndWait(id);
  // Committing now would commit nothing: refused, naming the loss.
  ConsoleResult commit = service_.CommitConsole(CallContext{}, config_.id, "c1");
  // A transaction was open when the connection died, so the error adds its loss to the usual text.
  EXPECT_EQ(commit.error,
            std::string(db::kConsoleReopened) + " The server rolled the transaction back.");
  EXPECT_EQ(Uses("VIP30"), "3");

  // Second kill, this time with no transaction open: the next statement simply runs on a new
  // session, and the loss is a notice and not an error.
  KillAndWait(Value("c1", "SELECT CONNECTION_ID()"));
  ConsoleResult reopened = Run("c1", "SELECT 1");
  EXPECT_EQ(reopened.error, "");
  EXPECT_EQ(reopened.notice, db::kConsoleReopened);
  EXPECT_FALSE(reopened.inTransaction);
  EXPECT_EQ(Value("c1", "SELECT DATABASE()"), home_.name());
}

TEST_F(ConsoleSessionTest,
       ReconnectingWithTheSameSettingsKeepsTheSessionsOtherwiseTheySayTheyAreGone) {
  EXPECT_EQ(Run("c1", "BEGIN").error, "");
  EXPECT_EQ(Run("c1", "UPDATE coupons SET uses = 80 WHERE code = 'VIP30'").error, "");
  // This field does not count as a changed setting, so the open transaction and its uncommitted 80
  // survive the second Connect.
  config_.lastAccessed = 42;  // the page reloaded: the same settings, opened again
  Connect(config_);
  ConsoleResult kept = Run("c1", "SELECT uses FROM coupons WHERE code = 'VIP30'");
  EXPECT_EQ(kept.notice, "");
  EXPECT_TRUE(kept.inTransaction);
  ASSERT_EQ(kept.results.size(), 1u);
  EXPECT_EQ(kept.results[0].rows[0][0], Json(80));

  // This one does count: the old session goes, and its uncommitted 80 with it, so the row is back
  // at 3.
  config_.isReadOnly = true;
  Connect(config_);
  ConsoleResult lost = Run("c1", "SELECT 1");
  EXPECT_EQ(lost.notice, db::kConsoleReopened);
  EXPECT_FALSE(lost.inTransaction);
  EXPECT_EQ(Uses("VIP30"), "3");
  // The new session follows the new rule.
  EXPECT_NE(Run("c1", "UPDATE coupons SET uses = 1").error, "");
}

TEST_F(ConsoleSessionTest, ClosingTheConsoleRollsBackOnTheServer) {
  EXPECT_EQ(Run("c1", "BEGIN").error, "");
  EXPECT_EQ(Run("c1", "UPDATE coupons SET uses = 70 WHERE code = 'VIP30'").error, "");
  service_.CloseConsole(config_.id, "c1");
  // The row lock is gone with the session: another client can write the row at once.
  Exec(home_.admin(), "SET SESSION innodb_lock_wait_timeout = 5");
  // If the closed console still held the row, this write would give up after the 5 seconds set
  // above.
  Exec(home_.admin(), "UPDATE " + driver::QuoteIdentifier(home_.name()) +
                          ".coupons SET uses = 4 WHERE code = 'VIP30'");
  EXPECT_EQ(Uses("VIP30"), "4");
}

TEST_F(ConsoleSessionTest, ReadOnlyConsoleOpensNoWriteTransaction) {
  // Kept in the member so that TearDown disconnects it. The writable connection from SetUp stays
  // open beside it.
  readOnly_ = SessionConfig("console_ro_" + home_.name(), home_.name());
  readOnly_.isReadOnly = true;
  Connect(readOnly_);
  // Run is tied to config_.id, so this connection needs its own call.
  auto run = [&](const std::string& sql) {
    return service_.ExecuteConsoleQuery(CallContext{}, readOnly_.id, "ro", sql);
  };
  // Each of these would write, or open a transaction that could; a plain BEGIN counts too.
  for (const std::string sql :
       {"START TRANSACTION READ WRITE", "BEGIN", "SET SESSION TRANSACTION READ WRITE",
        "UPDATE coupons SET uses = 1"}) {
    ConsoleResult r = run(sql);
    EXPECT_NE(r.error.find("Read-only mode"), std::string::npos) << sql << ": " << r.error;
    EXPECT_FALSE(r.inTransaction) << sql;
  }
  ConsoleResult read = run("SELECT COUNT(*) FROM coupons");
  EXPECT_EQ(read.error, "");
  ASSERT_EQ(read.results.size(), 1u);
  // A stored function that writes is stopped by the server's READ ONLY transactions.
  home_.Run(
      "CREATE FUNCTION bump() RETURNS INT MODIFIES SQL DATA BEGIN "
      "UPDATE coupons SET uses = uses + 1; RETURN 1; END");
  // The text is an ordinary SELECT, so the write shows only when the server runs the function.
  EXPECT_NE(run("SELECT bump()").error, "");
  EXPECT_EQ(Uses("VIP30"), "3");
}

}  // namespace
}  // namespace pellory::testing
