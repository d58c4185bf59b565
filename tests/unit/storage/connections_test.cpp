/*
 * Covers saving and loading the connection list, including how passwords look on disk. A save
 * replaces the whole list in one step, and a load returns it ordered by id with the passwords in
 * plain form. The side handle reads the rows as stored, or plants rows the store did not write,
 * such as plain passwords, malformed JSON and passwords protected under another key. Tests that
 * plant rows go through the file, so they depend on the table already existing.
 */
#include <gtest/gtest.h>

#include "store_fixture.h"

namespace pellory::testing {
namespace {

using Connections = StoreTest;

ConnectionConfig Connection(std::string id, std::string password = "",
                            std::string sshPassword = "") {
  ConnectionConfig c;
  c.id = std::move(id);
  // Reads c.id and not the parameter, which has been moved from by now.
  c.name = "conn " + c.id;
  c.host = "127.0.0.1";
  c.port = "3306";
  c.user = "root";
  c.password = std::move(password);
  c.sshPassword = std::move(sshPassword);
  c.sshPort = "22";
  return c;
}

TEST_F(Connections, SaveReplacesTheListAndLoadOrdersById) {
  struct Case {
    const char* name;
    std::vector<ConnectionConfig> saved;
    std::vector<std::string> loadedIds;
  };
  ConnectionConfig full = Connection("1700000000003", "pw", "sshpw");
  full.color = "#ff0000";
  full.isReadOnly = true;
  full.recentDatabases = {{"shop", 5}};
  full.starredDatabases = {"shop"};
  full.useSsh = true;
  // The cases share one table and run in order, so each save also has to clear what the case
  // before it left. The empty id sorts ahead of "1", as text does.
  const Case cases[] = {
      {"larger id saved first loads second",
       {Connection("1700000000002"), Connection("1700000000001")},
       {"1700000000001", "1700000000002"}},
      {"a new list replaces the old one", {full}, {"1700000000003"}},
      {"an empty id is a valid key", {Connection(""), Connection("1")}, {"", "1"}},
      {"an empty list empties the table", {}, {}},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(store().SaveConnections(c.saved).ok()) << c.name;
    auto loaded = store().LoadConnections();
    ASSERT_TRUE(loaded.ok()) << c.name;
    std::vector<std::string> ids;
    for (const auto& config : *loaded) ids.push_back(config.id);
    EXPECT_EQ(ids, c.loadedIds) << c.name;
    for (const auto& config : *loaded) {
      auto original = std::find_if(c.saved.begin(), c.saved.end(),
                                   [&](const ConnectionConfig& s) { return s.id == config.id; });
      // Stops the test before the line below can dereference the end iterator.
      ASSERT_NE(original, c.saved.end());
      EXPECT_EQ(config, *original) << c.name << ": every field comes back, passwords in plain";
    }
  }
}

TEST_F(Connections, DuplicateIdFailsAndKeepsThePreviousList) {
  const std::vector<ConnectionConfig> previous = {Connection("1", "a"), Connection("2", "b")};
  ASSERT_TRUE(store().SaveConnections(previous).ok());
  // The old rows are cleared and "3" and the first "9" inserted before the second "9" breaks the
  // unique key. Getting "1" and "2" back shows that the clearing and the inserts share one
  // transaction.
  EXPECT_TRUE(
      FailsWith(store().SaveConnections({Connection("3"), Connection("9"), Connection("9")}),
                "insert connection 9: UNIQUE constraint failed: connections.id"));
  EXPECT_EQ(*store().LoadConnections(), previous);
}

TEST_F(Connections, StoredDocumentOmitsEmptyOptionalKeysAndHidesPasswords) {
  ConnectionConfig plain = Connection("1700000000001", "hunter2", "tunnel-secret");
  ASSERT_TRUE(store().SaveConnections({plain}).ok());
  Rows rows = side().Query("SELECT id, config_json FROM connections");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0][0], "1700000000001");
  Json stored = Json::parse(rows[0][1]);
  for (const char* key : {"isReadOnly", "color", "recentDatabases", "baseConnId", "lastAccessed",
                          "starredDatabases"}) {
    EXPECT_FALSE(stored.contains(key)) << key;
  }
  for (const char* key : {"useSsh", "sshHost", "sshPort", "sshUser", "sshKeyPath", "sshPassword"}) {
    EXPECT_TRUE(stored.contains(key)) << key;
  }
  // Searches the whole document and not just the password keys, so a secret written under some
  // other key would also be found.
  EXPECT_FALSE(Contains(rows[0][1], "hunter2"));
  EXPECT_FALSE(Contains(rows[0][1], "tunnel-secret"));
  // The prefix marks a value as protected, which lets the loader tell it from a plain password
  // kept in the same key.
  EXPECT_TRUE(stored["password"].get<std::string>().starts_with(storage::kProtectedPrefix));
  EXPECT_TRUE(stored["sshPassword"].get<std::string>().starts_with(storage::kProtectedPrefix));

  auto loaded = store().LoadConnections();
  ASSERT_TRUE(loaded.ok());
  EXPECT_FALSE(loaded->front().isReadOnly);
  EXPECT_EQ(loaded->front().color, "");
  EXPECT_TRUE(loaded->front().recentDatabases.empty());
  EXPECT_EQ(loaded->front().password, "hunter2");
  EXPECT_EQ(loaded->front().sshPassword, "tunnel-secret");
}

TEST_F(Connections, EmptyPasswordsAreStoredEmpty) {
  ASSERT_TRUE(store().SaveConnections({Connection("1")}).ok());
  Json stored = Json::parse(side().Query("SELECT config_json FROM connections")[0][0]);
  // An empty password is stored as it is, without the prefix, so there is nothing to decrypt on
  // load.
  EXPECT_EQ(stored["password"], "");
  EXPECT_EQ(stored["sshPassword"], "");
}

// The byte-preserving JSON reader's own message for text it cannot parse.
std::string ParseMessage(const std::string& text) {
  // If the text parsed after all, "parsed" would end up in the expected message and the comparison
  // would fail visibly.
  auto parsed = ParseByteJson(text);
  return parsed.ok() ? "parsed" : JsonErrorText(parsed.error().message);
}

TEST_F(Connections, RowsWrittenByHandLoad) {
  ASSERT_TRUE(store().HasDatabase());
  struct Case {
    const char* name;
    std::string json;
    std::optional<std::string> error;  // nullopt: loads
  };
  // A password without the prefix is taken as plain text. The expected text for cut-off JSON is
  // built from the parser's own message, so the test does not depend on the library's wording.
  const Case cases[] = {
      {"plain password loads as it is",
       R"({"id":"1","name":"old","password":"plain-pw","sshPassword":"ssh-plain","extra":1})",
       std::nullopt},
      {"not json", R"({"id":"1",)", "unmarshal connection: " + ParseMessage(R"({"id":"1",)")},
      {"wrong type", R"({"id":"1","port":3306})",
       "unmarshal connection: key \"port\" must be a string, but is number"},
  };
  for (const auto& c : cases) {
    SideHandle db = side();
    db.Exec("DELETE FROM connections");
    // The JSON is pasted between single quotes, so a case must not contain a single quote itself.
    db.Exec("INSERT INTO connections VALUES ('1', '" + c.json + "')");
    auto loaded = store().LoadConnections();
    if (c.error) {
      EXPECT_TRUE(FailsWith(loaded, *c.error)) << c.name;
      continue;
    }
    ASSERT_TRUE(loaded.ok()) << c.name << ": " << loaded.error().message;
    EXPECT_EQ(loaded->front().password, "plain-pw");
    EXPECT_EQ(loaded->front().sshPassword, "ssh-plain");
    EXPECT_EQ(loaded->front().name, "old");
  }
}

TEST_F(Connections, PasswordsOfAnotherAccountLoadEmptyAndTheRestStillLoads) {
  ASSERT_TRUE(store().SaveConnections({Connection("1", "mine", "mine-ssh")}).ok());
  // Keeps the raw row, with passwords protected under the first key, because the save under the
  // second key replaces the list.
  const std::string foreign = side().Query("SELECT config_json FROM connections")[0][0];
  store_.reset();
  // Another account: same store file, a different key.
  std::filesystem::remove_all(keyDir());
  {
    auto other = Open();
    // The key directory is gone, so this save protects "theirs" with a new key.
    ASSERT_TRUE(other->SaveConnections({Connection("2", "theirs")}).ok());
  }
  SideHandle db = side();
  db.Exec("INSERT INTO connections VALUES ('1', '" + foreign + "')");

  ::testing::internal::CaptureStderr();
  // Both loads run inside one capture, so a warning repeated by the second load would be seen.
  auto first = store().LoadConnections();
  auto second = store().LoadConnections();
  std::string log = ::testing::internal::GetCapturedStderr();

  ASSERT_TRUE(first.ok());
  ASSERT_EQ(first->size(), 2u);
  // Ordered by id, row "1" is the planted one: its passwords come back empty while its name
  // survives. Row "2" was written under the current key and decrypts normally.
  EXPECT_EQ((*first)[0].password, "");
  EXPECT_EQ((*first)[0].sshPassword, "");
  EXPECT_EQ((*first)[0].name, "conn 1");
  EXPECT_EQ((*first)[1].password, "theirs");
  EXPECT_EQ(*second, *first);
  const std::string message = "could not be decrypted";
  auto at = log.find(message);
  EXPECT_NE(at, std::string::npos) << log;
  // Searches again from just past the first hit; a second hit means that the warning was repeated.
  EXPECT_EQ(log.find(message, at + 1), std::string::npos) << "said more than once: " << log;
}

}  // namespace
}  // namespace pellory::testing
