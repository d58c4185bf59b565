// The libmariadb layer against a fake server that answers what a real one would not.

#include <gtest/gtest.h>

#include "fake_mysql_server.h"
#include "mysql/connection.h"

namespace pellory::testing {
namespace {

mysql::ConnectionParams FakeParams(const FakeMysqlServer& server) {
  mysql::ConnectionParams p;
  p.host = "127.0.0.1";
  p.port = server.port();
  p.user = "someone";
  p.password = "secret";
  p.connect_timeout_seconds = 5;
  return p;
}

// Answers the session set-up with OK and "SELECT rows" with a small result.
bool AnswerPlainly(FakeMysqlConnection& c, const std::string& query) {
  if (query == "SELECT rows") {
    return c.SendResult({{"a"}, {"b"}}, {{"1", std::nullopt}, {"two", "x"}});
  }
  if (query == "SELECT fails") return c.SendErr(1146, "42S02", "Table 'x.y' doesn't exist");
  if (query == "SELECT cut") {
    c.SendRaw(std::string("\x05\x00\x00\x01\x01", 5));  // a packet cut short, then the end
    return false;
  }
  if (query == "SELECT malformed") {
    // A column count, then a column definition that is one byte long.
    return c.SendPacket("\x01") && c.SendPacket("\x03");
  }
  return c.SendOk();
}

TEST(OddServer, PlainAnswersReachTheCaller) {
  FakeMysqlServer server(FakeLoginThen(AnswerPlainly));
  auto c = mysql::Connection::Open(FakeParams(server));
  ASSERT_TRUE(c.ok()) << c.error().message;

  auto stream = (*c)->Query("SELECT rows");
  ASSERT_TRUE(stream.ok()) << stream.error().message;
  ASSERT_EQ(stream->columns().size(), 2u);
  EXPECT_EQ(stream->columns()[1].name, "b");
  std::vector<std::pair<std::string, std::string>> seen;
  for (auto next = stream->Next(); next.ok() && *next; next = stream->Next()) {
    seen.emplace_back(std::string(stream->value(0).value_or("NULL")),
                      std::string(stream->value(1).value_or("NULL")));
  }
  EXPECT_EQ(seen, (std::vector<std::pair<std::string, std::string>>{{"1", "NULL"}, {"two", "x"}}));

  auto failed = (*c)->Execute("SELECT fails");
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error().message, "Table 'x.y' doesn't exist");
  EXPECT_FALSE((*c)->broken());

  // The session set-up reached the server before any statement of ours.
  auto queries = server.queries();
  ASSERT_FALSE(queries.empty());
  EXPECT_NE(queries.front().find("session_track_state_change"), std::string::npos)
      << queries.front();
}

TEST(OddServer, BrokenPacketBreaksTheConnection) {
  FakeMysqlServer server(FakeLoginThen(AnswerPlainly));
  for (const char* sql : {"SELECT cut", "SELECT malformed"}) {
    auto c = mysql::Connection::Open(FakeParams(server));
    ASSERT_TRUE(c.ok()) << c.error().message;
    auto done = (*c)->Execute(sql);
    EXPECT_FALSE(done.ok()) << sql;
    EXPECT_TRUE((*c)->broken()) << sql;
  }
}

TEST(OddServer, LogInFollowsAnAuthSwitch) {
  struct Case {
    const char* plugin;
    bool accepted;
  } cases[] = {{"mysql_native_password", true}, {"no_such_plugin", false}};
  for (const auto& tc : cases) {
    std::string answered;
    FakeMysqlServer server([&](FakeMysqlConnection& c) {
      if (!c.SendGreeting() || !c.ReadLogin()) return;
      if (!c.SendAuthSwitch(tc.plugin, std::string("01234567890123456789") + '\0')) return;
      auto reply = c.ReadPacket();
      if (!reply) return;
      answered = *reply;
      if (!c.SendOk()) return;
      while (auto query = c.ReadQuery()) {
        if (!query->empty() && !c.SendOk()) return;
      }
    });
    auto opened = mysql::Connection::Open(FakeParams(server));
    EXPECT_EQ(opened.ok(), tc.accepted) << tc.plugin;
    if (tc.accepted) {
      // The scrambled password for the new data: 20 bytes, never the password itself.
      EXPECT_EQ(answered.size(), 20u);
      EXPECT_EQ(answered.find("secret"), std::string::npos);
    } else {
      EXPECT_NE(opened.error().message.find("does not allow"), std::string::npos)
          << opened.error().message;
    }
  }
}

}  // namespace
}  // namespace pellory::testing
