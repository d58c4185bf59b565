// The server at +02:00: consoles and cells show and write the server's times as `mariadb` does,
// and a dump keeps every instant.
// The zone is the server's global one, set for each test and put back after; ctest runs these
// tests alone.
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "db_test_env.h"
#include "file_text.h"
#include "mariadb_client.h"
#include "service/db/db_service.h"
#include "temp_dir.h"
#include "util/trim.h"

namespace pellory::testing {
namespace {
namespace fs = std::filesystem;

class ServerZone : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(root_);
    previous_ = Scalar(*root_, "SELECT @@global.time_zone");
    Exec(*root_, "SET GLOBAL time_zone = '+02:00'");
    // Connections opened from here on start in the server's new zone.
    admin_ = AdminConnection(db_.name());
    ASSERT_TRUE(admin_);
    ASSERT_EQ(Scalar(*admin_, "SELECT @@session.time_zone"), "+02:00");
    config_ = SessionConfig("zone_" + db_.name(), db_.name());
    Status connected = service_.Connect(config_);
    ASSERT_TRUE(connected.ok()) << connected.error().message;
  }
  void TearDown() override {
    service_.CloseConsole(config_.id, "zone");
    service_.Disconnect(config_.id);
    if (root_ && !previous_.empty()) {
      Exec(*root_, "SET GLOBAL time_zone = '" + previous_ + "'");
    }
  }

  // The first cell as the console shows it.
  std::string Cell(const std::string& sql) {
    QueryResult result = service_.ExecuteQuery(CallContext{}, config_.id, sql);
    EXPECT_EQ(result.error, "") << sql;
    if (result.rows.empty() || result.rows[0].empty()) return "<no rows>";
    const Json& cell = result.rows[0][0];
    return cell.is_string() ? cell.get<std::string>() : cell.dump();
  }
  // The first cell in a console tab, on the console's own session.
  std::string ConsoleCell(const std::string& sql) {
    ConsoleResult result = service_.ExecuteConsoleQuery(CallContext{}, config_.id, "zone", sql);
    EXPECT_EQ(result.error, "") << sql;
    if (result.results.empty() || result.results[0].rows.empty()) return "<no rows>";
    const Json& cell = result.results[0].rows[0][0];
    return cell.is_string() ? cell.get<std::string>() : cell.dump();
  }
  // The same text through the `mariadb` client.
  std::string Reference(const std::string& sql) {
    ClientOutcome run = RunMariadb(sql + ";\n", db_.name());
    EXPECT_EQ(run.exit_code, 0) << run.output;
    return std::string(TrimSpace(run.output));
  }

  std::unique_ptr<mysql::Connection> root_ = AdminConnection();
  std::string previous_;
  ScratchDatabase db_;
  std::unique_ptr<mysql::Connection> admin_;
  DBService service_;
  ConnectionConfig config_;
};

TEST_F(ServerZone, ConsoleShowsAndWritesTheServersTime) {
  Exec(*admin_, "CREATE TABLE t (id INT PRIMARY KEY, ts TIMESTAMP NULL, dt DATETIME)");
  Exec(*admin_,
       "CREATE TRIGGER t_stamp BEFORE INSERT ON t FOR EACH ROW SET NEW.dt = IFNULL(NEW.dt, NOW())");
  // 02:34 UTC is 04:34 at +02:00.
  Exec(*admin_, "SET time_zone = '+00:00'");
  Exec(*admin_,
       "INSERT INTO t (id, ts, dt) VALUES (1, '2024-06-01 02:34:00', '2024-06-01 02:34:00')");

  struct Case {
    const char* sql;
    const char* want;
  } cases[] = {
      {"SELECT ts FROM t WHERE id = 1", "2024-06-01 04:34:00"},
      {"SELECT @@session.time_zone", "+02:00"},
      // NOW() is the server's local time: two hours ahead of UTC.
      {"SELECT CONCAT(ROUND(TIMESTAMPDIFF(SECOND, UTC_TIMESTAMP(), NOW()) / 60))", "120"},
      {"SELECT CAST(FROM_UNIXTIME(0) AS CHAR)", "1970-01-01 02:00:00"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Cell(c.sql), c.want) << c.sql;
    EXPECT_EQ(ConsoleCell(c.sql), c.want) << c.sql;
    EXPECT_EQ(Reference(c.sql), c.want) << c.sql;
  }

  // A trigger's NOW() run by a console statement writes the server's local time.
  QueryResult inserted =
      service_.ExecuteQuery(CallContext{}, config_.id, "INSERT INTO t (id, ts) VALUES (2, NOW())");
  ASSERT_EQ(inserted.error, "");
  EXPECT_EQ(Scalar(*admin_,
                   "SELECT CONCAT(ROUND(TIMESTAMPDIFF(SECOND, UTC_TIMESTAMP(), dt) / 60)) FROM t "
                   "WHERE id = 2"),
            "120");
  EXPECT_EQ(Cell("SELECT ts FROM t WHERE id = 2"), Reference("SELECT ts FROM t WHERE id = 2"));
  ConsoleResult console = service_.ExecuteConsoleQuery(CallContext{}, config_.id, "zone",
                                                       "INSERT INTO t (id, ts) VALUES (3, NOW())");
  ASSERT_EQ(console.error, "");
  EXPECT_EQ(Scalar(*admin_,
                   "SELECT CONCAT(ROUND(TIMESTAMPDIFF(SECOND, UTC_TIMESTAMP(), dt) / 60)) FROM t "
                   "WHERE id = 3"),
            "120");
  EXPECT_EQ(ConsoleCell("SELECT ts FROM t WHERE id = 3"),
            Reference("SELECT ts FROM t WHERE id = 3"));
}

TEST_F(ServerZone, DumpWritesUtcAndReloadsToTheSameInstants) {
  Exec(*admin_, "CREATE TABLE t (id INT PRIMARY KEY, ts TIMESTAMP NULL, dt DATETIME)");
  Exec(*admin_,
       "INSERT INTO t VALUES (1, '2024-06-01 04:34:00', '2024-06-01 04:34:00'), "
       "(2, '2024-01-01 01:00:00', NULL), (3, NULL, NULL)");
  TempDir temp;
  fs::path dump = temp.path() / "zone.sql";
  ExportFileResult exported =
      service_.ExportDatabaseToFile(CallContext{}, config_.id, dump.string(), {"t"}, "zone");
  ASSERT_EQ(exported.error, "");
  std::string script = Slurp(dump);
  // TIMESTAMPs in UTC, as the file says; DATETIMEs as stored.
  EXPECT_NE(script.find("-- TIMESTAMP values are written in UTC.\nSET TIME_ZONE='+00:00';\n"),
            std::string::npos);
  EXPECT_NE(script.find("VALUES (1, '2024-06-01 02:34:00', '2024-06-01 04:34:00');\n"),
            std::string::npos)
      << script;
  EXPECT_NE(script.find("VALUES (2, '2023-12-31 23:00:00', NULL);\n"), std::string::npos);
  // The console's own connections still keep the server's zone.
  EXPECT_EQ(Cell("SELECT @@session.time_zone"), "+02:00");

  ScratchDatabase copy("_zone");
  const std::string source = "`" + db_.name() + "`";
  for (std::size_t at; (at = script.find(source)) != std::string::npos;) {
    script.replace(at, source.size(), "`" + copy.name() + "`");
  }
  fs::path renamed = temp.path() / "renamed.sql";
  std::ofstream(renamed, std::ios::binary) << script;
  ClientOutcome loaded = RunMariadbFile(renamed);
  ASSERT_EQ(loaded.exit_code, 0) << loaded.output;

  // And by the app's own import, in another workspace.
  ScratchDatabase app_copy("_zone_app");
  ConnectionConfig target = SessionConfig("zone_app", app_copy.name());
  ASSERT_TRUE(service_.Connect(target).ok());
  auto imported = service_.ImportDatabaseSQL(CallContext{}, target.id, Slurp(dump), "", true);
  service_.Disconnect(target.id);
  ASSERT_TRUE(imported.ok()) << imported.error().message;

  for (const std::string& reloaded : {copy.name(), app_copy.name()}) {
    const std::string same = "SELECT COUNT(*) FROM `" + db_.name() + "`.t a JOIN `" + reloaded +
                             "`.t b ON a.id = b.id AND a.ts <=> b.ts AND a.dt <=> b.dt AND "
                             "UNIX_TIMESTAMP(a.ts) <=> UNIX_TIMESTAMP(b.ts)";
    EXPECT_EQ(Scalar(*admin_, same), "3") << reloaded;
  }
  EXPECT_EQ(Reference("SELECT ts FROM `" + copy.name() + "`.t WHERE id = 1"),
            "2024-06-01 04:34:00");
  // The reload put the session back as it found it.
  EXPECT_NE(script.find("SET TIME_ZONE=@OLD_TIME_ZONE;\n"), std::string::npos);
}

}  // namespace
}  // namespace pellory::testing
