// The SQL dump to a file and as text: the script byte for byte, events, failures, cancellation.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "file_text.h"
#include "temp_dir.h"
#include "transfer_test_env.h"

namespace pellory::testing {
namespace {
namespace fs = std::filesystem;

// Builds small tables on a live server, dumps them through the service and compares the script,
// the result fields and the progress events with exact expected values. Tables are made through
// db_, while the exports go through service_ under the connection id in config_, and the events
// they raise are read back from log_. Files go into temp_, which starts out empty for each test,
// so a test can also check what an export leaves behind in the folder.
class DumpExport : public TransferTest {
 protected:
  // The id "exp-1" is fixed here because tests compare whole events that contain it. A default
  // stop token has no source behind it, so without the third argument the export cannot be
  // cancelled.
  ExportFileResult Export(const fs::path& path, std::vector<std::string> tables,
                          std::stop_token stop = {}) {
    return service_.ExportDatabaseToFile(CallContext{stop}, config_.id, path.string(),
                                         std::move(tables), "exp-1");
  }
  TempDir temp_;
};

TEST_F(DumpExport, TableBlockByteForByte) {
  // The backtick in the name shows where it must be doubled: in quoted identifiers, but not in the
  // dump's comments. Columns g and h are computed by the server, so the INSERT statements must
  // leave them out while the structure keeps them.
  db_.Run(
      "CREATE TABLE `we``ird` (id INT PRIMARY KEY, n INT, d DOUBLE, m DECIMAL(6,2), s TEXT, "
      "t DATETIME(6), g INT AS (id * 2) VIRTUAL, h INT AS (id + 1) STORED)");
  db_.Run(
      "INSERT INTO `we``ird` (id, n, d, m, s, t) VALUES "
      "(1, NULL, 1000000, 12.50, 'It''s', '2024-01-02 03:04:05.120000'), "
      "(2, -5, 0.5, 0, 'a\\nb\\\\c\\td', '0000-00-00 00:00:00')");
  // The expected structure is taken from the server itself, since its layout of a CREATE TABLE
  // text is not something to pin in a test. Column 0 is the table name and column 1 the statement.
  auto stream = db_.admin().Query("SHOW CREATE TABLE `we``ird`");
  ASSERT_TRUE(stream.ok());
  ASSERT_TRUE(*stream->Next());
  const std::string create(*stream->value(1));
  // Reads the result to its end so that no rows are left pending on the admin connection.
  while (*stream->Next()) {
  }

  // The blanks around the name are part of the check: the block below must name the table without
  // them.
  auto block = service_.ExportDatabaseTableSQL(CallContext{}, config_.id, " we`ird ");
  ASSERT_TRUE(block.ok()) << block.error().message;
  // Literals follow the column type: the double 1000000 becomes 1e+06, while DECIMAL values are
  // quoted with their full scale, so 0 in DECIMAL(6,2) gives '0.00'. The fraction .120000 loses
  // its trailing zeros. In the text, the line break and backslash are escaped but the tab is
  // written as it is.
  EXPECT_EQ(*block,
            "-- ----------------------------\n"
            "-- Table structure for we`ird\n"
            "-- ----------------------------\n"
            "DROP TABLE IF EXISTS `we``ird`;\n" +
                create +
                ";\n\n"
                "-- ----------------------------\n"
                "-- Records of we`ird\n"
                "-- ----------------------------\n"
                "INSERT INTO `we``ird` (`id`, `n`, `d`, `m`, `s`, `t`) VALUES (1, NULL, 1e+06, "
                "'12.50', 'It''s', '2024-01-02 03:04:05.12');\n"
                "INSERT INTO `we``ird` (`id`, `n`, `d`, `m`, `s`, `t`) VALUES (2, -5, 0.5, "
                "'0.00', 'a\\nb\\\\c\td', '0000-00-00 00:00:00');\n"
                "\n");
  EXPECT_NE(create.find("GENERATED ALWAYS AS"), std::string::npos) << "structure keeps them";

  // A name of blanks alone is not an error: the call succeeds with an empty script.
  auto blank = service_.ExportDatabaseTableSQL(CallContext{}, config_.id, "  ");
  ASSERT_TRUE(blank.ok());
  EXPECT_EQ(*blank, "");
}

// Rows of most column kinds are read in the server's binary form; a TIME column sends a table
// back to the text form. Both must write the same literals, and the binary form keeps a FLOAT's
// exact value, which its six-digit text loses.
TEST_F(DumpExport, BinaryAndTextRowsWriteTheSameLiterals) {
  // An empty mode turns off the strict and zero-date checks for this session, so that the
  // '0000-00-00' values below are stored as given.
  db_.Run("SET SESSION sql_mode = ''");
  db_.Run(
      "CREATE TABLE kinds (id INT PRIMARY KEY, ti TINYINT, us SMALLINT UNSIGNED, bi BIGINT, "
      "ubi BIGINT UNSIGNED, y YEAR, fl FLOAT, db DOUBLE, de DECIMAL(20,6), d DATE, dt DATETIME(6), "
      "ts TIMESTAMP(3) NULL, bt BIT(10), en ENUM('a','it''s'), st SET('x','y'), js JSON, "
      "geo GEOMETRY, ch CHAR(3), vc VARCHAR(300), bl BLOB, lb LONGBLOB)");
  // Row 1 holds range limits and awkward bytes, row 2 zeros and empty values, row 3 mostly NULLs.
  // The last value of row 1 is 80,000 bytes of alternating backslash and zero, more than a plain
  // BLOB could hold.
  db_.Run(
      "INSERT INTO kinds VALUES "
      "(1, -128, 65535, -9223372036854775808, 18446744073709551615, 2155, 3.14159, 0.1, "
      "-12345678901234.123456, '2024-02-29', '2024-01-02 03:04:05.120000', '2024-06-01 "
      "12:00:00.5', "
      "b'1010101010', 'it''s', 'x,y', '{\"k\": [1, null]}', ST_GeomFromText('POINT(1 2)'), 'abc', "
      "REPEAT('long ', 60), X'00270A0D1A5C22FF', REPEAT(X'5C00', 40000)),"
      "(2, 0, 0, 0, 0, 0, 1e30, 1.5e300, 0, '0000-00-00', '0000-00-00 00:00:00', NULL, b'0', 'a', "
      "'', "
      "'[]', NULL, '', '', X'', X''),"
      "(3, NULL, NULL, NULL, NULL, NULL, -2.5e-10, -0.000123, NULL, '1000-01-01', "
      "'0001-01-01 00:00:00', '1970-01-01 00:00:01', NULL, NULL, NULL, NULL, NULL, NULL, NULL, "
      "NULL, "
      "NULL)");
  // Gives the value part of each INSERT line, without the table name and column list, so that rows
  // of differently named tables can be compared. A failed export is recorded as a test failure and
  // yields an empty string.
  auto values = [&](const std::string& table) {
    auto block = service_.ExportDatabaseTableSQL(CallContext{}, config_.id, table);
    EXPECT_TRUE(block.ok()) << block.error().message;
    std::string rows;
    std::istringstream lines(block.ok() ? *block : "");
    for (std::string line; std::getline(lines, line);) {
      if (line.starts_with("INSERT INTO ")) rows += line.substr(line.find(") VALUES (")) + "\n";
    }
    return rows;
  };
  const std::string binary = values("kinds");
  db_.Run("CREATE TABLE kinds_text SELECT * FROM kinds");
  // Placing the extra column first makes its NULL the first value of each row, where the loop
  // below can cut it out: "VALUES (NULL, 1, ..." becomes "VALUES (1, ...".
  db_.Run("ALTER TABLE kinds_text ADD COLUMN zz TIME NULL FIRST");
  std::string text = values("kinds_text");
  // 14 is the length of the searched text. Each pass removes one NULL, and since id follows it and
  // is not NULL, a row matches just once and the loop ends.
  for (std::size_t at; (at = text.find("VALUES (NULL, ")) != std::string::npos;) {
    text.replace(at, 14, "VALUES (");
  }
  // Two empty strings would also be equal, so the count proves that three rows were compared. It
  // also shows that each row stays on one line, because a raw line break in a value would split
  // it.
  EXPECT_EQ(std::count(binary.begin(), binary.end(), '\n'), 3);
  EXPECT_EQ(binary, text);
  // A DATE is written with a midnight time, and fractions drop their trailing zeros: the
  // TIMESTAMP(3) value .500 ends as .5.
  EXPECT_NE(binary.find("VALUES (1, -128, 65535, -9223372036854775808, 18446744073709551615, 2155, "
                        "3.14159, 0.1, '-12345678901234.123456', '2024-02-29 00:00:00', "
                        "'2024-01-02 03:04:05.12', '2024-06-01 12:00:00.5', "),
            std::string::npos)
      << binary;
  // YEAR 0 keeps its four digits as 0000, and a zero in DECIMAL(20,6) shows all six decimals.
  EXPECT_NE(binary.find("VALUES (2, 0, 0, 0, 0, 0000, 1e+30, 1.5e+300, '0.000000', "
                        "'0000-00-00 00:00:00', '0000-00-00 00:00:00', NULL, "),
            std::string::npos)
      << binary;

  db_.Run("CREATE TABLE thirds (id INT PRIMARY KEY, f FLOAT)");
  // seq_1_to_50 is a table of MariaDB's sequence engine. Most thirds have no exact binary form, so
  // they expose lost digits.
  db_.Run("INSERT INTO thirds SELECT seq, seq / 3 FROM seq_1_to_50");
  auto block = service_.ExportDatabaseTableSQL(CallContext{}, config_.id, "thirds");
  ASSERT_TRUE(block.ok());
  // With six digits this would be 0.333333, which reads back as a different FLOAT.
  EXPECT_NE(block->find("VALUES (1, 0.33333334);"), std::string::npos) << *block;
  db_.Run("CREATE TABLE thirds_copy LIKE thirds");
  std::string reload = *block;
  // The search includes the backticks, 8 characters in all. The new name has an underscore after
  // "thirds", so it does not match again and the loop ends.
  for (std::size_t at; (at = reload.find("`thirds`")) != std::string::npos;) {
    reload.replace(at, 8, "`thirds_copy`");
  }
  std::istringstream lines(reload);
  for (std::string line; std::getline(lines, line);) {
    // The copy already exists through LIKE, so the DROP and CREATE statements of the dump are
    // passed over and just the rows are loaded.
    if (line.starts_with("INSERT INTO ")) db_.Run(line);
  }
  EXPECT_EQ(Scalar(db_.admin(),
                   "SELECT COUNT(*) FROM thirds a JOIN thirds_copy b ON a.id = b.id "
                   "AND a.f = b.f"),
            "50")
      << "each FLOAT reloads to the same value";
}

TEST_F(DumpExport, RoutinesHiddenFromTheUserAreNamedAndTheRestExports) {
  db_.Run("CREATE TABLE t (id INT PRIMARY KEY)");
  db_.Run("INSERT INTO t VALUES (1)");
  db_.Run("CREATE PROCEDURE p() BEGIN SELECT 1; END");
  // Accounts belong to the whole server, not to the scratch database, so the process id keeps test
  // runs side by side from sharing one.
  const std::string user = "pellory_dump_" + std::to_string(::getpid());
  const std::string account = "'" + user + "'@'%'";
  Exec(db_.admin(), "CREATE USER " + account + " IDENTIFIED BY 'limited-pw'");
  // EXECUTE lets the account see that the procedure exists, but not read its body, which is the
  // state this test needs.
  Exec(db_.admin(), "GRANT SELECT, SHOW VIEW, EXECUTE ON `" + db_.name() + "`.* TO " + account);
  ConnectionConfig limited = SessionConfig("dump_limited", db_.name());
  limited.user = user;
  limited.password = "limited-pw";
  Status connected = service_.Connect(limited);
  // A failed connect is kept and asserted after DROP USER. An ASSERT here would leave the test at
  // once and the account would stay on the server.
  if (connected.ok()) {
    fs::path target = temp_.path() / "limited.sql";
    ExportFileResult result =
        service_.ExportDatabaseToFile(CallContext{}, limited.id, target.string(), {"t"}, "limited");
    service_.Disconnect(limited.id);
    EXPECT_EQ(result.error, "");
    std::string script = Slurp(target);
    EXPECT_NE(script.find("-- Procedure structure for p\n-- ----------------------------\n"
                          "-- Its definition is hidden from this user, so it is not in this "
                          "file.\n"),
              std::string::npos)
        << script;
    // A DROP without the matching CREATE would make loading the script delete a routine that it
    // cannot put back.
    EXPECT_EQ(script.find("DROP PROCEDURE"), std::string::npos);
    EXPECT_NE(script.find("INSERT INTO `t` (`id`) VALUES (1);\n"), std::string::npos);
  }
  Exec(db_.admin(), "DROP USER " + account);
  ASSERT_TRUE(connected.ok()) << connected.error().message;
}

TEST_F(DumpExport, WholeScriptToFileWithEvents) {
  db_.Run("CREATE TABLE a (id INT PRIMARY KEY)");
  db_.Run("INSERT INTO a VALUES (1), (2), (3)");
  db_.Run("CREATE TABLE b (id INT PRIMARY KEY)");
  fs::path target = temp_.path() / "dump.sql";

  // The blank entry is passed over without an error. All 3 rows come from table a, as b is empty.
  ExportFileResult result = Export(target, {"", "a", "b"});
  EXPECT_EQ(result.error, "");
  EXPECT_EQ(result.filePath, target.string());
  EXPECT_EQ(result.rowsExported, 3);

  std::string script = Slurp(target);
  auto text = service_.ExportDatabaseSQL(config_.id);
  ASSERT_TRUE(text.ok()) << text.error().message;
  // The two exports run at different moments, so their time lines are removed before the
  // comparison.
  std::regex stamp("-- Exported at: [^\n]*\n");
  EXPECT_EQ(std::regex_replace(script, stamp, ""), std::regex_replace(*text, stamp, ""))
      << "file and text forms hold the same script";
  EXPECT_TRUE(std::regex_search(
      script,
      std::regex("^-- Pellory database export\n-- Database: " + db_.name() +
                 "\n-- Exported at: \\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d(Z|[+-]\\d\\d:\\d\\d)"
                 "\n\nSET @OLD_CHARACTER_SET_CLIENT=@@CHARACTER_SET_CLIENT, ")));
  EXPECT_TRUE(script.ends_with("\n" + service_.ExportDatabaseFooterSQL()));
  EXPECT_TRUE(service_.ExportDatabaseFooterSQL().starts_with("SET TIME_ZONE=@OLD_TIME_ZONE;\n"));
  auto header = service_.ExportDatabaseHeaderSQL(config_.id);
  ASSERT_TRUE(header.ok()) << header.error().message;
  EXPECT_TRUE(script.starts_with(header->substr(0, header->find("-- Exported at"))));
  // The settings start after the first blank line, and the 2 steps over its two line breaks. Each
  // text uses its own offset, so the time lines above need not match.
  const std::size_t settings = header->find("\n\n") + 2;
  EXPECT_EQ(script.substr(script.find("\n\n") + 2, header->size() - settings),
            header->substr(settings))
      << "the header's settings and CREATE DATABASE";
  // The defaults are read from the server, so the check holds whatever character set it is
  // configured with.
  const std::string defaults =
      Scalar(db_.admin(),
             "SELECT CONCAT(DEFAULT_CHARACTER_SET_NAME, ' COLLATE ', DEFAULT_COLLATION_NAME) FROM "
             "information_schema.SCHEMATA WHERE SCHEMA_NAME = '" +
                 db_.name() + "'");
  EXPECT_NE(header->find("CREATE DATABASE IF NOT EXISTS `" + db_.name() + "` CHARACTER SET " +
                         defaults + ";\nUSE `" + db_.name() + "`;\n\n"),
            std::string::npos)
      << *header;

  std::vector<Json> events = log_.Events();
  // Fatal on purpose: the lines below index into the list and would read past the end of a shorter
  // one.
  ASSERT_GE(events.size(), 6u);
  EXPECT_EQ(events.front(),
            Json({{"exportId", "exp-1"}, {"phase", "starting"}, {"rowsExported", 0}}));
  // The blank name keeps its position: a is 2/3 and b is 3/3.
  EXPECT_EQ(events[1], Json({{"exportId", "exp-1"},
                             {"phase", "exporting"},
                             {"rowsExported", 0},
                             {"message", "2/3 a"}}));
  // A table gives one event when it begins and another with the same message once its rows are
  // counted.
  EXPECT_EQ(events[2]["rowsExported"], 3);
  EXPECT_EQ(events[2]["message"], "2/3 a");
  EXPECT_EQ(events[3]["message"], "3/3 b");
  // The closing message counts the list as it was passed, so the blank name is among the 3 tables.
  EXPECT_EQ(events.back(), Json({{"exportId", "exp-1"},
                                 {"phase", "done"},
                                 {"rowsExported", 3},
                                 {"message", "Exported 3 tables, 3 rows"}}));
}

TEST_F(DumpExport, NamesWithLineBreaksStayInsideTheirComments) {
  // Copied raw into a "--" comment, the line break would end the comment and turn the rest of the
  // name into a statement that drops victim.
  const std::string odd = "odd\nDROP TABLE victim;";
  db_.Run("CREATE TABLE victim (id INT)");
  db_.Run("CREATE TABLE `" + odd + "` (id INT)");
  db_.Run("INSERT INTO `" + odd + "` VALUES (7)");
  fs::path target = temp_.path() / "odd.sql";
  ASSERT_EQ(Export(target, {odd}).error, "");
  std::string script = Slurp(target);
  EXPECT_NE(script.find("-- Table structure for odd\\nDROP TABLE victim;\n"), std::string::npos);
  // Line breaks stay only inside quoted identifiers, where they are part of the name.
  std::istringstream lines(script);
  // In a quoted identifier the closing backtick follows the semicolon, so that line differs from
  // the bare statement looked for here.
  for (std::string line; std::getline(lines, line);) EXPECT_NE(line, "DROP TABLE victim;");

  // Loading the dump restores the table and leaves every other table alone.
  db_.Run("DROP TABLE `" + odd + "`");
  auto imported = service_.ImportDatabaseSQL(CallContext{}, config_.id, script, "", false);
  ASSERT_TRUE(imported.ok()) << imported.error().message;
  // Two tables are the restored one and victim, which shows that the name was not run as a
  // statement.
  EXPECT_EQ(Scalar(db_.admin(),
                   "SELECT COUNT(*) FROM information_schema.TABLES WHERE "
                   "TABLE_SCHEMA = '" +
                       db_.name() + "'"),
            "2");
  EXPECT_EQ(Scalar(db_.admin(), "SELECT id FROM `" + db_.name() + "`.`" + odd + "`"), "7");
}

TEST_F(DumpExport, EarlyChecksInOrder) {
  fs::path target = temp_.path() / "x.sql";
  // Each case repairs one fault of the case before and keeps the later ones, so the reported error
  // shows which check comes first: path, then tables, then connection.
  struct Case {
    std::string path;
    std::vector<std::string> tables;
    std::string id;
    std::string error;
  } cases[] = {
      {"  ", {}, "nobody", "File path is empty"},
      {target.string(), {}, "nobody", "No tables selected"},
      {target.string(), {"a"}, "nobody", "Not connected to any database"},
  };
  for (const auto& c : cases) {
    ExportFileResult r =
        service_.ExportDatabaseToFile(CallContext{}, c.id, c.path, c.tables, "early");
    EXPECT_EQ(r.error, c.error);
    EXPECT_EQ(r.rowsExported, 0);
    EXPECT_EQ(r.timeMs, 0);
  }
  // Even a call refused by these checks reports "starting" before its error, so a listener sees a
  // complete pair.
  std::vector<std::string> phases = log_.Phases();
  EXPECT_EQ(phases, (std::vector<std::string>{"starting", "error", "starting", "error", "starting",
                                              "error"}));
  EXPECT_EQ(log_.Events().back()["message"], "Not connected to any database");
  EXPECT_FALSE(fs::exists(target));

  auto text = service_.ExportDatabaseSQL("nobody");
  EXPECT_EQ(text.error().message, "not connected to any database");
  auto header = service_.ExportDatabaseHeaderSQL("nobody");
  EXPECT_EQ(header.error().message, "database name is required");
}

TEST_F(DumpExport, MissingTableFailsAndKeepsTarget) {
  db_.Run("CREATE TABLE t (id INT)");
  db_.Run("CREATE VIEW v AS SELECT id FROM t");
  fs::path target = temp_.path() / "keep.sql";
  std::ofstream(target) << "previous";
  // The mode is set explicitly because the one given at creation depends on the umask.
  ASSERT_EQ(::chmod(target.c_str(), 0640), 0);

  // The missing table comes second, behind a view that exists. The error must carry both the
  // table's name and the server's own reason.
  ExportFileResult missing = Export(target, {"v", "nope"});
  EXPECT_TRUE(missing.error.starts_with("failed to read schema for table nope: ")) << missing.error;
  EXPECT_NE(missing.error.find("doesn't exist"), std::string::npos) << missing.error;
  EXPECT_EQ(log_.Phases().back(), "error");
  EXPECT_EQ(log_.Events().back()["message"], missing.error);

  EXPECT_EQ(Slurp(target), "previous");
  // A view goes along as a view, after the tables.
  ExportFileResult ok = Export(target, {"v", "t"});
  EXPECT_EQ(ok.error, "");
  std::string script = Slurp(target);
  std::size_t table = script.find("-- Table structure for t\n");
  std::size_t view = script.find(
      "-- View structure for v\n-- ----------------------------\nDROP VIEW IF EXISTS `v`;\n");
  EXPECT_NE(table, std::string::npos) << script;
  EXPECT_NE(view, std::string::npos) << script;
  EXPECT_LT(table, view);
  EXPECT_EQ(script.find("Records of v"), std::string::npos);
  struct stat info {};
  ASSERT_EQ(::stat(target.c_str(), &info), 0);
  // st_mode also holds the file type, so the mask leaves just the nine permission bits.
  EXPECT_EQ(info.st_mode & 0777, 0640u) << "the replaced file keeps its permission bits";
  // One entry means that the target is alone and neither export left a temporary file beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(temp_.path()), fs::directory_iterator()), 1);

  ExportFileResult onto_folder = Export(temp_.path(), {"t"});
  EXPECT_EQ(onto_folder.error, "export destination is not a regular file");
}

TEST_F(DumpExport, CancelDuringLastTableLeavesNothing) {
  db_.Run("CREATE TABLE first (id INT PRIMARY KEY)");
  db_.Run("INSERT INTO first VALUES (1), (2)");
  db_.Run("CREATE TABLE last (id INT PRIMARY KEY, pad VARCHAR(20))");
  // Many rows keep the server busy with this table, so the stop arrives while there is still work
  // to interrupt.
  db_.Run("INSERT INTO last SELECT seq, 'padding padding' FROM seq_1_to_100000");
  fs::path target = temp_.path() / "cancelled.sql";
  std::stop_source source;
  // Stop as the last table begins: the first table is already in the temporary file.
  log_.OnEvent([&source](const Json& e) {
    // Some events, such as "starting", carry no message, hence the default. The handler refers to
    // a local of this test, so the export must end before the test does.
    if (e.value("message", "") == "2/2 last") source.request_stop();
  });
  ExportFileResult result = Export(target, {"first", "last"}, source.get_token());
  EXPECT_EQ(result.error, "Export cancelled");
  // The count is that of the finished first table.
  EXPECT_EQ(result.rowsExported, 2);
  Json last = log_.Events().back();
  EXPECT_EQ(last["phase"], "cancelled");
  EXPECT_EQ(last["message"], "Export cancelled");
  EXPECT_TRUE(fs::is_empty(temp_.path())) << "no file and no temporary file";
  std::string running;
  // The server may need a moment to notice the cancellation, so this looks up to 100 times, 50 ms
  // apart, about 5 seconds in all.
  for (int i = 0; i < 100 && (running = RunningCount("SELECT * FROM `last`")) != "0"; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_EQ(running, "0") << "the server stopped sending";
}

}  // namespace
}  // namespace pellory::testing
