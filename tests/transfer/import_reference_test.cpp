// The import beside the `mariadb` client: the same scripts read into the same statements, and
// scripts and mariadb-dump files imported both ways give the same tables, rows and definitions.
#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <vector>

#include "file_text.h"
#include "service/sql_text/sql_split_script.h"
#include "temp_dir.h"
#include "transfer_test_env.h"

namespace pellory::testing {
namespace {
namespace fs = std::filesystem;

// Runs a command with the throwaway server's login in MYSQL_PWD; gives its standard output.
std::string RunClient(const std::string& command, int* exit_code = nullptr) {
  // The variable is inherited by the child process, which keeps the password out of the command
  // line that process listings show. It stays set in this process for later commands.
  setenv("MYSQL_PWD", Env("PELLORY_TEST_MYSQL_PASSWORD").c_str(), 1);
  std::string out;
  // The command passes through a shell, so callers can redirect input with "<" and must do their
  // own quoting. Error output is discarded, which leaves the exit status as the sign of a failed
  // command.
  FILE* pipe = ::popen((command + " 2>/dev/null").c_str(), "r");
  if (pipe == nullptr) {
    ADD_FAILURE() << "cannot run " << command;
    return out;
  }
  std::array<char, 4096> chunk{};
  // Reads until the end of the output before closing the pipe, as a child with more to write would
  // otherwise be cut off. Appending by length keeps zero bytes.
  for (std::size_t n; (n = std::fread(chunk.data(), 1, chunk.size(), pipe)) > 0;) {
    out.append(chunk.data(), n);
  }
  // This is a wait status, not the bare exit code: 0 still means success, but an exit with 1
  // arrives as 256. Callers should compare it with 0 alone.
  int status = ::pclose(pipe);
  if (exit_code != nullptr) *exit_code = status;
  return out;
}

// Holds no password, since RunClient passes that through the environment. The values are not
// quoted for the shell.
std::string Login() {
  return fmt::format("-h {} -P {} -u {}", Env("PELLORY_TEST_MYSQL_HOST"),
                     Env("PELLORY_TEST_MYSQL_PORT"), Env("PELLORY_TEST_MYSQL_USER"));
}

// Every row of a query, each column as text ("NULL" for NULL).
std::vector<std::vector<std::string>> Rows(mysql::Connection& c, const std::string& sql) {
  std::vector<std::vector<std::string>> rows;
  auto stream = c.Query(sql);
  if (!stream.ok()) {
    // The caller gets an empty list after a failure. Those that go on with .at(0) then stop with
    // an exception instead of comparing nothing.
    ADD_FAILURE() << sql << ": " << stream.error().message;
    return rows;
  }
  for (auto next = stream->Next(); next.ok() && *next; next = stream->Next()) {
    std::vector<std::string> row;
    for (std::size_t i = 0; i < stream->columns().size(); ++i) {
      row.emplace_back(stream->value(i).value_or("NULL"));
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

// The search goes on behind the inserted text, so a replacement that contains the searched text is
// not replaced again. The searched text must not be empty, because it would match at every
// position without end.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// What a database holds, with its own name replaced by "DB" so that two can be compared: each
// table's definition, row count and checksum, and the definition of every view, routine,
// trigger and event.
std::map<std::string, std::string> Contents(mysql::Connection& c, const std::string& db) {
  std::map<std::string, std::string> out;
  const std::string q = "`" + db + "`";
  Exec(c, "USE " + q);  // SHOW CREATE VIEW qualifies names outside the current database
  // Replaces the name wherever it occurs in a value, so definitions from two databases with
  // different names become equal. The keys hold object names and are left as they are.
  auto add = [&](const std::string& key, const std::string& value) {
    out[key] = Replace(value, db, "DB");
  };
  for (const auto& t : Rows(c,
                            "SELECT TABLE_NAME, TABLE_TYPE FROM information_schema.TABLES "
                            "WHERE TABLE_SCHEMA = '" +
                                db + "'")) {
    const std::string name = q + ".`" + t[0] + "`";
    if (t[1] == "VIEW") {
      // Views go no further than their definition: row counts and checksums are taken from tables.
      // Column 0 of the answer is the name and column 1 the statement.
      add("view " + t[0], Rows(c, "SHOW CREATE VIEW " + name).at(0).at(1));
      continue;
    }
    add("table " + t[0], Rows(c, "SHOW CREATE TABLE " + name).at(0).at(1));
    add("rows " + t[0], Scalar(c, "SELECT COUNT(*) FROM " + name));
    // The checksum covers the stored values, so it finds a changed row where the row count stays
    // the same.
    add("checksum " + t[0], Rows(c, "CHECKSUM TABLE " + name).at(0).at(1));
  }
  for (const auto& r : Rows(c,
                            "SELECT ROUTINE_TYPE, ROUTINE_NAME FROM information_schema.ROUTINES "
                            "WHERE ROUTINE_SCHEMA = '" +
                                db + "'")) {
    // For routines, column 1 is the sql_mode and the statement follows in column 2. Triggers below
    // have the same layout.
    add(r[0] + " " + r[1],
        Rows(c, "SHOW CREATE " + r[0] + " " + q + ".`" + r[1] + "`").at(0).at(2));
  }
  for (const auto& r : Rows(c,
                            "SELECT TRIGGER_NAME FROM information_schema.TRIGGERS "
                            "WHERE TRIGGER_SCHEMA = '" +
                                db + "'")) {
    add("trigger " + r[0], Rows(c, "SHOW CREATE TRIGGER " + q + ".`" + r[0] + "`").at(0).at(2));
  }
  for (const auto& r : Rows(c,
                            "SELECT EVENT_NAME FROM information_schema.EVENTS "
                            "WHERE EVENT_SCHEMA = '" +
                                db + "'")) {
    // Events have a time zone column as well, which moves the statement to column 3.
    add("event " + r[0], Rows(c, "SHOW CREATE EVENT " + q + ".`" + r[0] + "`").at(0).at(3));
  }
  return out;
}

// A hand-written schema script of the kind projects keep: session settings in executable
// comments, triggers, functions and procedures under three different delimiters, an event, a
// view over a function, rows with quotes, semicolons and emoji, and sql_mode changes that alter
// how quotes and backslashes read.
const char* kSchemaScript = R"sql(-- Shop schema and sample rows.
/*!40101 SET @OLD_CHARACTER_SET_CLIENT=@@CHARACTER_SET_CLIENT */;
/*!40101 SET NAMES utf8mb4 */;
/*!40014 SET @OLD_FOREIGN_KEY_CHECKS=@@FOREIGN_KEY_CHECKS, FOREIGN_KEY_CHECKS=0 */;

CREATE TABLE orders (
  id INT AUTO_INCREMENT PRIMARY KEY,
  customer_id INT NOT NULL, -- the buyer
  total DECIMAL(10,2) NOT NULL, # in euros
  CONSTRAINT fk_orders_customer FOREIGN KEY (customer_id) REFERENCES customer (id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE customer (
  id INT PRIMARY KEY,
  name VARCHAR(60) NOT NULL /* shown on invoices */
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE order_audit (id INT AUTO_INCREMENT PRIMARY KEY, order_id INT, note TEXT);
/*!50610 ALTER TABLE order_audit ENGINE=InnoDB */;
/*M!100500 ALTER TABLE order_audit COMMENT='written by triggers' */;
/*!99999 ALTER TABLE order_audit COMMENT='a server from the future' */;

DELIMITER ;;
/*!50003 CREATE*/ /*!50003 TRIGGER orders_ai AFTER INSERT ON orders FOR EACH ROW BEGIN
  INSERT INTO order_audit (order_id, note) VALUES (NEW.id, CONCAT('new; total ', NEW.total));
END */;;
DELIMITER ;

DELIMITER $$
CREATE FUNCTION net_price(gross DECIMAL(10,2)) RETURNS DECIMAL(10,2) DETERMINISTIC
BEGIN
  -- tax is a fifth of the net price
  DECLARE result DECIMAL(10,2);
  SET result = gross / 1.2; /* rounded by the type */
  RETURN result;
END $$

CREATE PROCEDURE add_order(IN buyer INT, IN amount DECIMAL(10,2))
BEGIN
  INSERT INTO orders (customer_id, total) VALUES (buyer, amount);
  SELECT LAST_INSERT_ID() AS id;
END$$
DELIMITER //
CREATE TRIGGER customer_bu BEFORE UPDATE ON customer FOR EACH ROW
BEGIN
  IF NEW.name = '' THEN SET NEW.name = CONCAT(OLD.name, ' (kept)'); END IF;
END //
CREATE EVENT purge_audit ON SCHEDULE EVERY 1 DAY STARTS '2030-01-01 00:00:00' DISABLE
  DO DELETE FROM order_audit WHERE order_id IS NULL //
delimiter ;

CREATE VIEW order_net AS SELECT id, net_price(total) AS net FROM orders;

INSERT INTO customer VALUES (1, 'Ann'), (2, 'Bo; "quoted" \'x\''), (3, 'emoji 😀 café');
CALL add_order(1, 12.00);
CALL add_order(2, 30.50); CALL add_order(3, 99.99);
UPDATE customer SET name = '' WHERE id = 1;

SET @saved_mode = @@sql_mode;
SET sql_mode = 'ANSI_QUOTES';
CREATE TABLE "quoted names" ("id" INT, "v" VARCHAR(40));
INSERT INTO "quoted names" VALUES (1, 'it''s; "fine"');
SET sql_mode = CONCAT(@saved_mode, ',NO_BACKSLASH_ESCAPES');
INSERT INTO `quoted names` VALUES (2, 'C:\temp\'); INSERT INTO `quoted names` VALUES (3, 'after');
SET sql_mode = @saved_mode;
INSERT INTO `quoted names` VALUES (4, 'tab\there; \\ end')

;/*!40014 SET FOREIGN_KEY_CHECKS=@OLD_FOREIGN_KEY_CHECKS */;
/*!40101 SET CHARACTER_SET_CLIENT=@OLD_CHARACTER_SET_CLIENT */;
SELECT 'last statement without a delimiter'
)sql";

// Gives the tests two routes for one script, through the app and through the client, and a
// comparison of the databases they fill. A fatal assertion in a helper ends that helper but not
// the test that called it, so later checks may still run and fail too.
class ImportReference : public TransferTest {
 protected:
  // Imports `script` into a fresh database through the app, and with `mariadb` into another.
  void ImportBothWays(const std::string& script, ScratchDatabase& ours, ScratchDatabase& theirs) {
    // The connection id is built from the database name, so imports into different databases do
    // not share a connection.
    ConnectionConfig target = SessionConfig("ref_" + ours.name(), ours.name());
    ASSERT_TRUE(service_.Connect(target).ok());
    // The last argument accepts scripts that name another database. With false, such a script
    // brings back a request for confirmation, as the last test here shows.
    auto imported = service_.ImportDatabaseSQL(CallContext{}, target.id, script, "", true);
    // Comes before the assertion, which would otherwise return early and leave the connection
    // open.
    service_.Disconnect(target.id);
    ASSERT_TRUE(imported.ok()) << imported.error().message;
    // A statement is either run or listed as leaving the target database, so the two must add up
    // to the total. A dump that has DROP DATABASE, CREATE DATABASE and USE lists 3 in leaving.
    EXPECT_EQ(imported->statementsExecuted + static_cast<std::int64_t>(imported->leaving.size()),
              imported->statementsTotal);

    ClientImport(script, theirs);
  }

  void ClientImport(const std::string& script, ScratchDatabase& db) {
    fs::path file = temp_.path() / (db.name() + ".sql");
    // Binary mode leaves line ends as they are. The stream is a temporary that closes at the end
    // of this statement, so the file is complete before the client opens it.
    std::ofstream(file, std::ios::binary) << script;
    int code = 0;
    // The app's connections always speak utf8mb4; the client's default depends on its locale.
    RunClient(fmt::format("mariadb --default-character-set=utf8mb4 {} {} < '{}'", Login(),
                          db.name(), file.string()),
              &code);
    ASSERT_EQ(code, 0) << "mariadb < " << file;
  }

  void ExpectSameContents(ScratchDatabase& ours, ScratchDatabase& theirs) {
    auto a = Contents(ours.admin(), ours.name());
    auto b = Contents(theirs.admin(), theirs.name());
    ExpectSame(a, b);
  }
  static void ExpectSame(const std::map<std::string, std::string>& a,
                         const std::map<std::string, std::string>& b) {
    // Two empty maps would pass the loops below without comparing anything.
    EXPECT_GT(a.size(), 0u);
    for (const auto& [key, value] : b) {
      auto it = a.find(key);
      if (it == a.end()) {
        ADD_FAILURE() << "the app's import lacks " << key;
        continue;
      }
      EXPECT_EQ(it->second, value) << key;
    }
    // The first loop finds what is missing or different. This one finds what the app created in
    // excess, so the names are enough.
    for (const auto& [key, value] : a) {
      EXPECT_TRUE(b.contains(key)) << "only the app's import has " << key;
    }
  }

  TempDir temp_;
};

TEST_F(ImportReference, ReadsScriptsIntoTheStatementsTheClientSends) {
  // `mariadb -vvv` prints each statement it sends between two dashed lines.
  const std::string scripts[] = {
      kSchemaScript,
      "SELECT 1; SELECT 2 /* plain */ + 1;\n-- line\n# hash\nSELECT 'a;b' -- trailing\n, \"c;d\";\n"
      "SELECT 9 --x\n;\nSELECT `a\\`;\nSELECT 7/* c */8;\nSELECT 'multi\nline';  SELECT 10",
      "DELIMITER $$\nSELECT 4$$ SELECT 5 $$\nDELIMITER //\nSELECT 6 // SELECT 'x//y' //\n"
      "delimiter ;\r\nSELECT 11;\r\nSELECT 12;\r\n",
      // The client's backslash commands: go, clear, sandbox, delimiter, quit.
      "SELECT 1\\g SELECT 2;\nSELECT 3 \\c SELECT 4;\n/*M!999999\\- sandbox */\nSELECT 5;\n"
      "\\d $$\nSELECT 6$$\n\\d ;\nSELECT '\\g' \\G\nSELECT 7; \\q SELECT 8;\nSELECT 9;",
  };
  for (const std::string& script : scripts) {
    ScratchDatabase db("_cli");
    fs::path file = temp_.path() / "cli.sql";
    std::ofstream(file, std::ios::binary) << script;
    // Some statements are meant to fail, such as the unknown column in the second script. --force
    // makes the client go on, so the later ones are printed too.
    std::string printed =
        RunClient(fmt::format("mariadb -vvv --force --skip-column-names {} {} < '{}'", Login(),
                              db.name(), file.string()));
    std::vector<std::string> sent;
    const std::string rule = "--------------\n";
    // A statement stands between an opening and a closing dashed line. The text is cut before the
    // line break in front of the closing one, and the search resumes behind that line. Otherwise a
    // closing line would be taken for the next opening one and the output between statements for
    // SQL.
    for (std::size_t at = printed.find(rule); at != std::string::npos;) {
      std::size_t end = printed.find("\n" + rule, at + rule.size());
      if (end == std::string::npos) break;
      sent.push_back(printed.substr(at + rule.size(), end - at - rule.size()));
      at = printed.find(rule, end + 1 + rule.size());
    }
    std::vector<std::string> read;
    sql_text::ScriptReader reader(script);
    while (auto s = reader.Next()) read.push_back(s->text);
    // The client prints after reading the server's modes; this comparison runs without mode
    // changes, so the statements after a sql_mode change are compared by the import below.
    if (script == kSchemaScript) {
      // The marker statement itself is cut as well, so both lists end just before the first mode
      // change. A missing marker fails the test instead of leaving the list uncut.
      auto cut = std::find(sent.begin(), sent.end(), "SET sql_mode = 'ANSI_QUOTES'");
      ASSERT_NE(cut, sent.end());
      sent.erase(cut, sent.end());
      // The smaller size is used because resizing upwards would add empty statements. If the
      // reader found too few, the lists differ in length and the comparison fails.
      read.resize(std::min(read.size(), sent.size()));
    }
    EXPECT_EQ(read, sent);
  }
}

TEST_F(ImportReference, ScriptWithRoutinesImportsAsWithTheClient) {
  ScratchDatabase ours("_ours"), theirs("_theirs");
  ImportBothWays(kSchemaScript, ours, theirs);
  ExpectSameContents(ours, theirs);
  EXPECT_EQ(Scalar(ours.admin(), "SELECT GROUP_CONCAT(v ORDER BY id SEPARATOR '|') FROM `" +
                                     ours.name() + "`.`quoted names`"),
            "it's; \"fine\"|C:\\temp\\|after|tab\there; \\ end");
  // The script sets this name to an empty string, and the BEFORE UPDATE trigger replaces that with
  // the old name plus " (kept)". The value proves that the trigger was created whole.
  EXPECT_EQ(Scalar(ours.admin(), "SELECT name FROM `" + ours.name() + "`.customer WHERE id = 1"),
            "Ann (kept)");
  // The three add_order calls each insert one order, and the AFTER INSERT trigger writes one audit
  // row for each.
  EXPECT_EQ(Scalar(ours.admin(), "SELECT COUNT(*) FROM `" + ours.name() + "`.order_audit"), "3");
}

TEST_F(ImportReference, MariadbDumpFilesImportAsWithTheClient) {
  ScratchDatabase source("_src");
  // The source is filled by the client, so a fault in the app's import cannot reach the data that
  // the dumps are made from.
  ClientImport(kSchemaScript, source);
  mysql::Connection& admin = source.admin();
  source.Run("TRUNCATE order_audit");
  source.Run(
      "INSERT INTO order_audit (order_id, note) SELECT seq % 7, "
      "CONCAT('bulk ', seq, REPEAT(';''\\\\', seq % 5)) FROM seq_1_to_1000");
  const std::string options[] = {
      // The defaults (extended INSERTs, LOCK TABLES, DISABLE KEYS, view stand-ins) and more.
      "--routines --triggers --events",
      "--routines --triggers --events --skip-extended-insert --net-buffer-length=4096",
      "--skip-opt --routines --triggers",
  };
  for (const std::string& option : options) {
    SCOPED_TRACE(option);
    int code = 0;
    std::string dump =
        RunClient(fmt::format("mariadb-dump {} {} {}", Login(), option, source.name()), &code);
    ASSERT_EQ(code, 0);
    // Makes sure the dump really has routine bodies under another delimiter, which is what the
    // import has to cope with.
    ASSERT_NE(dump.find("DELIMITER ;;"), std::string::npos);
    // Declared inside the loop, so that each set of options is imported into fresh databases.
    ScratchDatabase ours("_ours"), theirs("_theirs");
    ImportBothWays(dump, ours, theirs);
    ExpectSameContents(ours, theirs);
    // A dump made without --events lacks the event, so it can match the client's import of the
    // same file but not the source.
    if (option.find("--events") != std::string::npos) {
      ExpectSame(Contents(ours.admin(), ours.name()), Contents(admin, source.name()));
    }
  }
}

TEST_F(ImportReference, DumpOfAnotherDatabaseLandsInTheWorkspace) {
  ScratchDatabase source("_src");
  source.Run("CREATE TABLE items (id INT PRIMARY KEY, name VARCHAR(20))");
  source.Run("INSERT INTO items VALUES (1, 'one'), (2, 'two')");
  int code = 0;
  // --databases writes CREATE DATABASE and USE into the dump, and --add-drop-database puts a DROP
  // DATABASE in front. Run as they stand, these would replace the source instead of filling the
  // workspace.
  std::string dump = RunClient(
      fmt::format("mariadb-dump {} --add-drop-database --databases {}", Login(), source.name()),
      &code);
  ASSERT_EQ(code, 0);
  ScratchDatabase workspace("_ws");
  ConnectionConfig target = SessionConfig("ref_ws", workspace.name());
  ASSERT_TRUE(service_.Connect(target).ok());
  // Asks first, without consent: the call succeeds, but reports that confirmation is needed and
  // which other database the script names.
  auto asked = service_.ImportDatabaseSQL(CallContext{}, target.id, dump, "", false);
  ASSERT_TRUE(asked.ok()) << asked.error().message;
  EXPECT_TRUE(asked->confirmationNeeded);
  EXPECT_EQ(asked->otherDatabase, source.name());
  // This row is not in the dump, so it marks the source. If the import dropped or refilled that
  // database, the row would be gone.
  source.Run("INSERT INTO items VALUES (3, 'added later')");
  auto imported = service_.ImportDatabaseSQL(CallContext{}, target.id, dump, "", true);
  service_.Disconnect(target.id);
  ASSERT_TRUE(imported.ok()) << imported.error().message;
  EXPECT_EQ(imported->leaving.size(), 3u) << "DROP DATABASE, CREATE DATABASE, USE";
  // The workspace has the two rows from the time of the dump, which shows that the tables landed
  // there with the USE statement left out.
  EXPECT_EQ(
      Scalar(workspace.admin(), "SELECT GROUP_CONCAT(id) FROM `" + workspace.name() + "`.items"),
      "1,2");
  EXPECT_EQ(Scalar(source.admin(), "SELECT GROUP_CONCAT(id) FROM `" + source.name() + "`.items"),
            "1,2,3");
}

}  // namespace
}  // namespace pellory::testing
