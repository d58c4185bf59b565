// Server result export of 1,000,000 mixed rows: CSV beside `mariadb --batch -e … > file` on the
// same query (goal: at most 1.1 times its wall time), and JSON throughput in MB/s.
// Run under tools/test-servers.sh.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "bench_db_env.h"

namespace {

using namespace pellory;
using namespace pellory::bench;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

}  // namespace

// Fills one table of a million rows in a fresh database and has the service export the same query
// to a file, first as CSV and later as JSON. Between the two, the command-line client writes that
// query's rows to a file through the shell, which gives the CSV time its yardstick. Each figure is
// the median of five runs. File sizes are read while the folder still exists, and the session is
// closed before the database is dropped.
int main() {
  const std::string db = "pellory_bench_result_export";
  const int runs = 5;
  const mysql::ConnectionParams admin = AdminParams();
  auto setup = OpenOrExit(admin);
  mysql::Connection& c = *setup;
  FreshDatabase(c, db);
  MustRun(c,
          "CREATE TABLE mixed (id BIGINT PRIMARY KEY, i INT, u BIGINT UNSIGNED, f FLOAT, "
          "d DOUBLE, m DECIMAL(12,2), s VARCHAR(64), t TEXT, dt DATETIME(6), dd DATE, "
          "b VARBINARY(16), e ENUM('x','y','z'))");
  // The comma in s is the CSV separator, so that column needs quoting in each row, which the
  // client's tab-separated output does not.
  MustRun(c,
          "INSERT INTO mixed SELECT seq, seq * 7, seq * 1000003, seq / 3, seq / 7, seq / 9, "
          "CONCAT('name, ', seq), REPEAT('t', seq % 100), "
          "TIMESTAMPADD(MICROSECOND, seq * 12345, '2024-01-01'), "
          "TIMESTAMPADD(DAY, seq % 3000, '2000-01-01'), UNHEX(MD5(seq)), "
          "ELT(1 + seq % 3, 'x', 'y', 'z') FROM seq_1_to_1000000");

  DBService service;
  const ConnectionConfig config = ConnectOrExit(service, admin, "bench", db);

  const fs::path folder = fs::temp_directory_path() / "pellory-result-export-bench";
  fs::create_directories(folder);
  const std::string query = "SELECT * FROM mixed";
  auto export_to = [&](const std::string& format, const fs::path& path) {
    ExportFileResult r =
        service.ExportQueryToFile(CallContext{}, config.id, query, path.string(), format, "bench");
    // The row count is checked too, because an export that stopped early would look fast.
    if (!r.error.empty() || r.rowsExported != 1000000) {
      fmt::print(stderr, "{} export: {} ({} rows)\n", format, r.error, r.rowsExported);
      std::exit(1);
    }
  };

  const fs::path csv = folder / "ours.csv";
  double ours = MedianMs(runs, [&] { export_to("csv", csv); });
  // Passes the password to the client through its environment instead of its arguments.
  setenv("MYSQL_PWD", admin.password.c_str(), 1);
  const fs::path batch = folder / "mariadb.tsv";
  std::string cli = fmt::format("mariadb --batch -h {} -P {} -u {} {} -e '{}' > {}", admin.host,
                                admin.port, admin.user, db, query, batch.string());
  // Covers starting the shell and the client and logging in, on top of the query and the writing.
  double theirs = MedianMs(runs, [&] {
    if (std::system(cli.c_str()) != 0) std::exit(1);
  });
  // Sizes are in units of 1,000,000 bytes. The two formats differ in size for the same rows, so
  // both are shown beside the times.
  fmt::print(
      "CSV export of 1,000,000 rows x 12 columns ({:.1f} MB): {:.0f} ms; mariadb --batch > file "
      "({:.1f} MB): {:.0f} ms; ratio {:.2f} (goal <= 1.1)\n",
      fs::file_size(csv) / 1e6, ours, fs::file_size(batch) / 1e6, theirs, ours / theirs);

  const fs::path json = folder / "ours.json";
  double json_ms = MedianMs(runs, [&] { export_to("json", json); });
  // The size is that of the last run's file. With 250 MB in 500 ms the line below prints 250 / 0.5
  // = 500 MB/s.
  double megabytes = fs::file_size(json) / 1e6;
  fmt::print("JSON export of 1,000,000 rows: {:.1f} MB in {:.0f} ms = {:.1f} MB/s\n", megabytes,
             json_ms, megabytes / (json_ms / 1000));

  fs::remove_all(folder);
  service.Disconnect(config.id);
  MustRun(c, "DROP DATABASE " + db);
  return 0;
}
