// Stop: a call stopped while it waits for a connection runs nothing, one stopped after its
// statement went out is killed on the server, and one whose server went silent still ends.

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <future>
#include <mutex>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "db_test_env.h"
#include "fake_mysql_server.h"
#include "mysql/cancel.h"
#include "mysql/pool.h"
#include "service/db/db_service.h"
#include "service/db/read_query.h"

namespace pellory::testing {
namespace {

using namespace std::chrono_literals;

// Bounds every wait of these tests, so that a call that never ends fails instead of hanging.
constexpr auto kHang = 60s;

// A statement stopped after it was sent. The server may take its time over the kill (it does
// when several SLEEPs are killed at once); the socket is then cut and the kill lands later.
bool StoppedAfterSend(const std::string& error) {
  return error == mysql::kStoppedMessage || error == mysql::kCutOffMessage;
}

class StopSession : public ::testing::Test {
 protected:
  void SetUp() override {
    db_.Run("CREATE TABLE t (id INT PRIMARY KEY)");
    config_ = SessionConfig("stop_" + db_.name(), db_.name());
    Status connected = service_.Connect(config_);
    ASSERT_TRUE(connected.ok()) << connected.error().message;
  }
  void TearDown() override { service_.Disconnect(config_.id); }

  std::future<QueryResult> Start(const std::string& sql, std::stop_token stop) {
    return std::async(std::launch::async, [this, sql, stop] {
      return service_.ExecuteQuery(CallContext{stop}, config_.id, sql);
    });
  }
  bool RowExists(int id) {
    return Scalar(db_.admin(), fmt::format("SELECT COUNT(*) FROM {}.t WHERE id = {}",
                                           driver::QuoteIdentifier(db_.name()), id)) == "1";
  }
  // Waits until the server runs `statement` `count` times.
  bool WaitRunning(const std::string& statement, const std::string& count) {
    auto deadline = std::chrono::steady_clock::now() + kHang;
    while (RunningCount(statement) != count) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(10ms);
    }
    return true;
  }

  ScratchDatabase db_;
  DBService service_;
  ConnectionConfig config_;
};

TEST_F(StopSession, CallsStoppedWhileWaitingRunNothingAndSaySo) {
  // Every connection of the session busy.
  const std::string busy = "SELECT SLEEP(30)";
  std::vector<std::stop_source> busy_stops(mysql::Pool::kMaxOpen);
  std::vector<std::future<QueryResult>> busy_calls;
  for (auto& stop : busy_stops) busy_calls.push_back(Start(busy, stop.get_token()));
  ASSERT_TRUE(WaitRunning(busy, std::to_string(mysql::Pool::kMaxOpen)));

  // Stopped while they wait: none is sent.
  constexpr int kWaiting = 12;
  std::vector<std::stop_source> stops(kWaiting);
  std::vector<std::future<QueryResult>> inserts;
  for (int i = 0; i < kWaiting; ++i) {
    inserts.push_back(Start(fmt::format("INSERT INTO t VALUES ({})", i), stops[i].get_token()));
  }
  for (auto& stop : stops) stop.request_stop();
  for (int i = 0; i < kWaiting; ++i) {
    ASSERT_EQ(inserts[i].wait_for(kHang), std::future_status::ready);
    EXPECT_EQ(inserts[i].get().error, mysql::kNotSentMessage);
  }

  // Stopped just as a connection comes free: whatever the answer says is what happened.
  std::vector<std::stop_source> racing(mysql::Pool::kMaxOpen);
  std::vector<std::future<QueryResult>> raced;
  for (std::size_t i = 0; i < racing.size(); ++i) {
    raced.push_back(
        Start(fmt::format("INSERT INTO t VALUES ({})", 100 + i), racing[i].get_token()));
  }
  for (std::size_t i = 0; i < racing.size(); ++i) {
    racing[i].request_stop();
    busy_stops[i].request_stop();
  }
  for (auto& call : busy_calls) {
    ASSERT_EQ(call.wait_for(kHang), std::future_status::ready);
    std::string error = call.get().error;
    EXPECT_TRUE(StoppedAfterSend(error)) << error;
  }
  for (std::size_t i = 0; i < raced.size(); ++i) {
    ASSERT_EQ(raced[i].wait_for(kHang), std::future_status::ready);
    QueryResult r = raced[i].get();
    const int id = 100 + static_cast<int>(i);
    SCOPED_TRACE(id);
    if (r.error.empty()) {
      EXPECT_EQ(r.rowsAffected, 1);
      EXPECT_TRUE(RowExists(id));
    } else if (r.error == mysql::kNotSentMessage) {
      EXPECT_FALSE(RowExists(id));
    } else {
      EXPECT_TRUE(StoppedAfterSend(r.error)) << r.error;
    }
  }
  for (int i = 0; i < kWaiting; ++i) EXPECT_FALSE(RowExists(i)) << i;
  EXPECT_TRUE(WaitRunning(busy, "0"));
}

TEST_F(StopSession, AStatementStoppedAnyMomentDoesNotRunOn) {
  // Stops land before the lease, between lease and send, and while the statement runs.
  const std::string sleep = "SELECT SLEEP(60)";
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    std::stop_source stop;
    auto call = Start(sleep, stop.get_token());
    stop.request_stop();
    ASSERT_EQ(call.wait_for(kHang), std::future_status::ready);
    std::string error = call.get().error;
    EXPECT_TRUE(error == mysql::kNotSentMessage || StoppedAfterSend(error)) << error;
    // A killed statement leaves the process list at once; one that runs stays for a minute.
    EXPECT_TRUE(WaitRunning(sleep, "0"));
  }
}

// A server that answers the log-in and then goes silent in the middle of a result.
struct SilentCase {
  const char* name;
  bool answers_kill;  // else the kill connection goes silent too
  std::function<bool(FakeMysqlConnection&)> answer;
  // What the call may say: after one row it may still be reading when the stop comes, and end
  // by itself; a lone EOF leaves it waiting inside the client library until the cut.
  std::vector<std::string_view> said;
};

TEST(StopSilentServer, StopEndsTheCallAndDropsTheConnection) {
  auto one_row = [](FakeMysqlConnection& c) { return c.SendColumns({{"v"}}) && c.SendRow({"1"}); };
  auto lone_eof = [](FakeMysqlConnection& c) { return c.SendEof(); };
  const SilentCase cases[] = {
      {"one row, then silence; the kill is answered", true, one_row, {mysql::kStoppedMessage}},
      {"one row, then silence everywhere",
       false,
       one_row,
       {mysql::kStoppedMessage, mysql::kCutOffMessage}},
      {"a lone EOF; the kill is answered", true, lone_eof, {mysql::kStoppedMessage}},
      {"a lone EOF, then silence everywhere", false, lone_eof, {mysql::kCutOffMessage}},
  };

  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.name);
    std::mutex mutex;
    std::condition_variable changed;
    bool dropped = false;
    FakeMysqlServer server([&](FakeMysqlConnection& c) {
      if (!c.AcceptLogin()) return;
      while (auto query = c.ReadQuery()) {
        if (query->empty()) continue;
        if (*query == "SELECT stall") {
          if (tc.answer(c)) c.Stall();
          std::lock_guard lock(mutex);
          dropped = true;
          changed.notify_all();
          return;
        }
        if (query->starts_with("KILL") && !tc.answers_kill) {
          c.Stall();
          return;
        }
        if (!c.SendOk()) return;
      }
    });
    mysql::ConnectionParams params;
    params.host = "127.0.0.1";
    params.port = server.port();
    params.user = "someone";
    auto pool = mysql::Pool::Open(params);
    ASSERT_TRUE(pool.ok()) << pool.error().message;

    std::stop_source stop;
    auto call = std::async(std::launch::async,
                           [&] { return db::ReadQuery(stop.get_token(), **pool, "SELECT stall"); });
    ASSERT_TRUE(server.WaitForQueries([](const std::vector<std::string>& queries) {
      return std::find(queries.begin(), queries.end(), "SELECT stall") != queries.end();
    }));
    const auto stopped_at = std::chrono::steady_clock::now();
    stop.request_stop();
    ASSERT_EQ(call.wait_for(kHang), std::future_status::ready);
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - stopped_at);
    std::printf("[ %s ] ended %lld ms after the stop\n", tc.name,
                static_cast<long long>(took.count()));
    std::string error = call.get().error;
    EXPECT_NE(std::find(tc.said.begin(), tc.said.end(), error), tc.said.end()) << error;
    // The connection is closed, never kept for later work.
    std::unique_lock lock(mutex);
    EXPECT_TRUE(changed.wait_for(lock, kHang, [&] { return dropped; }));
    // The kill goes out as well, from the pool's kill sender.
    EXPECT_TRUE(server.WaitForQueries([](const std::vector<std::string>& queries) {
      return std::any_of(queries.begin(), queries.end(),
                         [](const std::string& q) { return q.starts_with("KILL CONNECTION "); });
    }));
  }
}

}  // namespace
}  // namespace pellory::testing
