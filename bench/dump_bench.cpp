// SQL dump export beside mariadb-dump (one INSERT per row on both sides). Run under
// tools/test-servers.sh:  pellory_bench_dump [export rows = 1000000]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "bench_db_env.h"

namespace {

using namespace pellory;
using namespace pellory::bench;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

// Fills one generated table in a throwaway database, has the app's service and the mariadb-dump
// program each write it to a file three times in turns, and prints both median times, the file
// sizes and the ratio. The table has to exist before either side starts, and the password has to
// be in the environment before the first shell command. A failed statement, export or command ends
// the run with exit code 1.
template <typename Body>
double Seconds(Body&& body) {
  auto start = Clock::now();
  body();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The rows come from seq_1_to_N, a virtual table of MariaDB's Sequence engine, so the server needs
// that engine. Row 7 gets i = 49, s = 'name-7', e = 'y' (1 + 7 % 3 = 2) and a t of seven copies of
// a letter, a quote and a newline; row 10, like every fifth row, gets a NULL t.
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

// Sorts its own copy, so the caller's list keeps its order. The list must not be empty; three
// values give index 1, the middle one.
double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const long export_rows = argc > 1 ? std::atol(argv[1]) : 1000000;
  const std::string db = "pellory_bench_dump";
  const mysql::ConnectionParams admin = AdminParams();
  auto setup = OpenOrExit(admin);
  mysql::Connection& c = *setup;
  FreshDatabase(c, db);
  MakeTable(c, "mixed", export_rows);

  DBService service;
  const ConnectionConfig config = ConnectOrExit(service, admin, "bench", db);
  fs::path folder = fs::temp_directory_path() / "pellory-bench-dump";
  fs::create_directories(folder);
  // The shell command inherits this and mariadb-dump reads the password from it, so the password
  // stays off the command line.
  setenv("MYSQL_PWD", admin.password.c_str(), 1);
  const std::string client_args =
      fmt::format("-h {} -P {} -u {}", admin.host, admin.port, admin.user);

  // Export: both write one INSERT per row of the same table to a file. Each side runs three
  // times, in turns, so that neither gets the quieter server (InnoDB still writes out the rows
  // just loaded); the medians are compared.
  fs::path ours_file = folder / "ours.sql";
  fs::path theirs_file = folder / "theirs.sql";
  std::string dump_cli =
      fmt::format("mariadb-dump {} --skip-extended-insert --single-transaction {} mixed > {}",
                  client_args, db, theirs_file.string());
  std::vector<double> ours_runs, theirs_runs;
  for (int round = 0; round < 3; ++round) {
    ours_runs.push_back(Seconds([&] {
      auto r = service.ExportDatabaseToFile(CallContext{}, config.id, ours_file.string(), {"mixed"},
                                            "bench");
      if (!r.error.empty()) {
        fmt::print(stderr, "export: {}\n", r.error);
        std::exit(1);
      }
    }));
    theirs_runs.push_back(Seconds([&] {
      if (std::system(dump_cli.c_str()) != 0) std::exit(1);
    }));
  }
  const double ours = Median(ours_runs);
  const double theirs = Median(theirs_runs);
  // Shifting by 20 bits gives whole MiB, rounded down. A ratio below 1 means the app was faster: 4
  // s against 8 s prints 0.50.
  fmt::print(
      "dump export, {} rows: {:.2f} s ({} MB); mariadb-dump --skip-extended-insert: "
      "{:.2f} s ({} MB); ratio {:.2f}\n",
      export_rows, ours, fs::file_size(ours_file) >> 20, theirs, fs::file_size(theirs_file) >> 20,
      ours / theirs);

  service.Disconnect(config.id);
  MustRun(c, "DROP DATABASE " + db);
  fs::remove_all(folder);
  return 0;
}
