// What one call leaves on a pooled connection never reaches a later call: listings of another
// database, USE, SET, transactions, table locks, temporary tables, user variables and locks.

#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "db_test_env.h"
#include "service/db/db_service.h"

namespace pellory::testing {
namespace {

class SessionState : public ::testing::Test {
 protected:
  void SetUp() override {
    home_.Run("CREATE TABLE t (id INT)");
    home_.Run("INSERT INTO t VALUES (1)");
    home_.Run("CREATE TABLE u (id INT)");
    other_.Run("CREATE TABLE t (id INT)");
    other_.Run("INSERT INTO t VALUES (100)");
    config_ = SessionConfig("state_" + home_.name(), home_.name());
    Status connected = service_.Connect(config_);
    ASSERT_TRUE(connected.ok()) << connected.error().message;
  }
  void TearDown() override { service_.Disconnect(config_.id); }

  QueryResult Run(const std::string& sql) {
    return service_.ExecuteQuery(CallContext{}, config_.id, sql);
  }
  std::string Value(const std::string& sql) {
    QueryResult r = Run(sql);
    EXPECT_EQ(r.error, "") << sql;
    if (r.rows.empty() || r.rows[0].empty()) return "";
    const Json& v = r.rows[0][0];
    return v.is_string() ? v.get<std::string>() : v.dump();
  }
  std::string Count(const ScratchDatabase& db) {
    return Scalar(home_.admin(), "SELECT GROUP_CONCAT(id ORDER BY id) FROM " +
                                     driver::QuoteIdentifier(db.name()) + ".t");
  }

  ScratchDatabase home_{"_home"};
  ScratchDatabase other_{"_other"};
  DBService service_;
  ConnectionConfig config_;
};

TEST_F(SessionState, ListingAnotherDatabaseKeepsTheSessionsOwn) {
  auto tables = service_.GetTables(config_.id, other_.name());
  ASSERT_TRUE(tables.ok()) << tables.error().message;
  EXPECT_EQ(*tables, std::vector<std::string>{"t"});
  auto missing = service_.GetTables(config_.id, "no_such_db_here");
  EXPECT_FALSE(missing.ok());

  // Every idle connection, and a new one, answers in the session's database.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(Value("SELECT DATABASE()"), home_.name());
  QueryResult updated = Run("UPDATE t SET id = id + 1");
  EXPECT_EQ(updated.error, "");
  EXPECT_EQ(Count(home_), "2");
  EXPECT_EQ(Count(other_), "100");

  auto dump = service_.ExportDatabaseTableSQL(CallContext{}, config_.id, "t");
  ASSERT_TRUE(dump.ok()) << dump.error().message;
  EXPECT_NE(dump->find("(2)"), std::string::npos) << *dump;
  EXPECT_EQ(dump->find("(100)"), std::string::npos) << *dump;
}

TEST_F(SessionState, StatementsThatChangeTheSessionLeaveNothingBehind) {
  const std::string probe =
      "SELECT CONCAT_WS('|', DATABASE(), @@autocommit, @@in_transaction, @@time_zone, "
      "@@sql_mode, IFNULL(@v, '-'), IFNULL(@w, '-'), IFNULL(@x, '-'), "
      "IFNULL(IS_USED_LOCK('pellory_state_lock'), '-'), @@tx_read_only, "
      "(SELECT COUNT(*) FROM u))";
  const std::string clean = Value(probe);
  ASSERT_NE(clean, "");
  EXPECT_TRUE(clean.starts_with(home_.name() + "|ON|0|" + Value("SELECT @@global.time_zone") + "|"))
      << clean;

  const char* texts[] = {
      "USE mysql",
      "SET autocommit = 0",
      "BEGIN",
      "START TRANSACTION",
      "XA START 'pellory_xa'",
      "LOCK TABLES t READ",
      "SET time_zone = '+05:00'",
      "SET sql_mode = 'NO_BACKSLASH_ESCAPES'",
      "SET SESSION TRANSACTION READ ONLY",
      "SET @v = 1",
      "SELECT @w := 2",
      "SELECT 3 INTO @x",
      "SELECT GET_LOCK('pellory_state_lock', 0)",
      "DO GET_LOCK('pellory_state_lock', 0)",
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    QueryResult changed = Run(text);
    EXPECT_EQ(changed.error, "");
    // The idle connections are visited in turn; each must be as clean as the first.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Value(probe), clean);
  }

  QueryResult made = Run("CREATE TEMPORARY TABLE u (id INT)");
  EXPECT_EQ(made.error, "");
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Value("SELECT COUNT(*) FROM u"), "0");
}

TEST_F(SessionState, StateTheServerDoesNotReportLeavesNothingBehind) {
  home_.Run("CREATE TABLE seven (id INT)");
  home_.Run("INSERT INTO seven VALUES (1), (2), (3), (4), (5), (6), (7)");
  home_.Run(
      "CREATE PROCEDURE p_untracked() "
      "BEGIN SET session_track_state_change = OFF; SET SESSION sql_select_limit = 1; END");
  home_.Run("CREATE FUNCTION f_var() RETURNS INT BEGIN SET @leak = 5; RETURN 1; END");
  const std::string lock = fmt::format("pellory_fn_lock_{}", ::getpid());
  home_.Run("CREATE FUNCTION f_lock() RETURNS INT RETURN GET_LOCK('" + lock + "', 0)");
  const std::string no_limit = Value("SELECT @@sql_select_limit");

  struct Case {
    std::vector<std::string> texts;
    std::string probe;
    std::string want;
  };
  const Case cases[] = {
      {{"SET session_track_state_change = OFF", "SET SESSION sql_select_limit = 1"},
       "SELECT @@sql_select_limit",
       no_limit},
      {{"SET STATEMENT session_track_state_change = OFF FOR SET SESSION sql_select_limit = 1"},
       "SELECT @@sql_select_limit",
       no_limit},
      {{"CALL p_untracked()"}, "SELECT @@sql_select_limit", no_limit},
      {{"SELECT f_var()"}, "SELECT IFNULL(@leak, '-')", "-"},
      {{"SELECT f_lock()"}, "SELECT IS_FREE_LOCK('" + lock + "')", "1"},
      {{"SELECT LAST_INSERT_ID(42)"}, "SELECT LAST_INSERT_ID()", "0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.texts.front());
    for (const std::string& text : c.texts) EXPECT_EQ(Run(text).error, "") << text;
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(Value(c.probe), c.want);
      EXPECT_EQ(Run("SELECT id FROM seven").rows.size(), 7u);
    }
  }

  // An open handler holds a metadata lock: another client's ALTER would wait for it.
  EXPECT_EQ(Run("HANDLER seven OPEN").error, "");
  EXPECT_EQ(Run("SELECT 1").error, "");
  home_.Run("SET SESSION lock_wait_timeout = 10");
  home_.Run("ALTER TABLE seven COMMENT 'altered while the session is idle'");
}

TEST_F(SessionState, PlainReadsAndWritesKeepTheirConnection) {
  // A fresh connection is clean once its own settings are made, so ordinary work reuses it.
  const std::string id = Value("SELECT CONNECTION_ID()");
  ASSERT_NE(id, "");
  EXPECT_EQ(Run("UPDATE t SET id = id").error, "");
  EXPECT_EQ(Run("SHOW TABLES").error, "");
  EXPECT_EQ(Value("SELECT CONNECTION_ID()"), id);
}

TEST_F(SessionState, WritesAfterAutocommitOffAreCommitted) {
  EXPECT_EQ(Run("SET autocommit = 0").error, "");
  for (int i = 0; i < 3; ++i) {
    QueryResult updated = Run("UPDATE t SET id = id + 1");
    EXPECT_EQ(updated.error, "");
    EXPECT_EQ(updated.rowsAffected, 1);
  }
  // Another client sees them at once, and so does the session after it ends.
  EXPECT_EQ(Count(home_), "4");
  service_.Disconnect(config_.id);
  EXPECT_EQ(Count(home_), "4");
}

}  // namespace
}  // namespace pellory::testing
