// DBService sessions against the real server: Connect, Disconnect, listing without a session.

#include <gtest/gtest.h>

#include <algorithm>

#include "db_test_env.h"
#include "driver/registry.h"
#include "service/db/db_service.h"

namespace pellory::testing {
namespace {

// Follows DBService sessions through connecting, reconnecting, failing to connect and
// disconnecting, and ends with the driver registry. To tell one pool from the next, ThreadIdOf
// asks the session for its server connection id, and ThreadAlive looks that id up in the process
// list over an admin connection of its own, so it can still answer once the session's pool is
// closed. There is no fixture: a test that opens a session builds the id from its scratch
// database's name and disconnects it itself.
std::string ThreadIdOf(DBService& service, const std::string& id) {
  QueryResult r = service.ExecuteQuery(CallContext{}, id, "SELECT CONNECTION_ID()");
  EXPECT_EQ(r.error, "");
  if (r.rows.size() != 1) return "";
  // The id is kept as text because ThreadAlive appends it to its SQL condition.
  return r.rows[0][0].dump();
}

// A live connection has one row in PROCESSLIST, so the count comes back as "1" or "0". If no admin
// connection could be made, the && stops before the pointer is read and the result is false.
bool ThreadAlive(const std::string& thread_id) {
  auto admin = AdminConnection();
  return admin && Scalar(*admin, "SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID = " +
                                     thread_id) != "0";
}

TEST(DBServiceSession, ConnectTwiceReplacesThePool) {
  ScratchDatabase db;
  DBService service;
  auto config = SessionConfig("conn1_" + db.name(), db.name());
  ASSERT_TRUE(service.Connect(config).ok());
  std::string before = ThreadIdOf(service, config.id);
  ASSERT_TRUE(service.Connect(config).ok());
  std::string after = ThreadIdOf(service, config.id);
  // A different id shows that the second Connect opened new connections instead of keeping the old
  // pool.
  EXPECT_NE(before, after);
  // The first pool was closed once the second was open.
  for (int i = 0; i < 100 && ThreadAlive(before); ++i) {
    // The server may drop the old thread a little after the client closes it, so the loop allows
    // up to 100 × 20 ms, two seconds. It can end by time as well, hence the check after it.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_FALSE(ThreadAlive(before));
  service.Disconnect(config.id);
}

TEST(DBServiceSession, WrongCredentialsLeaveTheOpenSessionWorking) {
  ScratchDatabase db;
  DBService service;
  auto config = SessionConfig("conn2_" + db.name(), db.name());
  ASSERT_TRUE(service.Connect(config).ok());
  // The copy keeps the id, so the failed login is aimed at the session that is already open; that
  // one must survive it.
  auto wrong = config;
  wrong.password = "not the password";
  Status failed = service.Connect(wrong);
  ASSERT_FALSE(failed.ok());
  EXPECT_NE(failed.error().message.find("Access denied"), std::string::npos)
      << failed.error().message;
  QueryResult r = service.ExecuteQuery(CallContext{}, config.id, "SELECT 1 + 1");
  EXPECT_EQ(r.error, "");
  ASSERT_EQ(r.rows.size(), 1u);
  // Compares with a JSON number; the string "2" would not be equal.
  EXPECT_EQ(r.rows[0][0], Json(2));
  service.Disconnect(config.id);
}

TEST(DBServiceSession, ErrorsWithoutASession) {
  DBService service;
  // Connect insists on a database name, while FetchAvailableDatabases further down accepts a
  // config without one.
  auto config = SessionConfig("x", "");
  Status empty_db = service.Connect(config);
  ASSERT_FALSE(empty_db.ok());
  EXPECT_EQ(empty_db.error().message, "database name is required");

  service.Disconnect("never-opened");  // nothing to do, nothing reported
  // error is a std::string so that it keeps its own copy: the results it is taken from are
  // temporaries that are gone before the loop runs. ExecuteQuery reports through a field of its
  // result and has its own wording.
  struct Case {
    const char* what;
    std::string error;
    const char* want;
  } cases[] = {
      {"GetDatabases", service.GetDatabases("none").error().message, "not connected"},
      {"GetTables", service.GetTables("none", "db").error().message, "not connected"},
      {"ListObjects", service.ListObjects(CallContext{}, "none", "db").error().message,
       "not connected"},
      {"ListForeignKeys", service.ListForeignKeys(CallContext{}, "none", "db", "t").error().message,
       "not connected"},
      {"ExecuteQuery", service.ExecuteQuery(CallContext{}, "none", "SELECT 1").error,
       "Not connected to any database"},
  };
  for (const auto& tc : cases) EXPECT_EQ(tc.error, tc.want) << tc.what;
}

TEST(DBServiceSession, DisconnectEndsTheSession) {
  ScratchDatabase db;
  DBService service;
  auto config = SessionConfig("conn3_" + db.name(), db.name());
  ASSERT_TRUE(service.Connect(config).ok());
  service.Disconnect(config.id);
  // A closed id answers with the same text as one that was never opened.
  EXPECT_EQ(service.ExecuteQuery(CallContext{}, config.id, "SELECT 1").error,
            "Not connected to any database");
}

TEST(DBServiceSession, FetchAvailableDatabasesNeedsNoSession) {
  ScratchDatabase db;
  DBService service;
  auto config = SessionConfig("listing", "");
  auto names = service.FetchAvailableDatabases(config);
  ASSERT_TRUE(names.ok()) << names.error().message;
  // Other databases may exist on the server, so the test searches for names and ignores their
  // position.
  EXPECT_NE(std::find(names->begin(), names->end(), db.name()), names->end());
  EXPECT_NE(std::find(names->begin(), names->end(), "information_schema"), names->end());
  // The listing used this config's id, yet no session may remain under it.
  EXPECT_EQ(service.GetDatabases("listing").error().message, "not connected");

  config.password = "wrong";
  auto refused = service.FetchAvailableDatabases(config);
  ASSERT_FALSE(refused.ok());
  EXPECT_NE(refused.error().message.find("Access denied"), std::string::npos);
}

TEST(DriverRegistry, KnowsOnlyMysql) {
  auto mysql = driver::Drivers().Get("mysql");
  ASSERT_TRUE(mysql.ok());
  EXPECT_EQ((*mysql)->Name(), "mysql");
  std::map<std::string, bool> all_true{{"listDatabases", true},
                                       {"listTables", true},
                                       {"listObjects", true},
                                       {"listForeignKeys", true}};
  // Map equality is strict both ways: a capability that is added, missing or false fails the test.
  EXPECT_EQ((*mysql)->Capabilities(), all_true);
  auto missing = driver::Drivers().Get("postgres \"x\"");
  ASSERT_FALSE(missing.ok());
  // The driver name is quoted and its inner quotes are escaped, so the actual message reads
  // "postgres \"x\"" with single backslashes; the C++ literal escapes them once more.
  EXPECT_EQ(missing.error().message, "driver \"postgres \\\"x\\\"\" is not registered");
}

}  // namespace
}  // namespace pellory::testing
