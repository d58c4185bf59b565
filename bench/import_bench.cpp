// SQL import beside the mariadb client reading the same file: the app's own dump (one INSERT per
// row) and a mariadb-dump file (extended INSERTs), each loaded both ways into the same database,
// with the table's checksum checked after every load. Commits are not flushed to disk on every
// statement during the runs, for both sides alike. Run under tools/test-servers.sh:
//   pellory_bench_import [rows = 1000000]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "bench_db_env.h"
#include "file_text.h"

namespace {

using namespace pellory;
using namespace pellory::bench;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

// Measures how fast a dump loads through the app's service and through the mariadb client. It
// fills a table, notes its checksum, has the app and mariadb-dump each write that table to a file,
// and then loads both files through both paths, printing the median times. The checksum and both
// files must be made before the first load, because they are what each later load is compared with
// or reads from. A failed load or a differing checksum ends the run with exit code 1.
template <typename Body>
double Seconds(Body&& body) {
  auto start = Clock::now();
  body();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// CHECKSUM TABLE answers with the table's name and then the sum, hence column 1. A NULL sum, which
// the server gives for a missing table, becomes an empty string, and a failed query returns its
// error text, so neither equals a real sum. The remaining rows are read off before returning, as
// the caller uses the connection again.
std::string Checksum(mysql::Connection& c, const std::string& table) {
  auto stream = c.Query("CHECKSUM TABLE " + table);
  if (!stream.ok()) return stream.error().message;
  auto next = stream->Next();
  std::string sum = next.ok() && *next ? std::string(stream->value(1).value_or("")) : "";
  while (next.ok() && *next) next = stream->Next();
  return sum;
}

}  // namespace

int main(int argc, char** argv) {
  const long rows = argc > 1 ? std::atol(argv[1]) : 1000000;
  const std::string db = "pellory_bench_import";
  const mysql::ConnectionParams admin = AdminParams();
  auto setup = OpenOrExit(admin);
  mysql::Connection& c = *setup;
  FreshDatabase(c, db);
  MustRun(c,
          "CREATE TABLE mixed (id BIGINT PRIMARY KEY, i INT, d DOUBLE, m DECIMAL(12,2), "
          "s VARCHAR(64), t TEXT, dt DATETIME(6), b VARBINARY(16))");
  MustRun(c, fmt::format("INSERT INTO mixed SELECT seq, seq * 7, seq / 7, seq / 9, "
                         "CONCAT('name-', seq), IF(seq % 5 = 0, NULL, REPEAT('t''\\n', seq % 20)), "
                         "TIMESTAMPADD(MICROSECOND, seq * 12345, '2024-01-01'), UNHEX(MD5(seq)) "
                         "FROM seq_1_to_{}",
                         rows));
  const std::string table = db + ".mixed";
  const std::string expected = Checksum(c, table);

  DBService service;
  const ConnectionConfig config = ConnectOrExit(service, admin, "bench", db);
  fs::path folder = fs::temp_directory_path() / "pellory-bench-import";
  fs::create_directories(folder);
  // Both mariadb-dump and the mariadb client inherit this through the shell, so neither command
  // line carries the password.
  setenv("MYSQL_PWD", admin.password.c_str(), 1);
  const std::string client_args =
      fmt::format("-h {} -P {} -u {}", admin.host, admin.port, admin.user);

  fs::path ours_file = folder / "ours.sql";
  auto exported =
      service.ExportDatabaseToFile(CallContext{}, config.id, ours_file.string(), {"mixed"}, "b");
  if (!exported.error.empty()) {
    fmt::print(stderr, "export: {}\n", exported.error);
    return 1;
  }
  fs::path theirs_file = folder / "mariadb-dump.sql";
  // Without --skip-extended-insert, mariadb-dump packs many rows into each INSERT, which makes
  // this the second kind of file to load.
  std::string dump_cli =
      fmt::format("mariadb-dump {} {} mixed > {}", client_args, db, theirs_file.string());
  if (std::system(dump_cli.c_str()) != 0) return 1;

  // With 2, InnoDB writes its log at each commit but flushes it to disk only about once a second.
  // The variable exists only globally, so it covers the app's session and the client's alike.
  MustRun(c, "SET GLOBAL innodb_flush_log_at_trx_commit = 2");
  // The file is read into memory before the clock starts, and the checksum is taken after it
  // stops, so the time covers the service call alone. A request for confirmation counts as a
  // failure, since nobody is here to answer it.
  auto import_app = [&](const fs::path& file) {
    std::string script = pellory::testing::Slurp(file);
    double s = Seconds([&] {
      auto r = service.ImportDatabaseSQL(CallContext{}, config.id, script, "", false);
      if (!r.ok() || r->confirmationNeeded) {
        fmt::print(stderr, "import: {}\n", r.ok() ? "asked for confirmation" : r.error().message);
        std::exit(1);
      }
    });
    if (Checksum(c, table) != expected) {
      fmt::print(stderr, "import of {} changed the rows\n", file.string());
      std::exit(1);
    }
    return s;
  };
  // The time includes starting the shell and the client, logging in and reading the file. As in
  // import_app, the checksum stays outside it.
  auto import_client = [&](const fs::path& file) {
    std::string cli = fmt::format("mariadb {} {} < {}", client_args, db, file.string());
    double s = Seconds([&] {
      if (std::system(cli.c_str()) != 0) std::exit(1);
    });
    if (Checksum(c, table) != expected) {
      fmt::print(stderr, "mariadb < {} changed the rows\n", file.string());
      std::exit(1);
    }
    return s;
  };
  // Each side runs in turns and the medians are compared, so neither gets the quieter server;
  // the one-INSERT-per-row file runs once (the client takes minutes on it).
  struct Load {
    const char* label;
    fs::path file;
    int runs;
  };
  for (const Load& load : {Load{"the app's dump (one INSERT per row)", ours_file, 1},
                           Load{"a mariadb-dump file (extended INSERTs)", theirs_file, 3}}) {
    std::vector<double> app, client;
    for (int run = 0; run < load.runs; ++run) {
      app.push_back(import_app(load.file));
      client.push_back(import_client(load.file));
    }
    std::sort(app.begin(), app.end());
    std::sort(client.begin(), client.end());
    // A single run gives index 0 and three runs give index 1. The factor printed is client time
    // over app time: 20 s for the app and 50 s for the client print 2.50x, and a value below 1
    // means the client was faster.
    const double a = app[app.size() / 2], b = client[client.size() / 2];
    fmt::print("import of {}, {} rows, {} MB: {:.2f} s; mariadb < file: {:.2f} s; {:.2f}x faster\n",
               load.label, rows, fs::file_size(load.file) >> 20, a, b, b / a);
  }
  // Back to 1, the server's default, which flushes the log at every commit.
  MustRun(c, "SET GLOBAL innodb_flush_log_at_trx_commit = 1");

  service.Disconnect(config.id);
  MustRun(c, "DROP DATABASE " + db);
  fs::remove_all(folder);
  return 0;
}
