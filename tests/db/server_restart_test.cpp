// A session outlives a restart of its server: the idle pooled connections the restart ended are
// noticed before they are lent, so the first statements afterwards succeed.

#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "mysql/cancel.h"
#include "private_mariadb.h"
#include "service/db/db_service.h"

namespace pellory::testing {
namespace {

TEST(ServerRestart, TheNextStatementsSucceed) {
  PrivateMariadb server;
  ASSERT_TRUE(server.ok());
  ASSERT_TRUE(server.RootSql("CREATE DATABASE restarted"));
  ConnectionConfig config;
  config.id = "restart";
  config.name = "restart";
  config.host = "127.0.0.1";
  config.port = std::to_string(server.port());
  config.user = PrivateMariadb::kUser;
  config.password = PrivateMariadb::kPassword;
  config.dbname = "restarted";
  DBService service;
  ASSERT_TRUE(service.Connect(config).ok());

  // Two statements at once leave two idle connections behind.
  std::vector<std::future<QueryResult>> calls;
  for (int i = 0; i < 2; ++i) {
    calls.push_back(std::async(std::launch::async, [&] {
      return service.ExecuteQuery(CallContext{}, config.id, "SELECT SLEEP(0.3)");
    }));
  }
  for (auto& call : calls) ASSERT_EQ(call.get().error, "");

  ASSERT_TRUE(server.Restart());
  for (int i = 0; i < 4; ++i) {
    QueryResult r = service.ExecuteQuery(CallContext{}, config.id, "SELECT 1");
    EXPECT_EQ(r.error, "") << "statement " << i;
  }
  // A stop still reaches the server: the kill connection is made anew.
  std::stop_source stop;
  auto stopped = std::async(std::launch::async, [&] {
    return service.ExecuteQuery(CallContext{stop.get_token()}, config.id, "SELECT SLEEP(30)");
  });
  for (int poll = 0;; ++poll) {
    ASSERT_LT(poll, 2000) << "the statement never started";
    QueryResult running = service.ExecuteQuery(
        CallContext{}, config.id,
        "SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE INFO = 'SELECT SLEEP(30)'");
    ASSERT_EQ(running.error, "");
    if (running.rows.at(0).at(0) == Json(1)) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  stop.request_stop();
  EXPECT_EQ(stopped.get().error, mysql::kStoppedMessage);
  service.Disconnect(config.id);
}

}  // namespace
}  // namespace pellory::testing
