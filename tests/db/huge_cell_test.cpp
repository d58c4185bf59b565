// A huge value is never held whole for display: the grid's read caps the row and says so, while
// the full-value read still gets all of it.

#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "private_mariadb.h"
#include "service/db/console_session.h"
#include "service/db/db_service.h"
#include "service/db/render_result.h"
#include "values/cell_value.h"

namespace pellory::testing {
namespace {

// The process's peak resident size in bytes since the last ResetPeak.
long long PeakResidentBytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with("VmHWM:")) return std::stoll(line.substr(6)) * 1024;
  }
  return -1;
}

void ResetPeak() {
  std::ofstream("/proc/self/clear_refs") << "5";
}

TEST(HugeCell, DisplayReadStaysSmallAndFullReadGetsEverything) {
  // The server must be able to send such a row at all.
  PrivateMariadb server({"--max-allowed-packet=1G"});
  ASSERT_TRUE(server.ok());
  ASSERT_TRUE(server.RootSql("CREATE DATABASE huge"));
  ConnectionConfig config;
  config.id = "huge";
  config.name = "huge";
  config.host = "127.0.0.1";
  config.port = std::to_string(server.port());
  config.user = PrivateMariadb::kUser;
  config.password = PrivateMariadb::kPassword;
  config.dbname = "huge";
  DBService service;
  ASSERT_TRUE(service.Connect(config).ok());
  auto run = [&](const std::string& sql) {
    return service.ExecuteQuery(CallContext{}, config.id, sql);
  };

  constexpr long long kCell = 600ll << 20;
  ResetPeak();
  const long long before = PeakResidentBytes();
  ASSERT_GT(before, 0);
  QueryResult huge = run("SELECT REPEAT('x', " + std::to_string(kCell) + ") AS big");
  const long long grown = PeakResidentBytes() - before;
  EXPECT_EQ(huge.error, db::kRowTooLargeMessage);
  EXPECT_TRUE(huge.rows.empty());
  std::printf("[ peak grew by %lld MB reading a %lld MB cell for display ]\n", grown >> 20,
              kCell >> 20);
  EXPECT_LT(grown, kCell / 4);

  // The session goes on, and rows under the cap show as always: cut for the grid.
  QueryResult big = run("SELECT REPEAT('y', 8 << 20) AS big, 1 AS n");
  ASSERT_EQ(big.error, "");
  ASSERT_EQ(big.rows.size(), 1u);
  EXPECT_EQ(big.rows[0][0], std::string(values::kCellByteLimit, 'y') + "\u2026 [8388608 bytes]");

  // The full-value read is not capped.
  QueryResult full =
      run("SELECT REPEAT('z', 80 << 20) AS big " + std::string(values::kFullCellsMarker));
  ASSERT_EQ(full.error, "");
  ASSERT_EQ(full.rows.size(), 1u);
  EXPECT_EQ(full.rows[0][0].get<std::string>().size(), std::size_t{80} << 20);

  // In a console the cap closes the console's connection: said at once, and the next
  // statement reopens the session and says so.
  auto console = [&](const std::string& sql) {
    return service.ExecuteConsoleQuery(CallContext{}, config.id, "c1", sql);
  };
  EXPECT_EQ(console("SET @before = 1").error, "");
  ConsoleResult capped = console("SELECT REPEAT('x', 100 << 20) AS big");
  EXPECT_EQ(capped.error, db::kRowTooLargeMessage);
  EXPECT_TRUE(capped.results.empty());
  ConsoleResult next = console("SELECT @before");
  ASSERT_EQ(next.error, "");
  EXPECT_EQ(next.notice, db::kConsoleReopened);
  service.Disconnect(config.id);
}

}  // namespace
}  // namespace pellory::testing
