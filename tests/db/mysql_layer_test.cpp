// The libmariadb layer against the real server: session settings, pool, kill on stop.

#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <set>
#include <stop_token>
#include <thread>

#include <gtest/gtest.h>

#include "db_test_env.h"
#include "mysql/cancel.h"
#include "mysql/pool.h"
#include "mysql/query_rows.h"
#include "service/db/db_service.h"

namespace pellory::testing {
namespace {

TEST(MysqlConnection, SessionSettings) {
  auto c = mysql::Connection::Open(AdminParams());
  ASSERT_TRUE(c.ok()) << c.error().message;
  struct Case {
    const char* sql;
    const char* want;
  } cases[] = {
      // The server's zone, as `mariadb` sessions get it.
      {"SELECT @@session.time_zone = @@global.time_zone", "1"},
      {"SELECT @@session.character_set_client", "utf8mb4"},
      {"SELECT @@session.character_set_results", "utf8mb4"},
  };
  // Each double dereference goes from the result to the owning pointer and on to the connection.
  for (const auto& tc : cases) EXPECT_EQ(Scalar(**c, tc.sql), tc.want) << tc.sql;
}

TEST(MysqlConnection, RefusesSeveralStatementsAndLocalFiles) {
  auto c = mysql::Connection::Open(AdminParams());
  ASSERT_TRUE(c.ok()) << c.error().message;
  // The statements share one connection on purpose: each must fail without leaving it unusable,
  // which the closing SELECT checks.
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
  // The values cover a quote, a backslash before a quote, a NUL byte and an invalid UTF-8 byte
  // right before a quote. The NUL case passes its length, 8, or the string would stop after "nul".
  for (std::string value : {std::string("it's"), std::string("back\\slash'); DROP TABLE x; --"),
                            std::string("nul\0byte", 8), std::string("\xFF\x27")}) {
    // Comparing in hex keeps NUL and invalid bytes out of the returned text: "it's" must come back
    // as 69742773. Upper case matches what the server's HEX() returns.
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
    // Holding all three leases at once forces three different connections. They go back to the
    // pool together when this scope ends.
    std::vector<mysql::Lease> leases;
    for (int i = 0; i < 3; ++i) {
      auto lease = (*pool)->Acquire();
      ASSERT_TRUE(lease.ok()) << lease.error().message;
      first.insert((*lease)->thread_id());
      leases.push_back(std::move(lease).value());
    }
  }
  std::set<unsigned long> second;
  // Kept outside the loop so that these leases are also held together; otherwise one idle
  // connection could serve all three rounds.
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
  // Equality checks both directions: fewer would mean that idle connections are not reused, more
  // would mean that the pool kept too many.
  EXPECT_EQ(reused.size(), mysql::Pool::kMaxIdle);
}

TEST(MysqlPool, AnAbandonedStatementsConnectionIsReplacedInTheBackground) {
  auto pool = mysql::Pool::Open(AdminParams());
  ASSERT_TRUE(pool.ok()) << pool.error().message;
  {
    auto lease = (*pool)->Acquire();
    ASSERT_TRUE(lease.ok()) << lease.error().message;
    // The pool's one connection is out on lease, so an idle one seen later must have been added
    // after this point.
    EXPECT_EQ((*pool)->idle_count(), 0u);
    // The table name carries a database because AdminParams() selects none. Only one of the
    // million rows is read, which leaves the result unfinished and the connection unable to take
    // another statement.
    auto stream = (*lease)->Query("SELECT seq FROM mysql.seq_1_to_1000000");
    ASSERT_TRUE(stream.ok()) << stream.error().message;
    ASSERT_TRUE(stream->Next().ok());
    mysql::AbandonStatement(*lease, *stream);
  }
  // Nobody asks for a connection, yet one is ready for the next statement.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // Watches the idle count without calling Acquire, which might open a connection itself and hide
  // whether the background work did it.
  while ((*pool)->idle_count() == 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_EQ((*pool)->idle_count(), 1u);
  auto next = (*pool)->Acquire();
  ASSERT_TRUE(next.ok()) << next.error().message;
  // The ping shows that the waiting connection is live and not the abandoned one still busy with
  // its rows.
  EXPECT_TRUE((*next)->Ping().ok());
}

TEST(MysqlPool, ClosedPoolRefusesNewWork) {
  auto pool = mysql::Pool::Open(AdminParams());
  ASSERT_TRUE(pool.ok()) << pool.error().message;
  (*pool)->Close();
  // A closed pool must answer with an error at once, not wait or connect again.
  auto lease = (*pool)->Acquire();
  ASSERT_FALSE(lease.ok());
  EXPECT_EQ(lease.error().message, "sql: database is closed");
}

TEST(MysqlPool, OpenReportsTheLoginError) {
  auto params = AdminParams();
  params.password = "wrong";
  // The wrong password surfaces here, so opening a pool already logs in and does not leave that to
  // the first Acquire.
  auto pool = mysql::Pool::Open(params);
  ASSERT_FALSE(pool.ok());
  EXPECT_NE(pool.error().message.find("Access denied"), std::string::npos) << pool.error().message;
}

TEST(MysqlCancel, StopKillsTheRunningStatement) {
  auto pool = mysql::Pool::Open(AdminParams());
  ASSERT_TRUE(pool.ok()) << pool.error().message;
  std::stop_source source;
  // Sleeps 61 seconds where the ExecuteQuery test sleeps 60, so the two never match each other's
  // text in the process list when run side by side. The source is declared first because the
  // thread holds a reference to it.
  std::jthread stopper = StopWhenRunning(source, "SELECT SLEEP(61)");
  // The first callback supplies the SQL for the connection it is given, and the second receives
  // the result stream and here accepts it untouched.
  Status outcome = mysql::QueryRows(
      **pool, source.get_token(),
      [](mysql::Connection&) { return std::string("SELECT SLEEP(61)"); },
      [](const mysql::ResultStream&) { return Ok(); });
  stopper.join();
  ASSERT_FALSE(outcome.ok());
  EXPECT_EQ(outcome.error().message, mysql::kStoppedMessage);
  EXPECT_EQ(RunningCount("SELECT SLEEP(61)"), "0");
}

TEST(MysqlPool, AtMostEightOpenAndWaitersCanBeStopped) {
  auto pool = mysql::Pool::Open(AdminParams());
  ASSERT_TRUE(pool.ok()) << pool.error().message;
  std::vector<mysql::Lease> leases;
  // Uses up every slot, so both Acquire calls below have to wait.
  for (std::size_t i = 0; i < mysql::Pool::kMaxOpen; ++i) {
    auto lease = (*pool)->Acquire();
    ASSERT_TRUE(lease.ok()) << lease.error().message;
    leases.push_back(std::move(lease).value());
  }
  std::stop_source stopped;
  auto refused =
      std::async(std::launch::async, [&] { return (*pool)->Acquire(stopped.get_token()); });
  auto waiting = std::async(std::launch::async, [&] { return (*pool)->Acquire(); });
  // A timeout here proves that the caller is blocked, not refused. It has no stop token, so only a
  // freed slot can release it.
  EXPECT_EQ(waiting.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
  stopped.request_stop();
  // Returns while all the leases are still held, so it is the stop that ends this wait.
  auto outcome = refused.get();
  ASSERT_FALSE(outcome.ok());
  EXPECT_EQ(outcome.error().message, mysql::kCancelledMessage);
  // A connection coming back (here a discarded one) lets the next caller in.
  leases.back().Discard();
  auto granted = waiting.get();
  ASSERT_TRUE(granted.ok()) << granted.error().message;
  EXPECT_TRUE(*granted);
}

TEST(MysqlPool, ASessionNeverHoldsMoreThanEightServerConnections) {
  ScratchDatabase db;
  DBService service;
  auto config = SessionConfig("bound_" + db.name(), db.name());
  ASSERT_TRUE(service.Connect(config).ok());
  const std::string sleep = "SELECT SLEEP(0.5)";
  std::atomic<int> peak{0};
  std::atomic<bool> done{false};
  // The watcher counts over admin connections of its own, outside the session's pool, so it does
  // not use up any of the slots it measures.
  std::jthread watcher([&] {
    while (!done) {
      int running = std::atoi(RunningCount(sleep).c_str());
      // Only this thread writes peak, so the separate load and store cannot lose an update.
      peak = std::max(peak.load(), running);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  });
  std::vector<std::future<QueryResult>> calls;
  // With eight slots, 20 sleeps of half a second run as roughly 8, 8 and 4, which gives the
  // watcher time to sample each group.
  for (int i = 0; i < 20; ++i) {
    calls.push_back(std::async(
        std::launch::async, [&] { return service.ExecuteQuery(CallContext{}, config.id, sleep); }));
  }
  for (auto& call : calls) EXPECT_EQ(call.get().error, "");
  // Must come before the join, since the watcher loops until it sees this flag.
  done = true;
  watcher.join();
  // Shows that calls really overlapped; without it the upper bound would also hold if they ran one
  // by one.
  EXPECT_GT(peak.load(), 1);
  EXPECT_LE(peak.load(), static_cast<int>(mysql::Pool::kMaxOpen));
  service.Disconnect(config.id);
}

TEST(MysqlConnection, ASilentServerEndsTheLogInWithAnError) {
  // Listens but never sends the server greeting, as a host that stopped answering.
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  // There is no accept: the kernel completes the TCP handshake for a listening socket, so the
  // client connects and then waits for a greeting.
  ASSERT_EQ(::listen(fd, 4), 0);
  // The port was left at zero for the kernel to choose a free one, and this reads back which it
  // took.
  ASSERT_EQ(::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length), 0);
  auto params = AdminParams();
  params.host = "127.0.0.1";
  params.port = ntohs(address.sin_port);
  // Keeps the wait for the missing greeting to about a second.
  params.connect_timeout_seconds = 1;
  auto opened = mysql::Connection::Open(params);
  ::close(fd);
  ASSERT_FALSE(opened.ok());
  EXPECT_NE(opened.error().message.find("Lost connection"), std::string::npos)
      << opened.error().message;
}

}  // namespace
}  // namespace pellory::testing
