// SQL dump export beside mariadb-dump (one INSERT per row on both sides), and importing that dump
// in batches of 50 statements beside the mariadb client reading it. Run under
// tools/test-servers.sh:  pellory_bench_dump [export rows = 1000000] [import rows = 200000]

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <fmt/format.h>

#include "bench_db_env.h"
#include "file_text.h"
#include "service/sql_text/sql_split.h"

namespace {

using namespace pellory;
using namespace pellory::bench;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

// Makes two tables of the same shape, exports one to measure dumping and the other to get a script
// for measuring the import. The service does each job first, then the MariaDB tool does the same
// through the shell, and each side is timed once. Everything goes through one throwaway database
// and one temporary folder, both removed at the end. The second export is not timed, as it only
// supplies the text that both imports read.
template <typename Body>
double Seconds(Body&& body) {
  auto start = Clock::now();
  body();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Fills `rows` rows on the server from a sequence table. Every fifth t is NULL; the others repeat
// three characters, a t, a quote and a newline, so the dump has to escape text: row 23 holds them
// 3 times, 9 characters, and row 25 holds NULL.
void MakeTable(mysql::Connection& c, const std::string& name, long rows) {
  MustRun(c, "DROP TABLE IF EXISTS " + name);
  MustRun(c, "CREATE TABLE " + name +
                 " (id BIGINT PRIMARY KEY, i INT, f FLOAT, d DOUBLE, m DECIMAL(12,2), "
                 "s VARCHAR(64), t TEXT, dt DATETIME(6), b VARBINARY(16), e ENUM('x','y','z'))");
  MustRun(c, fmt::format("INSERT INTO {} SELECT seq, seq * 7, seq / 3, seq / 7, seq / 9, "
                         "CONCAT('name-', seq), IF(seq % 5 = 0, NULL, REPEAT('t''\\n', seq % 20)), "
                         "TIMESTAMPADD(MICROSECOND, seq * 12345, '2024-01-01'), UNHEX(MD5(seq)), "
                         "ELT(1 + seq % 3, 'x', 'y', 'z') FROM seq_1_to_{}",
                         name, rows));
}

}  // namespace

int main(int argc, char** argv) {
  const long export_rows = argc > 1 ? std::atol(argv[1]) : 1000000;
  const long import_rows = argc > 2 ? std::atol(argv[2]) : 200000;
  const std::string db = "pellory_bench_dump";
  const mysql::ConnectionParams admin = AdminParams();
  auto setup = OpenOrExit(admin);
  mysql::Connection& c = *setup;
  FreshDatabase(c, db);
  MakeTable(c, "mixed", export_rows);
  MakeTable(c, "small", import_rows);

  DBService service;
  const ConnectionConfig config = ConnectOrExit(service, admin, "bench", db);
  fs::path folder = fs::temp_directory_path() / "pellory-bench-dump";
  fs::create_directories(folder);
  // Read by both mariadb-dump and mariadb below, which are started without a password argument.
  setenv("MYSQL_PWD", admin.password.c_str(), 1);
  const std::string client_args =
      fmt::format("-h {} -P {} -u {}", admin.host, admin.port, admin.user);

  // Export: both write one INSERT per row of the same table to a file.
  fs::path ours_file = folder / "ours.sql";
  double ours = Seconds([&] {
    auto r = service.ExportDatabaseToFile(CallContext{}, config.id, ours_file.string(), {"mixed"},
                                          "bench");
    if (!r.error.empty()) {
      fmt::print(stderr, "export: {}\n", r.error);
      std::exit(1);
    }
  });
  // --single-transaction reads the table from one consistent snapshot instead of locking it. The
  // option --skip-extended-insert is what gives one INSERT per row; by default the tool packs many
  // rows into each.
  std::string dump_cli =
      fmt::format("mariadb-dump {} --skip-extended-insert --single-transaction {} mixed > {}",
                  client_args, db, (folder / "theirs.sql").string());
  double theirs = Seconds([&] {
    if (std::system(dump_cli.c_str()) != 0) std::exit(1);
  });
  // The shift turns bytes into whole MiB, rounded down.
  fmt::print(
      "dump export, {} rows: {:.2f} s ({} MB); mariadb-dump --skip-extended-insert: "
      "{:.2f} s ({} MB); ratio {:.2f}\n",
      export_rows, ours, fs::file_size(ours_file) >> 20, theirs,
      fs::file_size(folder / "theirs.sql") >> 20, ours / theirs);

  // Import: the same dump, one statement per round trip on both sides. Commits are not flushed
  // to disk on every statement during this part, for both sides alike.
  MustRun(c, "SET GLOBAL innodb_flush_log_at_trx_commit = 2");
  // Both imports go into the database that still holds this table, so the script has to replace
  // the table itself; otherwise the repeated ids would hit the primary key.
  fs::path small_file = folder / "small.sql";
  auto small = service.ExportDatabaseToFile(CallContext{}, config.id, small_file.string(),
                                            {"small"}, "bench");
  if (!small.error.empty()) return 1;
  // Read before the clock starts; the client's time below includes reading the file.
  std::string script = pellory::testing::Slurp(small_file);
  double imported = Seconds([&] {
    // Splitting is part of the timed work, since the client also has to find the statement ends in
    // its input.
    std::vector<std::string> statements = sql_text::SplitSQLStatements(script);
    for (std::size_t start = 0; start < statements.size(); start += 50) {
      std::string batch;
      // The bound clamps the last batch: 120 statements go out as 50, 50 and 20.
      for (std::size_t i = start; i < std::min(statements.size(), start + 50); ++i) {
        // Ends each statement again, so that the batch is a script the import can split.
        batch += statements[i] + ";\n";
      }
      auto r = service.ImportDatabaseSQL(CallContext{}, config.id, batch);
      if (!r.ok()) {
        fmt::print(stderr, "import: {}\n", r.error().message);
        std::exit(1);
      }
    }
  });
  std::string load_cli = fmt::format("mariadb {} {} < {}", client_args, db, small_file.string());
  double loaded = Seconds([&] {
    if (std::system(load_cli.c_str()) != 0) std::exit(1);
  });
  // 1 is InnoDB's default, a flush at each commit. The setting is global and would outlive this
  // process and its database.
  MustRun(c, "SET GLOBAL innodb_flush_log_at_trx_commit = 1");
  fmt::print(
      "import, {} rows in batches of 50: {:.2f} s; mariadb < dump.sql: {:.2f} s; "
      "ratio {:.2f}\n",
      import_rows, imported, loaded, imported / loaded);

  service.Disconnect(config.id);
  MustRun(c, "DROP DATABASE " + db);
  fs::remove_all(folder);
  return 0;
}
