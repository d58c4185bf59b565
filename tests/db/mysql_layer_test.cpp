// The libmariadb layer against the real server: session settings, pool, kill on stop.

#include <set>
#include <stop_token>
#include <thread>

#include <gtest/gtest.h>

#include "db_test_env.h"
#include "mysql/cancel.h"
#include "mysql/pool.h"
#include "mysql/query_rows.h"

namespace pellory::testing {
namespace {

TEST(MysqlConnection, SessionSettings) {
  auto c = mysql::Connection::Open(AdminParams());
  ASSERT_TRUE(c.ok()) << c.error().message;
  struct Case {
    const char* sql;
    const char* want;
  } cases[] = {
      {"SELECT @@session.time_zone", "+00:00"},
      {"SELECT @@session.character_set_client", "utf8mb4"},
      {"SELECT @@session.character_set_results", "utf8mb4"},
  };
  for (const auto& tc : cases) EXPECT_EQ(Scalar(**c, tc.sql), tc.want) << tc.sql;
}

TEST(MysqlConnection, RefusesSeveralStatementsAndLocalFiles) {
  auto c = mysql::Connection::Open(AdminParams());
  ASSERT_TRUE(c.ok()) << c.error().message;
  for (const char* sql : {"SELECT 1; SELECT 2",
                          "LOAD DATA LOCAL INFILE '/etc/hostname' INTO "
                          "TABLE mysql.user"}) {
    auto done = (*c)->Execute(sql);
    EXPECT_FALSE(done.ok()) << sql;
  }
  // Still usable afterwards.
  EXPECT_EQ(Scalar(**c, "SELECT 7"), "7");
}

TEST(MysqlConnection, LocalhostMeansTcp) {
  auto params = AdminParams();
  params.host = "127.0.0.1";
  auto c = mysql::Connection::Open(params);
  ASSERT_TRUE(c.ok()) << c.error().message;
  // The admin user exists for 127.0.0.1 and localhost; over TCP the server sees 127.0.0.1.
  EXPECT_EQ(Scalar(**c, "SELECT SUBSTRING_INDEX(USER(), '@', -1)"), "127.0.0.1");
}

TEST(MysqlConnection, QuoteEscapesThroughTheLibrary) {
  auto c = mysql::Connection::Open(AdminParams());
  ASSERT_TRUE(c.ok()) << c.error().message;
  for (std::string value : {std::string("it's"), std::string("back\\slash'); DROP TABLE x; --"),
                            std::string("nul\0byte", 8), std::string("\xFF\x27")}) {
    std::string hex;
    for (unsigned char ch : value) hex += fmt::format("{:02X}", ch);
    // The server reads back exactly the bytes that were quoted.
    EXPECT_EQ(Scalar(**c, "SELECT HEX(" + (*c)->Quote(value) + ")"), hex);
  }
}

TEST(MysqlPool, KeepsAtMostTwoIdleConnections) {
  auto pool = mysql::Pool::Open(AdminParams());
  ASSERT_TRUE(pool.ok()) << pool.error().message;
  std::set<unsigned long> first;
  {
    std::vector<mysql::Lease> leases;
    for (int i = 0; i < 3; ++i) {
      auto lease = (*pool)->Acquire();
      ASSERT_TRUE(lease.ok()) << lease.error().message;
      first.insert((*lease)->thread_id());
      leases.push_back(std::move(lease).value());
    }
  }
  std::set<unsigned long> second;
  std::vector<mysql::Lease> leases;
  for (int i = 0; i < 3; ++i) {
    auto lease = (*pool)->Acquire();
    ASSERT_TRUE(lease.ok()) << lease.error().message;
    second.insert((*lease)->thread_id());
    leases.push_back(std::move(lease).value());
  }
  std::set<unsigned long> reused;
  for (auto id : second) {
    if (first.contains(id)) reused.insert(id);
  }
  EXPECT_EQ(reused.size(), mysql::Pool::kMaxIdle);
}

TEST(MysqlPool, ClosedPoolRefusesNewWork) {
  auto pool = mysql::Pool::Open(AdminParams());
  ASSERT_TRUE(pool.ok()) << pool.error().message;
  (*pool)->Close();
  auto lease = (*pool)->Acquire();
  ASSERT_FALSE(lease.ok());
  EXPECT_EQ(lease.error().message, "sql: database is closed");
}

TEST(MysqlPool, OpenReportsTheLoginError) {
  auto params = AdminParams();
  params.password = "wrong";
  auto pool = mysql::Pool::Open(params);
  ASSERT_FALSE(pool.ok());
  EXPECT_NE(pool.error().message.find("Access denied"), std::string::npos) << pool.error().message;
}

TEST(MysqlCancel, StopKillsTheRunningStatement) {
  auto pool = mysql::Pool::Open(AdminParams());
  ASSERT_TRUE(pool.ok()) << pool.error().message;
  std::stop_source source;
  std::jthread stopper = StopWhenRunning(source, "SELECT SLEEP(61)");
  Status outcome = mysql::QueryRows(
      **pool, source.get_token(),
      [](mysql::Connection&) { return std::string("SELECT SLEEP(61)"); },
      [](const mysql::ResultStream&) { return Ok(); });
  stopper.join();
  ASSERT_FALSE(outcome.ok());
  EXPECT_EQ(outcome.error().message, mysql::kCancelledMessage);
  EXPECT_EQ(RunningCount("SELECT SLEEP(61)"), "0");
}

}  // namespace
}  // namespace pellory::testing
