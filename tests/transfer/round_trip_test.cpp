// Dumps reloaded and compared with the original: a database of every column type, awkward bytes,
// a generated column and foreign keys that point forward in the script, imported in batches of
// 50 statements (as the import screen sends them); and a database of views, routines, triggers
// and an event, reloaded with the `mariadb` client.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "file_text.h"
#include "mariadb_client.h"
#include "service/sql_text/sql_split.h"
#include "temp_dir.h"
#include "transfer_test_env.h"

namespace pellory::testing {
namespace {
namespace fs = std::filesystem;

// Builds source databases from the SQL constants, exports them with ExportDatabaseToFile, loads
// the scripts elsewhere and lets the server compare both sides. The first test renames the
// database inside the script, imports it with ImportDatabaseSQL and joins each table with its copy
// on every column. The second loads one script three ways, through the command-line client under a
// new name, through the app's import into another workspace and over its own source, with
// ExpectSameObjects after each. The source has to stay unchanged until that last load, for which
// the client's copy then serves as the reference.
const char* kTypesTable = R"sql(
CREATE TABLE types (
  id INT PRIMARY KEY,
  ti TINYINT, si SMALLINT UNSIGNED, mi MEDIUMINT, i INT, bi BIGINT, ubi BIGINT UNSIGNED,
  de DECIMAL(20,6), fl FLOAT, db DOUBLE, bt BIT(10), d DATE, dt DATETIME(6), ts TIMESTAMP(3) NULL,
  tm TIME(2), y YEAR, ch CHAR(5), vc VARCHAR(50), tt TINYTEXT, tx TEXT, mt MEDIUMTEXT,
  lt LONGTEXT, bn BINARY(8), vb VARBINARY(64), tb TINYBLOB, bl BLOB, mb MEDIUMBLOB, lb LONGBLOB,
  en ENUM('a','b c','it''s'), st SET('x','y','z'), js JSON, geo GEOMETRY, l1 VARCHAR(20)
  CHARACTER SET latin1,
  gen VARCHAR(70) AS (CONCAT(vc, '-', id)) VIRTUAL, gs BIGINT AS (i * 2) STORED)
)sql";

// Row 1 holds extreme values and awkward text, row 2 zeros, empty strings and date limits, row 3
// mostly NULL. The raw string hands backslashes on to the server, which turns \n and \r\n into
// line breaks. gen and gs are absent because generated columns cannot be assigned; for row 1 the
// server computes gs as -2147483648 * 2 = -4294967296, which needs the BIGINT.
const char* kTypesRows = R"sql(
INSERT INTO types (id, ti, si, mi, i, bi, ubi, de, fl, db, bt, d, dt, ts, tm, y, ch, vc, tt, tx,
  mt, lt, bn, vb, tb, bl, mb, lb, en, st, js, geo, l1) VALUES
(1, -128, 65535, -8388608, -2147483648, -9223372036854775808, 18446744073709551615,
 -12345678901234.123456, 3.14159, 0.1, b'1010101010', '2024-02-29', '2024-01-02 03:04:05.120000',
 '2024-06-01 12:00:00.5', '-838:59:59.99', 2155, 'abc', 'It''s a "test"', 'tab\there',
 'line1\nline2\r\nline3', REPEAT('é', 300), REPEAT('x', 70000),
 X'00270A0D1A5C22FF', X'00FF', X'5C00', X'C328', X'1A1A', X'00',
 'it''s', 'x,z', '{"k": [1, "two", null]}', ST_GeomFromText('POINT(1 2)'), 'caf\xE9'),
(2, 0, 0, 0, 0, 0, 0, 0, 1e30, 1.5e300, b'0', '1000-01-01', '9999-12-31 23:59:59.999999',
 '1970-01-01 00:00:01', '00:00:00', 1901, '', '', '', '', '', '', X'', X'', X'', X'', X'', X'',
 'a', '', '[]', ST_GeomFromText('LINESTRING(0 0, 1 1)'), ''),
(3, NULL, NULL, NULL, NULL, NULL, NULL, NULL, -2.5e-10, -0.000123, NULL, NULL,
 '0000-00-00 00:00:00', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL,
 NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL)
)sql";

// Columns of a table that hold stored data (for comparing row by row).
std::vector<std::string> Columns(mysql::Connection& admin, const std::string& db,
                                 const std::string& table) {
  std::vector<std::string> names;
  // Nothing filters out generated columns, so gen and gs are in the list and are compared like the
  // others.
  auto stream = admin.Query(
      "SELECT COLUMN_NAME FROM information_schema.COLUMNS WHERE "
      "TABLE_SCHEMA = '" +
      db + "' AND TABLE_NAME = '" + table + "' ORDER BY ORDINAL_POSITION");
  // A failed query marks the test and leaves the list empty; the loop tests stream.ok() again so
  // that a failed result is never read.
  EXPECT_TRUE(stream.ok());
  while (stream.ok() && *stream->Next()) names.emplace_back(*stream->value(0));
  return names;
}

TEST_F(TransferTest, DumpThenImportRestoresEveryValue) {
  // An empty sql_mode turns off strict checking and NO_ZERO_DATE, so the zero datetime in row 3 of
  // kTypesRows is accepted whatever the server's default. It has to come before the rows are
  // inserted.
  db_.Run("SET SESSION sql_mode = ''");
  db_.Run("CREATE TABLE z_parent (id INT PRIMARY KEY, name VARCHAR(20))");
  db_.Run(
      "CREATE TABLE a_child (id INT PRIMARY KEY, parent_id INT NOT NULL, "
      "FOREIGN KEY (parent_id) REFERENCES z_parent (id))");
  // seq_1_to_10 is a virtual table of MariaDB's Sequence engine. The child rows below use seq % 10
  // + 1, which stays within 1 to 10, so every parent_id has its parent.
  db_.Run("INSERT INTO z_parent SELECT seq, CONCAT('p', seq) FROM seq_1_to_10");
  // 120 child rows: their INSERTs come before the parent table even exists.
  db_.Run("INSERT INTO a_child SELECT seq, seq % 10 + 1 FROM seq_1_to_120");
  db_.Run(kTypesTable);
  db_.Run(kTypesRows);
  db_.Run("CREATE VIEW v_parents AS SELECT id FROM z_parent");
  const std::vector<std::string> tables = {"a_child", "types", "z_parent"};

  TempDir temp;
  fs::path dump = temp.path() / "dump.sql";
  ExportFileResult exported =
      service_.ExportDatabaseToFile(CallContext{}, config_.id, dump.string(), tables, "rt");
  ASSERT_EQ(exported.error, "");
  // 120 children, 3 rows of types and 10 parents. The view v_parents is not in `tables` and adds
  // nothing.
  EXPECT_EQ(exported.rowsExported, 133);

  // Into a fresh database: only the header names the source.
  ScratchDatabase copy("_copy");
  std::string script = Slurp(dump);
  const std::string source_quoted = "`" + db_.name() + "`";
  // Each search starts again from the beginning, and the loop ends only because the replacement
  // never contains the search text. The backquotes ensure that: `x` turned into `x_copy` no longer
  // matches `x`, whereas a bare x would be found in x_copy forever.
  for (std::size_t at; (at = script.find(source_quoted)) != std::string::npos;) {
    script.replace(at, source_quoted.size(), "`" + copy.name() + "`");
  }
  ConnectionConfig target = SessionConfig("rt_copy", copy.name());
  ASSERT_TRUE(service_.Connect(target).ok());

  std::vector<std::string> statements = sql_text::SplitSQLStatements(script);
  // The whole script goes in with one call. After the renaming it names only the target's own
  // database, so it runs without consent, and the executed count must equal what the splitter
  // finds on its own.
  auto imported = service_.ImportDatabaseSQL(CallContext{}, target.id, script, "", false);
  ASSERT_TRUE(imported.ok()) << imported.error().message;
  EXPECT_EQ(imported->statementsExecuted, static_cast<std::int64_t>(statements.size()));
  service_.Disconnect(target.id);

  // One connection reads both databases, since every name in the queries below is qualified.
  mysql::Connection& admin = copy.admin();
  for (const std::string& table : tables) {
    const std::string a = db_.name() + "." + table;
    const std::string b = copy.name() + "." + table;
    EXPECT_EQ(Scalar(admin, "SELECT COUNT(*) FROM " + a),
              Scalar(admin, "SELECT COUNT(*) FROM " + b))
        << table;
    // ON TRUE gives the loop something to append AND conditions to. id is the primary key in all
    // three tables, so a row can match at most one row of the copy, and the join reaches the
    // source's row count only if each row is equal in every column.
    std::string same = "SELECT COUNT(*) FROM " + a + " x JOIN " + b + " y ON TRUE";
    for (const std::string& column : Columns(admin, db_.name(), table)) {
      // <=> treats two NULLs as equal. With a plain = the comparison would give NULL, and row 3 of
      // types would drop out of the join.
      same += " AND x.`" + column + "` <=> y.`" + column + "`";
    }
    EXPECT_EQ(Scalar(admin, same), Scalar(admin, "SELECT COUNT(*) FROM " + a)) << table;
    auto checksum = [&](const std::string& name) {
      auto stream = admin.Query("CHECKSUM TABLE " + name);
      EXPECT_TRUE(stream.ok() && *stream->Next());
      // CHECKSUM TABLE answers with the table name in column 0 and the checksum in column 1. The
      // rest of the result is then read off so that the connection can take the next query.
      std::string value(stream->value(1).value_or("none"));
      while (*stream->Next()) {
      }
      return value;
    };
    // The join compares text under its collation, in which 'a' and 'A' can be equal. The checksum
    // works on the stored data and catches such a difference.
    EXPECT_EQ(checksum(a), checksum(b)) << table;
  }
  // Binary bytes survived exactly (the join above compares them too, but say it plainly).
  EXPECT_EQ(Scalar(admin, "SELECT HEX(bn) FROM " + copy.name() + ".types WHERE id = 1"),
            "00270A0D1A5C22FF");
  // The one foreign key, from a_child to z_parent, must exist again although the script meets the
  // child first.
  EXPECT_EQ(Scalar(admin,
                   "SELECT COUNT(*) FROM information_schema.REFERENTIAL_CONSTRAINTS WHERE "
                   "CONSTRAINT_SCHEMA = '" +
                       copy.name() + "'"),
            "1");
}

// A database that needs everything a reload must restore: emoji text under a utf8mb4 default
// collation, id 0 in an AUTO_INCREMENT column, a trigger that must not fire on the rows, a view
// that calls a function and one that selects from a view named before it, routines with bodies
// and their own sql_mode, and an event.
const char* const kObjects[] = {
    "CREATE TABLE parent (id INT AUTO_INCREMENT PRIMARY KEY, name VARCHAR(40) NOT NULL, "
    "ts TIMESTAMP NULL)",
    "CREATE TABLE child (id INT PRIMARY KEY, parent_id INT NOT NULL, note TEXT, "
    "FOREIGN KEY (parent_id) REFERENCES parent (id))",
    "CREATE TABLE audit (id INT AUTO_INCREMENT PRIMARY KEY, what VARCHAR(100))",
    "SET sql_mode = 'NO_AUTO_VALUE_ON_ZERO'",
    "INSERT INTO parent VALUES (0, 'zero', '2024-06-01 02:34:00'), (1, 'emoji \xF0\x9F\x98\x80', "
    "NULL), (2, '\xE6\x95\xB0\xE6\x8D\xAE', '2024-12-31 23:59:59')",
    "SET sql_mode = DEFAULT",
    "INSERT INTO child VALUES (10, 0, 'of zero'), (11, 2, 'it''s\nfine')",
    "CREATE TRIGGER parent_ai AFTER INSERT ON parent FOR EACH ROW BEGIN INSERT INTO audit (what) "
    "VALUES (CONCAT('added ', NEW.name)); INSERT INTO audit (what) VALUES ('again;;'); END",
    "CREATE TRIGGER parent_bu BEFORE UPDATE ON parent FOR EACH ROW SET NEW.name = TRIM(NEW.name)",
    "INSERT INTO audit (what) VALUES ('before the dump')",
    "CREATE FUNCTION label(p INT) RETURNS VARCHAR(60) DETERMINISTIC READS SQL DATA BEGIN "
    "DECLARE n VARCHAR(40); SELECT name INTO n FROM parent WHERE id = p; RETURN CONCAT('#', p, "
    "' ', n); END",
    "SET sql_mode = 'ANSI_QUOTES'",
    "CREATE PROCEDURE count_parents(OUT n INT) BEGIN SELECT COUNT(*) INTO n FROM \"parent\"; END",
    "SET sql_mode = DEFAULT",
    "CREATE VIEW v_labels AS SELECT id, label(id) AS l, '\xF0\x9F\x8C\x9F' AS star FROM parent",
    "CREATE VIEW a_first AS SELECT l FROM v_labels WHERE id < 2",
    "CREATE EVENT tidy ON SCHEDULE EVERY 1 DAY STARTS '2030-01-01 00:00:00' DISABLE DO BEGIN "
    "DELETE FROM audit WHERE id < 0; DELETE FROM audit WHERE id < -1; END",
};

// An entry in the list of definitions to compare. `show` goes into the statement bare, as in SHOW
// CREATE VIEW, while the name is put in backquotes.
struct DumpedObject {
  std::string show;  // the SHOW CREATE word
  std::string name;
};

// Every column of SHOW CREATE but the creation time, run inside `database` so that names in
// the texts are written as they are within it.
std::string ShowCreate(mysql::Connection& admin, const std::string& database,
                       const DumpedObject& object) {
  // The USE stays in force on the shared admin connection after the return, so callers must go on
  // qualifying their table names.
  Exec(admin, "USE `" + database + "`");
  auto stream = admin.Query("SHOW CREATE " + object.show + " `" + object.name + "`");
  EXPECT_TRUE(stream.ok()) << object.name << ": " << stream.error().message;
  if (!stream.ok()) return "";
  std::string text;
  while (*stream->Next()) {
    for (std::size_t i = 0; i < stream->columns().size(); ++i) {
      // Triggers report when they were created, and that differs between source and copy by
      // nature.
      if (stream->columns()[i].name == "Created") continue;
      // Column names are kept with their values, so for routines, triggers and events the sql_mode
      // and character set columns are compared too. count_parents depends on that: its body quotes
      // "parent" as a name, which works only under ANSI_QUOTES.
      text +=
          stream->columns()[i].name + "=" + std::string(stream->value(i).value_or("NULL")) + "\n";
    }
  }
  return text;
}

std::string Checksum(mysql::Connection& admin, const std::string& table) {
  auto stream = admin.Query("CHECKSUM TABLE " + table);
  // EXPECT_TRUE also moves to the first row, which the next line reads; it is part of the work and
  // not just a check.
  EXPECT_TRUE(stream.ok() && *stream->Next()) << table;
  std::string value(stream->value(1).value_or("none"));
  while (*stream->Next()) {
  }
  return value;
}

// The reloaded database holds what the source holds: collation, rows, every definition.
void ExpectSameObjects(mysql::Connection& admin, const std::string& source,
                       const std::string& copy) {
  // The expected collation is fixed, not read from the source, so the copy must have received it
  // beforehand: from the script's CREATE DATABASE in the client's load, or from an ALTER DATABASE
  // in the app's.
  EXPECT_EQ(Scalar(admin,
                   "SELECT DEFAULT_COLLATION_NAME FROM information_schema.SCHEMATA WHERE "
                   "SCHEMA_NAME = '" +
                       copy + "'"),
            "utf8mb4_unicode_ci");
  for (const char* table : {"parent", "child", "audit"}) {
    const std::string a = "`" + source + "`." + table;
    const std::string b = "`" + copy + "`." + table;
    EXPECT_EQ(Scalar(admin, "SELECT COUNT(*) FROM " + b),
              Scalar(admin, "SELECT COUNT(*) FROM " + a))
        << table;
    EXPECT_EQ(Checksum(admin, b), Checksum(admin, a)) << table;
  }
  // Inserting 0 into an AUTO_INCREMENT column normally draws a new number. The row keeps id 0 only
  // if the script loads it under NO_AUTO_VALUE_ON_ZERO.
  EXPECT_EQ(Scalar(admin, "SELECT name FROM `" + copy + "`.parent WHERE id = 0"), "zero");
  // HEX shows the stored bytes, so the check does not depend on the character set of the admin
  // connection. The last four, F09F9880, are the emoji, which the three-byte utf8 cannot hold.
  EXPECT_EQ(Scalar(admin, "SELECT HEX(name) FROM `" + copy + "`.parent WHERE id = 1"),
            "656D6F6A6920F09F9880");
  // The one row is 'before the dump'. parent_ai writes two audit rows for each new parent, so
  // firing on the three reloaded parents would add six more.
  EXPECT_EQ(Scalar(admin, "SELECT COUNT(*) FROM `" + copy + "`.audit"), "1")
      << "the trigger did not fire on the reloaded rows";

  const DumpedObject objects[] = {
      {"TABLE", "parent"},      {"TABLE", "child"},    {"TABLE", "audit"},
      {"VIEW", "v_labels"},     {"VIEW", "a_first"},   {"TRIGGER", "parent_ai"},
      {"TRIGGER", "parent_bu"}, {"FUNCTION", "label"}, {"PROCEDURE", "count_parents"},
      {"EVENT", "tidy"},
  };
  for (const DumpedObject& object : objects) {
    std::string original = ShowCreate(admin, source, object);
    // ShowCreate returns an empty string when it fails, and two failures would compare as equal;
    // this keeps an object that exists on neither side from passing.
    EXPECT_NE(original, "") << object.name;
    EXPECT_EQ(ShowCreate(admin, copy, object), original) << object.name;
  }
  // The reloaded objects work.
  EXPECT_EQ(
      Scalar(admin, "SELECT GROUP_CONCAT(l ORDER BY l SEPARATOR '|') FROM `" + copy + "`.a_first"),
      "#0 zero|#1 emoji \xF0\x9F\x98\x80");
}

TEST_F(TransferTest, DumpOfEveryKindOfObjectReloadsWithTheClientAndTheApp) {
  // Must come before the tables are created, since they take their default collation from the
  // database at that moment.
  Exec(db_.admin(),
       "ALTER DATABASE `" + db_.name() + "` CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci");
  // The order matters. Each SET sql_mode holds for the statements after it, and parent_ai is
  // created after the parent rows are in, so audit holds only the row inserted by hand.
  for (const char* sql : kObjects) db_.Run(sql);

  // The names as the table choice offers them: tables and views, all selected.
  auto listed = service_.ListObjects(CallContext{}, config_.id, db_.name());
  ASSERT_TRUE(listed.ok()) << listed.error().message;
  std::vector<std::string> names;
  for (const DBObject& object : *listed) names.push_back(object.name);
  // Three tables and two views. The routines, triggers and the event are not in this list, yet
  // ExpectSameObjects demands them, so the export has to add them unasked.
  ASSERT_EQ(names.size(), 5u);

  TempDir temp;
  fs::path dump = temp.path() / "objects.sql";
  ExportFileResult exported =
      service_.ExportDatabaseToFile(CallContext{}, config_.id, dump.string(), names, "objects");
  ASSERT_EQ(exported.error, "");
  // Parent, child and audit rows in that order; the two views are selected but contribute no rows.
  EXPECT_EQ(exported.rowsExported, 3 + 2 + 1);
  const std::string script = Slurp(dump);

  // Under another name: only the header names the source, and it makes the database.
  ScratchDatabase copy("_client");
  {
    SCOPED_TRACE("mariadb < dump, renamed");
    // With the scratch database gone, the script's own CREATE DATABASE has to make it again,
    // collation included.
    Exec(copy.admin(), "DROP DATABASE `" + copy.name() + "`");
    std::string renamed = script;
    const std::string source_quoted = "`" + db_.name() + "`";
    for (std::size_t at; (at = renamed.find(source_quoted)) != std::string::npos;) {
      renamed.replace(at, source_quoted.size(), "`" + copy.name() + "`");
    }
    fs::path file = temp.path() / "renamed.sql";
    // The temporary stream is closed at the end of this statement, so the client finds a complete
    // file. Binary mode keeps the bytes as they were exported.
    std::ofstream(file, std::ios::binary) << renamed;
    ClientOutcome loaded = RunMariadbFile(file);
    ASSERT_EQ(loaded.exit_code, 0) << loaded.output;
    EXPECT_EQ(loaded.output, "");
    ExpectSameObjects(db_.admin(), db_.name(), copy.name());
  }
  {
    SCOPED_TRACE("the app's import in another workspace");
    ScratchDatabase app_copy("_app");
    // The script's CREATE DATABASE names the source and is passed over in this import, so the
    // collation that ExpectSameObjects looks for has to be set here.
    Exec(app_copy.admin(), "ALTER DATABASE `" + app_copy.name() +
                               "` CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci");
    ConnectionConfig target = SessionConfig("objects_copy", app_copy.name());
    ASSERT_TRUE(service_.Connect(target).ok());
    // The script is not renamed and still names the source. The final true is the consent to load
    // it into the target's workspace all the same; without it the call would only report the
    // statements that leave.
    auto imported = service_.ImportDatabaseSQL(CallContext{}, target.id, script, "", true);
    // Placed before the assertion, which returns from the test on failure, so the connection is
    // closed either way.
    service_.Disconnect(target.id);
    ASSERT_TRUE(imported.ok()) << imported.error().message;
    ExpectSameObjects(db_.admin(), db_.name(), app_copy.name());
  }
  {
    SCOPED_TRACE("mariadb < dump, over the source itself");
    // The script replaces the very objects it was made from, so the source cannot vouch for itself
    // afterwards. The client's copy from the first block, already shown to be equal, is what it is
    // compared with.
    ClientOutcome loaded = RunMariadbFile(dump);
    ASSERT_EQ(loaded.exit_code, 0) << loaded.output;
    ExpectSameObjects(db_.admin(), db_.name(), copy.name());
  }
}

}  // namespace
}  // namespace pellory::testing
