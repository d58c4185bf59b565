// ExecuteQuery against the real server: cell values, type names, tokens, limits, the write
// path, read-only refusal, cancellation and early stop.

#include <stop_token>
#include <thread>

#include <gtest/gtest.h>
#include <openssl/sha.h>

#include "db_test_env.h"
#include "mysql/cancel.h"
#include "service/db/db_service.h"

namespace pellory::testing {
namespace {

// SHA-256 of `feed` as lower-case hex: the token of a row whose values feed exactly this.
std::string TokenOf(const std::string& feed) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(feed.data()), feed.size(), digest);
  std::string hex;
  // The loop variable is unsigned so that bytes from 0x80 up stay positive, and the width of two
  // keeps a leading zero: 0x0A becomes "0a", and the token always has 64 characters.
  for (unsigned char b : digest) hex += fmt::format("{:02x}", b);
  return hex;
}

// One value's share of a token feed: the kind letter, the length in bytes, a colon and the bytes.
// Because the length comes first, neighbouring values cannot run together: "ab" then "c" feeds
// b2:abb1:c, while "a" then "bc" feeds b1:ab2:bc.
std::string Feed(char kind, const std::string& bytes) {
  return fmt::format("{}{}:{}", kind, bytes.size(), bytes);
}

// Gives each test its own database, service and open session. SQL can take two routes: Run goes
// through the service under test, while db_.Run uses the scratch database's admin connection for
// setup.
class ExecuteQuery : public ::testing::Test {
 protected:
  void SetUp() override {
    config_ = SessionConfig("exec_" + db_.name(), db_.name());
    Status connected = service_.Connect(config_);
    ASSERT_TRUE(connected.ok()) << connected.error().message;
  }
  void TearDown() override { service_.Disconnect(config_.id); }
  // The default stop token has no stop state, so such a call can never be cancelled; only the
  // cancellation test passes a real one.
  QueryResult Run(const std::string& sql, std::stop_token stop = {}) {
    return service_.ExecuteQuery(CallContext{stop}, config_.id, sql);
  }

  // Declared first and so destroyed last: the database is dropped after service_ is gone.
  ScratchDatabase db_;
  DBService service_;
  ConnectionConfig config_;
};

struct TypeCase {
  const char* column;  // column definition
  // Spliced into the INSERT as it stands, so a string value must bring its own SQL quotes.
  std::string value;   // SQL expression stored in it
  const char* type;    // expected type name
  Json display;        // expected display value
  // Built from the whole stored value, even where the display value is cut or has bytes replaced.
  std::string feed;    // expected token feed of the value
  // Set for the cases whose bytes are not valid UTF-8, where the display text cannot give the
  // value back. The TEXT case that is merely cut leaves it false.
  bool raw_required = false;
};

TEST_F(ExecuteQuery, TypeMatrix) {
  // The length is passed because the literal contains NUL bytes and would otherwise end at the
  // first one. In the expected display the one invalid byte becomes a three-byte replacement
  // character, so 25 bytes turn into 27.
  const std::string geometry_wkb("\0\0\0\0\x01\x01\0\0\0\0\0\0\0\0\0\xF0\x3F\0\0\0\0\0\0\0\x40",
                                 25);
  // The leading one-byte 'a' shifts each é to an odd offset, so one of them fills bytes 8191 and
  // 8192 (counting from 0). A cut at 8192 bytes would split it, which is why the expected text
  // keeps only 8191 bytes. The full size is 1 + 4500 * 2 = 9001.
  const std::string long_text = "a" + [] {
    std::string s;
    for (int i = 0; i < 4500; ++i) s += "\xC3\xA9";  // é, two bytes
    return s;
  }();
  // Not one byte is valid UTF-8, so the expected display is just the size note, while the token
  // still covers all 10000 bytes.
  const std::string bad_blob(10000, '\xFF');
  // Integers are expected as JSON numbers up to 9007199254740991 (2^53 - 1) in size and as strings
  // beyond that, since a double cannot hold 9007199254740993 exactly. The feed uses the same
  // digits either way. Its kind letter is 'j' for numbers and NULL, 's' for dates with or without
  // a time, and 'b' for the rest, DECIMAL and TIME included.
  std::vector<TypeCase> cases = {
      {"TINYINT", "-5", "TINYINT", -5, Feed('j', "-5")},
      {"TINYINT UNSIGNED", "200", "UNSIGNED TINYINT", 200, Feed('j', "200")},
      {"SMALLINT", "-32768", "SMALLINT", -32768, Feed('j', "-32768")},
      {"MEDIUMINT UNSIGNED", "16777215", "UNSIGNED MEDIUMINT", 16777215, Feed('j', "16777215")},
      {"INT", "-2147483648", "INT", -2147483648LL, Feed('j', "-2147483648")},
      {"INT UNSIGNED ZEROFILL", "42", "UNSIGNED INT", 42, Feed('j', "42")},
      {"BIGINT", "9007199254740991", "BIGINT", 9007199254740991LL, Feed('j', "9007199254740991")},
      {"BIGINT", "-9007199254740991", "BIGINT", -9007199254740991LL,
       Feed('j', "-9007199254740991")},
      {"BIGINT", "9007199254740993", "BIGINT", "9007199254740993", Feed('j', "9007199254740993")},
      {"BIGINT", "-9007199254740993", "BIGINT", "-9007199254740993",
       Feed('j', "-9007199254740993")},
      {"BIGINT UNSIGNED", "9007199254740991", "UNSIGNED BIGINT", 9007199254740991ULL,
       Feed('j', "9007199254740991")},
      {"BIGINT UNSIGNED", "9007199254740992", "UNSIGNED BIGINT", "9007199254740992",
       Feed('j', "9007199254740992")},
      {"BIGINT UNSIGNED", "18446744073709551615", "UNSIGNED BIGINT", "18446744073709551615",
       Feed('j', "18446744073709551615")},
      {"FLOAT", "1.1", "FLOAT", 1.1, Feed('j', "1.1")},
      {"DOUBLE", "2.5e-7", "DOUBLE", 2.5e-7, Feed('j', "2.5e-7")},
      {"DOUBLE", "1e21", "DOUBLE", 1e21, Feed('j', "1e+21")},
      {"DOUBLE", "-3", "DOUBLE", -3.0, Feed('j', "-3")},
      {"DECIMAL(10,2)", "12.30", "DECIMAL", "12.30", Feed('b', "12.30")},
      {"DATE", "'2024-03-05'", "DATE", "2024-03-05 00:00:00", Feed('s', "2024-03-05 00:00:00")},
      {"DATETIME(6)", "'2024-03-05 07:08:09.120000'", "DATETIME", "2024-03-05 07:08:09.12",
       Feed('s', "2024-03-05 07:08:09.12")},
      {"DATETIME", "'0000-00-00 00:00:00'", "DATETIME", "0000-00-00 00:00:00",
       Feed('s', "0000-00-00 00:00:00")},
      {"DATE", "'0000-00-00'", "DATE", "0000-00-00 00:00:00", Feed('s', "0000-00-00 00:00:00")},
      {"TIMESTAMP", "'2024-03-05 07:08:09'", "TIMESTAMP", "2024-03-05 07:08:09",
       Feed('s', "2024-03-05 07:08:09")},
      {"TIME", "'-12:30:05'", "TIME", "-12:30:05", Feed('b', "-12:30:05")},
      {"YEAR", "2024", "YEAR", 2024, Feed('j', "2024")},
      {"BIT(8)", "b'101'", "BIT", "\x05", Feed('b', "\x05")},
      {"ENUM('a','b')", "'b'", "ENUM", "b", Feed('b', "b")},
      {"SET('x','y')", "'x,y'", "SET", "x,y", Feed('b', "x,y")},
      // MariaDB keeps JSON as LONGTEXT and reports it as a text column.
      {"JSON", "'{\"a\": 1}'", "TEXT", "{\"a\": 1}", Feed('b', "{\"a\": 1}")},
      {"VARCHAR(20)", "'h\xC3\xA9llo'", "VARCHAR", "h\xC3\xA9llo", Feed('b', "h\xC3\xA9llo")},
      {"CHAR(3)", "'ab'", "CHAR", "ab", Feed('b', "ab")},
      {"VARBINARY(8)", "0x61FF62", "VARBINARY",
       "a\xEF\xBF\xBD"
       "b",
       Feed('b',
            "a\xFF"
            "b"),
       true},
      {"BINARY(2)", "0x6162", "BINARY", "ab", Feed('b', "ab")},
      {"TEXT", "CONCAT('a', REPEAT('\xC3\xA9', 4500))", "TEXT",
       long_text.substr(0, 8191) + "\xE2\x80\xA6 [9001 bytes]", Feed('b', long_text)},
      {"BLOB", "REPEAT(0xFF, 10000)", "BLOB", "\xE2\x80\xA6 [10000 bytes]", Feed('b', bad_blob),
       true},
      {"GEOMETRY", "ST_GeomFromText('POINT(1 2)')", "GEOMETRY",
       std::string("\0\0\0\0\x01\x01\0\0\0\0\0\0\0\0\0\xEF\xBF\xBD?\0\0\0\0\0\0\0@", 27),
       Feed('b', geometry_wkb), true},
      {"INT", "NULL", "INT", nullptr, Feed('j', "null")},
  };
  // Clears any strict or no-zero-date mode the server may default to, so that the zero dates can
  // be stored. The setting lasts for the loop because each db_.Run uses the same admin connection.
  db_.Run("SET SESSION sql_mode = ''");
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const TypeCase& tc = cases[i];
    SCOPED_TRACE(fmt::format("{} = {}", tc.column, tc.value));
    // Numbered by case, since several cases share a column type and each needs a fresh table.
    std::string table = fmt::format("t{}", i);
    db_.Run(fmt::format("CREATE TABLE {} (v {})", table, tc.column));
    db_.Run(fmt::format("INSERT INTO {} VALUES ({})", table, tc.value));
    QueryResult r = Run("SELECT v FROM " + table);
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(r.columnTypeNames, std::vector<std::string>{tc.type});
    EXPECT_EQ(r.columnTypes, (std::map<std::string, std::string>{{"v", tc.type}}));
    ASSERT_EQ(r.rows.size(), 1u);
    // The FLOAT case expects the double 1.1, so a float simply widened to 1.10000002384 would fail
    // here.
    EXPECT_EQ(r.rows[0][0], tc.display) << r.rows[0][0].dump();
    ASSERT_EQ(r.rowTokens.size(), 1u);
    EXPECT_EQ(r.rowTokens[0], TokenOf(tc.feed));
    EXPECT_EQ(r.rawValuesRequired, tc.raw_required);
  }
}

TEST_F(ExecuteQuery, TokensFollowTheFullRow) {
  // The first two rows are equal, and the third differs only in the last of its 9000 'z' bytes,
  // well past the point where the display is cut.
  db_.Run("CREATE TABLE t (n INT, s VARCHAR(10), x INT, big TEXT)");
  db_.Run(
      "INSERT INTO t VALUES (42, 'abc', NULL, REPEAT('z', 9000)), "
      "(42, 'abc', NULL, REPEAT('z', 9000)), "
      "(42, 'abc', NULL, CONCAT(REPEAT('z', 8999), 'y'))");
  QueryResult r = Run("SELECT n, s, x FROM t LIMIT 1");
  ASSERT_EQ(r.error, "");
  ASSERT_EQ(r.rowTokens.size(), 1u);
  // The documented example: 42, abc and NULL.
  EXPECT_EQ(r.rowTokens[0], TokenOf("j2:42b3:abcj4:null"));

  QueryResult full = Run("SELECT * FROM t");
  ASSERT_EQ(full.rowTokens.size(), 3u);
  // The token depends on content alone, so duplicate rows share one and it cannot tell them apart.
  EXPECT_EQ(full.rowTokens[0], full.rowTokens[1]);
  // Same display text (cut at 8,192 bytes), different token.
  EXPECT_EQ(full.rows[0][3], full.rows[2][3]);
  EXPECT_NE(full.rowTokens[0], full.rowTokens[2]);
  EXPECT_EQ(full.warning,
            "Some cell values were truncated to 8192 bytes for browsing. Open a cell or export "
            "to inspect full values.");

  // The marker travels inside the SQL text as a comment. With it the same column comes back with
  // all 9000 bytes and no warning.
  QueryResult marked = Run("SELECT big FROM t LIMIT 1 /* pellory:full-cells */");
  ASSERT_EQ(marked.rows.size(), 1u);
  EXPECT_EQ(marked.rows[0][0], Json(std::string(9000, 'z')));
  EXPECT_EQ(marked.warning, "");
}

TEST_F(ExecuteQuery, RowLimit) {
  const std::string limit_notice =
      "Result limited to 10000 rows to prevent memory exhaustion. Please add a LIMIT clause to "
      "your query.";
  struct Case {
    int rows;
    bool truncated;
    std::string warning;
  } cases[] = {{10000, false, ""}, {10001, true, limit_notice}};
  // Tests both sides of the limit: exactly 10000 rows must not count as truncated, while one row
  // more must set the flag and the warning. The seq_1_to_N tables come from MariaDB's Sequence
  // engine and need no setup.
  for (const auto& tc : cases) {
    QueryResult r = Run(fmt::format("SELECT seq FROM seq_1_to_{}", tc.rows));
    ASSERT_EQ(r.error, "");
    ASSERT_EQ(r.rows.size(), 10000u);
    EXPECT_EQ(r.rowTokens.size(), 10000u);
    // The last value kept is 10000, so the rows that survive are the first ones, in order.
    EXPECT_EQ(r.rows.back()[0], Json(10000));
    EXPECT_EQ(r.rowsTruncated, tc.truncated);
    EXPECT_EQ(r.warning, tc.warning);
    EXPECT_EQ(r.sourceQuery, fmt::format("SELECT seq FROM seq_1_to_{}", tc.rows));
    EXPECT_EQ(r.sourceDatabase, db_.name());
    EXPECT_EQ(r.sourceConnectionId, config_.id);
  }
}

TEST_F(ExecuteQuery, EarlyStopDropsTheConnection) {
  // The result is far longer than the row limit, so reading stops with most of it unsent.
  // CONNECTION_ID() in each row tells which server connection carried it.
  QueryResult r = Run("SELECT CONNECTION_ID(), seq FROM seq_1_to_50000000");
  ASSERT_EQ(r.error, "");
  ASSERT_EQ(r.rows.size(), 10000u);
  EXPECT_TRUE(r.rowsTruncated);
  std::string used = r.rows[0][0].dump();
  auto admin = AdminConnection();
  ASSERT_TRUE(admin);
  // Scalar gives "" when its query fails, and that counts as alive here, so a failed lookup cannot
  // pass for a closed connection.
  auto alive = [&] {
    return Scalar(*admin,
                  "SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID = " + used) != "0";
  };
  // The server notices the close in its own time, so this polls for up to about 4 seconds (200 *
  // 20 ms).
  for (int i = 0; i < 200 && alive(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_FALSE(alive()) << "the abandoned connection is still open on the server: "
                        << Scalar(*admin,
                                  "SELECT CONCAT_WS('|', COMMAND, STATE, TIME, INFO) FROM "
                                  "information_schema.PROCESSLIST WHERE ID = " +
                                      used);
  // The session must still work, and on another connection than the dropped one.
  QueryResult next = Run("SELECT CONNECTION_ID()");
  ASSERT_EQ(next.rows.size(), 1u);
  EXPECT_NE(next.rows[0][0].dump(), used);
}

TEST_F(ExecuteQuery, WritePathAndReadOnlyRefusal) {
  db_.Run("CREATE TABLE t (id INT)");
  db_.Run("INSERT INTO t VALUES (1), (2), (3)");
  // Only ids 2 and 3 match, which gives the two affected rows expected below.
  QueryResult updated = Run("UPDATE t SET id = id + 10 WHERE id > 1");
  EXPECT_EQ(updated.error, "");
  EXPECT_TRUE(updated.isExec);
  EXPECT_EQ(updated.rowsAffected, 2);
  EXPECT_TRUE(updated.columns.empty());
  EXPECT_TRUE(updated.rows.empty());

  // A SELECT with a dangerous word runs as a write: no rows.
  QueryResult replaced = Run("SELECT REPLACE('a', 'a', 'b')");
  EXPECT_EQ(replaced.error, "");
  EXPECT_TRUE(replaced.isExec);
  EXPECT_TRUE(replaced.rows.empty());

  QueryResult failed = Run("INSERT INTO missing VALUES (1)");
  EXPECT_TRUE(failed.isExec);
  EXPECT_NE(failed.error.find("doesn't exist"), std::string::npos) << failed.error;

  // A separate service and session, so the read-only flag does not touch the fixture's own.
  // TearDown does not know this session, hence the Disconnect at the end.
  DBService guarded;
  auto ro = SessionConfig("ro_" + db_.name(), db_.name());
  ro.isReadOnly = true;
  // The padding is deliberate: the refusal must show the name trimmed, as 'Prod'.
  ro.name = "  Prod  ";
  ASSERT_TRUE(guarded.Connect(ro).ok());
  QueryResult refused = guarded.ExecuteQuery(CallContext{}, ro.id, "DELETE FROM t");
  EXPECT_TRUE(refused.isExec);
  EXPECT_EQ(refused.error,
            "Read-only mode: connection 'Prod' has read-only protection enabled. Write operation "
            "(including stored procedure calls) blocked.");
  // Counted over the admin connection, past the service, to show that the refused DELETE removed
  // none of the three rows.
  EXPECT_EQ(
      Scalar(db_.admin(), "SELECT COUNT(*) FROM " + driver::QuoteIdentifier(db_.name()) + ".t"),
      "3");
  QueryResult read = guarded.ExecuteQuery(CallContext{}, ro.id, "SELECT COUNT(*) FROM t");
  EXPECT_EQ(read.error, "");
  EXPECT_FALSE(read.isExec);
  guarded.Disconnect(ro.id);
}

TEST_F(ExecuteQuery, ServerErrorsTravelInTheResult) {
  QueryResult r = Run("SELECT * FROM no_such_table");
  EXPECT_NE(r.error.find("doesn't exist"), std::string::npos) << r.error;
  EXPECT_TRUE(r.columns.empty());
  // A failed read stays marked as a read, unlike the failed INSERT in the write test, which keeps
  // isExec true.
  EXPECT_FALSE(r.isExec);
  // Two statements in one text are refused by the server.
  QueryResult two = Run("SELECT 1; SELECT 2");
  EXPECT_NE(two.error, "");
}

TEST_F(ExecuteQuery, CancelStopsTheStatement) {
  std::stop_source source;
  // Must start before Run, which blocks until the statement ends. The text has to equal the query
  // exactly, because the helper looks it up in the process list. If it never shows up, the stop
  // still comes after about 30 seconds, before the sleep would end by itself.
  std::jthread stopper = StopWhenRunning(source, "SELECT SLEEP(60)");
  QueryResult r = Run("SELECT SLEEP(60)", source.get_token());
  stopper.join();
  EXPECT_EQ(r.error, mysql::kStoppedMessage);
  EXPECT_TRUE(r.rows.empty());
  // The server clears a killed statement's text just after it answers; give it a moment.
  for (int i = 0; i < 100 && RunningCount("SELECT SLEEP(60)") != "0"; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(RunningCount("SELECT SLEEP(60)"), "0");
  // The session goes on working.
  EXPECT_EQ(Run("SELECT 1").error, "");
}

TEST(QueryResultJson, OptionalKeysLeftOut) {
  QueryResult r = QueryResult::Failed("boom");
  Json j = r;
  // Compares the whole object, so an extra key such as one for the row tokens or the source query
  // would fail the test. Empty lists must appear as [] and not as null.
  EXPECT_EQ(j, (Json{{"rowsTruncated", false},
                     {"columns", Json::array()},
                     {"columnTypes", Json::object()},
                     {"rows", Json::array()},
                     {"error", "boom"},
                     {"warning", ""},
                     {"time", 0},
                     {"rowsAffected", 0},
                     {"isExec", false}}));
}

}  // namespace
}  // namespace pellory::testing
