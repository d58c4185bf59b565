// ExecuteQuery wall time beside the mariadb command-line client on the same query, and a
// table without LIMIT beside the same with LIMIT 10001. Run under tools/test-servers.sh.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "bench_db_env.h"
#include "util/json_text.h"

namespace {

using namespace pellory;
using namespace pellory::bench;
using Clock = std::chrono::steady_clock;

}  // namespace

// Builds two tables in a fresh database through one admin connection, then queries them through a
// service session of its own. The small wide table is read by the service and by the command-line
// client, 15 runs each, and the medians are compared. The large narrow table is read by the
// service alone, with and without a LIMIT. The tables must be filled before the session is timed,
// and the session is closed before its database is dropped.
int main() {
  const std::string db = "pellory_bench_db";
  const mysql::ConnectionParams admin = AdminParams();
  auto setup = OpenOrExit(admin);
  mysql::Connection& c = *setup;
  FreshDatabase(c, db);
  MustRun(c,
          "CREATE TABLE mixed (id BIGINT PRIMARY KEY, i INT, u BIGINT UNSIGNED, f FLOAT, "
          "d DOUBLE, m DECIMAL(12,2), s VARCHAR(64), t TEXT, dt DATETIME(6), dd DATE, "
          "b VARBINARY(16), e ENUM('x','y','z'))");
  // The seq_1_to_N tables come from MariaDB's Sequence engine, so the server itself makes the rows
  // and none are sent from here.
  MustRun(c,
          "INSERT INTO mixed SELECT seq, seq * 7, seq * 1000003, seq / 3, seq / 7, seq / 9, "
          "CONCAT('name-', seq), REPEAT('t', seq % 200), "
          "TIMESTAMPADD(MICROSECOND, seq * 12345, '2024-01-01'), "
          "TIMESTAMPADD(DAY, seq % 3000, '2000-01-01'), UNHEX(MD5(seq)), "
          "ELT(1 + seq % 3, 'x', 'y', 'z') FROM seq_1_to_10000");
  MustRun(c, "CREATE TABLE big (id BIGINT PRIMARY KEY, v VARCHAR(32), n INT)");
  MustRun(c,
          "INSERT INTO big SELECT seq, CONCAT('value-', seq), seq % 1000 FROM "
          "seq_1_to_2000000");

  DBService service;
  const ConnectionConfig config = ConnectOrExit(service, admin, "bench", db);

  const std::string query = "SELECT * FROM mixed";
  std::size_t bytes = 0;
  double ours = MedianMs(15, [&] {
    QueryResult r = service.ExecuteQuery(CallContext{}, config.id, query);
    // What the bridge sends: the result as JSON text.
    bytes = DumpByteJson(Json(r)).size();
  });
  // The client started below inherits this variable, which keeps the password off its command
  // line.
  setenv("MYSQL_PWD", admin.password.c_str(), 1);
  // The shell sees the query inside single quotes, so the query must not contain one. Each timed
  // run also pays for starting a shell and the client and for logging in, while the service uses a
  // session that is already open.
  std::string cli = fmt::format("mariadb --batch -h {} -P {} -u {} {} -e '{}' > /dev/null",
                                admin.host, admin.port, admin.user, db, query);
  double theirs = MedianMs(15, [&] {
    if (std::system(cli.c_str()) != 0) std::exit(1);
  });
  fmt::print(
      "ExecuteQuery 10,000 x 12 (+ JSON, {} bytes): {:.1f} ms; mariadb --batch: {:.1f} ms; "
      "ratio {:.2f}\n",
      bytes, ours, theirs, ours / theirs);

  // Untimed pauses between runs, as between a person's queries: the connection a stopped
  // statement leaves behind is replaced in the background meanwhile.
  auto timed_then_paused = [&](const char* sql) {
    std::vector<double> ms;
    for (int i = 0; i < 7; ++i) {
      // With one run MedianMs returns just that run's time, which leaves the pause below outside
      // the clock.
      ms.push_back(MedianMs(1, [&] { (void)service.ExecuteQuery(CallContext{}, config.id, sql); }));
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    std::sort(ms.begin(), ms.end());
    // Seven runs, so index 3 is the true middle.
    return ms[ms.size() / 2];
  };
  double unlimited = timed_then_paused("SELECT * FROM big");
  double limited = timed_then_paused("SELECT * FROM big LIMIT 10001");
  fmt::print("2,000,000 rows without LIMIT: {:.1f} ms; with LIMIT 10001: {:.1f} ms; ratio {:.2f}\n",
             unlimited, limited, unlimited / limited);

  service.Disconnect(config.id);
  MustRun(c, "DROP DATABASE " + db);
  return 0;
}
