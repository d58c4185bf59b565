// A read-only session changes nothing: the text guard refuses what it can see, and the server
// refuses the rest (stored functions that write, sequences) because every transaction is READ
// ONLY.

#include <unistd.h>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "db_test_env.h"
#include "private_mariadb.h"
#include "service/db/db_service.h"

namespace pellory::testing {
namespace {

// Sends disguised writes through a session with isReadOnly set and checks that data, sequence and
// file system stay as they were. Set-up and the checks of table and sequence go through the admin
// connection of db_, so they do not depend on the protected session. The first test expects the
// guard's own words, which this constant holds, and the second expects the server's error for
// texts that look like plain reads. Both send each text through ExecuteQuery and
// ExportQueryToFile, since either could let a write through.
const std::string kRefusal =
    "Read-only mode: connection 'ro' has read-only protection enabled. Write operation "
    "(including stored procedure calls) blocked.";

// db_ is declared before service_ and so destroyed after it; the database outlives the session
// that uses it.
class ReadOnlySession : public ::testing::Test {
 protected:
  // Creates the table, sequence and function before the session connects, through db_, because the
  // read-only session could not create them.
  void SetUp() override {
    db_.Run("CREATE TABLE t (id INT)");
    db_.Run("CREATE SEQUENCE seq START WITH 1");
    db_.Run(
        "CREATE FUNCTION f_write() RETURNS INT MODIFIES SQL DATA "
        "BEGIN INSERT INTO t VALUES (7); RETURN 1; END");
    config_ = SessionConfig("ro_" + db_.name(), db_.name());
    // The refusal text quotes this name, not the id, so it must match the 'ro' in kRefusal.
    config_.name = "ro";
    config_.isReadOnly = true;
    Status connected = service_.Connect(config_);
    ASSERT_TRUE(connected.ok()) << connected.error().message;
  }
  void TearDown() override { service_.Disconnect(config_.id); }

  std::string Rows() {
    return Scalar(db_.admin(),
                  "SELECT COUNT(*) FROM " + driver::QuoteIdentifier(db_.name()) + ".t");
  }
  // Reads the sequence like a table, which does not advance it. With the default cache, a first
  // NEXTVAL that succeeded would move this value from 1 to 1001.
  std::string Sequence() {
    return Scalar(db_.admin(), "SELECT next_not_cached_value FROM " +
                                   driver::QuoteIdentifier(db_.name()) + ".seq");
  }
  // A path the server (running as this user) could write, unique to the test.
  std::string ServerPath(const std::string& name) {
    // For process 4321 and the name fn.csv this gives /tmp/pellory_ro_4321_fn.csv.
    return fmt::format("/tmp/pellory_ro_{}_{}", ::getpid(), name);
  }

  ScratchDatabase db_;
  DBService service_;
  ConnectionConfig config_;
};

TEST_F(ReadOnlySession, GuardBypassTextsAreRefused) {
  struct Case {
    std::string name;
    std::string text;
  };
  // Each text hides a file write from a reader that splits SQL differently from the server. In
  // 1--1 no space follows the dashes, so it is arithmetic and not a comment. In 'a\'' the
  // backslash escapes the second quote and the third ends the string, leaving INTO live. In the
  // last, the vertical tab after the dashes does start a comment, which swallows the semicolon and
  // the quote up to the newline.
  const Case cases[] = {
      {"dashes", "SELECT 1--1 INTO OUTFILE '{}'"},
      {"escape_outfile", "SELECT 'a\\'' INTO OUTFILE '{}' -- '"},
      {"escape_dumpfile", "SELECT 'a\\'' INTO DUMPFILE '{}' -- '"},
      {"split", "SELECT 1 --\v; SELECT '\nINTO OUTFILE '{}'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string path = ServerPath(c.name);
    // The text is known only at run time, so fmt::runtime is needed to skip the compile-time
    // format check; {} becomes the path.
    const std::string text = fmt::format(fmt::runtime(c.text), path);
    QueryResult r = service_.ExecuteQuery(CallContext{}, config_.id, text);
    EXPECT_EQ(r.error, kRefusal);
    ExportFileResult exported = service_.ExportQueryToFile(
        CallContext{}, config_.id, text, ServerPath(c.name + ".csv"), "csv", "ro_" + c.name);
    EXPECT_EQ(exported.error, "only read queries can be exported");
    // Two files could appear: the one named inside the SQL, and the export's own target checked
    // next.
    EXPECT_FALSE(std::filesystem::exists(path)) << path;
    EXPECT_FALSE(std::filesystem::exists(ServerPath(c.name + ".csv")));
  }
}

TEST_F(ReadOnlySession, StoredFunctionsThatMayWriteAreRefused) {
  db_.Run(
      "CREATE FUNCTION f_global() RETURNS INT "
      "BEGIN SET GLOBAL max_connect_errors = @@global.max_connect_errors + 1; RETURN 1; END");
  db_.Run("CREATE FUNCTION f_plain() RETURNS INT RETURN 2");  // CONTAINS SQL: may do anything
  db_.Run("CREATE FUNCTION f_reads() RETURNS INT READS SQL DATA RETURN (SELECT COUNT(*) FROM t)");
  db_.Run("CREATE FUNCTION f_none() RETURNS INT NO SQL RETURN 3");
  const std::string setting = "SELECT @@global.max_connect_errors";
  const std::string before = Scalar(db_.admin(), setting);
  const std::string qualified = driver::QuoteIdentifier(db_.name());
  struct Case {
    std::string text;
    std::string function;  // the refused one; empty when the statement runs
  };
  const Case cases[] = {
      {"SELECT f_global()", "f_global"},
      {"SELECT " + qualified + ".f_global()", "f_global"},
      {"SELECT `F_GLOBAL` (1 /* args */)", "f_global"},
      {"SELECT 1 FROM t WHERE f_global() = 1", "f_global"},
      {"SELECT f_plain()", "f_plain"},
      {"SELECT f_write()", "f_write"},
      {"SELECT f_reads(), f_none(), COUNT(*), CONCAT('a', 'b') FROM t", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    QueryResult r = service_.ExecuteQuery(CallContext{}, config_.id, c.text);
    if (c.function.empty()) {
      EXPECT_EQ(r.error, "");
      EXPECT_EQ(r.rows.size(), 1u);
      continue;
    }
    EXPECT_EQ(r.error,
              "Read-only mode: connection 'ro' has read-only protection enabled. Stored "
              "function call (" +
                  db_.name() + "." + c.function + ") blocked.");
    const std::string file = ServerPath("fn_export.csv");
    ExportFileResult exported =
        service_.ExportQueryToFile(CallContext{}, config_.id, c.text, file, "csv", "ro_fn");
    EXPECT_EQ(exported.error, r.error);
    EXPECT_FALSE(std::filesystem::exists(file));
  }
  EXPECT_EQ(Scalar(db_.admin(), setting), before);
  EXPECT_EQ(Rows(), "0");
}

TEST_F(ReadOnlySession, TheServerRefusesWritesTheTextHides) {
  const std::string before = Sequence();
  const std::string texts[] = {"SELECT SETVAL(seq, 5000)", "SELECT NEXTVAL(seq)"};
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    for (int i = 0; i < 3; ++i) {  // on every pooled connection, new or reused
      QueryResult r = service_.ExecuteQuery(CallContext{}, config_.id, text);
      EXPECT_NE(r.error.find("READ ONLY transaction"), std::string::npos) << r.error;
    }
    const std::string file = ServerPath("fn.csv");
    ExportFileResult exported =
        service_.ExportQueryToFile(CallContext{}, config_.id, text, file, "csv", "ro_fn");
    EXPECT_NE(exported.error.find("READ ONLY transaction"), std::string::npos) << exported.error;
    EXPECT_FALSE(std::filesystem::exists(file));
  }
  EXPECT_EQ(Rows(), "0");
  EXPECT_EQ(Sequence(), before);

  // Reads go on as before.
  QueryResult read = service_.ExecuteQuery(CallContext{}, config_.id, "SELECT COUNT(*) FROM t");
  EXPECT_EQ(read.error, "");
  ASSERT_EQ(read.rows.size(), 1u);
}

// A server whose sql_mode reads "…" as a name: the guard reads quotes as it may.
TEST(ReadOnlyAnsiQuotes, TextThatWritesOnlyUnderAnsiQuotesIsRefused) {
  PrivateMariadb server({"--sql-mode=ANSI_QUOTES"});
  ASSERT_TRUE(server.ok());
  ASSERT_TRUE(server.RootSql("CREATE DATABASE ro"));
  ConnectionConfig config;
  config.id = "ro_ansi";
  config.dbname = "ro";
  config.name = "ro";
  config.host = "127.0.0.1";
  config.port = std::to_string(server.port());
  config.user = PrivateMariadb::kUser;
  config.password = PrivateMariadb::kPassword;
  config.isReadOnly = true;
  DBService service;
  Status connected = service.Connect(config);
  ASSERT_TRUE(connected.ok()) << connected.error().message;

  QueryResult mode = service.ExecuteQuery(CallContext{}, config.id, "SELECT @@sql_mode");
  ASSERT_EQ(mode.rows.size(), 1u) << mode.error;
  EXPECT_EQ(mode.rows[0][0], Json("ANSI_QUOTES"));

  const std::string path = fmt::format("/tmp/pellory_ro_{}_ansi", ::getpid());
  const std::string text = "SELECT 1 AS \"\\\", 'abc\\' , ' INTO OUTFILE '" + path + "'";
  QueryResult r = service.ExecuteQuery(CallContext{}, config.id, text);
  EXPECT_EQ(r.error, kRefusal);
  EXPECT_FALSE(std::filesystem::exists(path)) << path;
  service.Disconnect(config.id);
  std::filesystem::remove(path);
}

}  // namespace
}  // namespace pellory::testing
