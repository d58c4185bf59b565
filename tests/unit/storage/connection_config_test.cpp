/*
 * Pins how connection configs and other stored records turn into JSON and back. Full() supplies a
 * record with its optional keys filled and a default-constructed one supplies the sparse case;
 * tests encode them as text, ordered JSON and plain Json, then decode and compare whole records.
 * Decoding is checked for what it tolerates (missing, null and unknown keys) and for what it
 * refuses with a message naming the key. The last test applies similar checks to the history,
 * saved SQL, filter and recent-database records.
 */
#include "service/records/connection_config.h"

#include <gtest/gtest.h>

#include "store_fixture.h"
#include "util/json_text.h"

namespace pellory {
namespace {

// The optional keys need non-empty or true values here, because empty ones are left out of the
// text. recentDatabases lists zeta before alpha so that the alpha-first output shows the sorting.
// A change to these values also has to be made in the expected text of KeyOrderAndOmission.
ConnectionConfig Full() {
  ConnectionConfig c;
  c.id = "1700000000001";
  c.baseConnId = "base";
  c.name = "prod";
  c.host = "db.example";
  c.port = "3306";
  c.user = "app";
  c.password = "pw";
  c.dbname = "shop";
  c.color = "#5ea9c6";
  c.isReadOnly = true;
  c.lastAccessed = 1700000000123;
  c.starredDatabases = {"shop", "audit"};
  c.recentDatabases = {{"zeta", 2}, {"alpha", 1}};
  c.useSsh = true;
  c.sshHost = "bastion";
  c.sshPort = "22";
  c.sshUser = "ops";
  c.sshKeyPath = "/home/ops/.ssh/id";
  c.sshPassword = "sshpw";
  c.tlsMode = "verifyIdentity";
  c.tlsCaFile = "/etc/db/ca.pem";
  c.tlsCertFile = "/etc/db/client.pem";
  c.tlsKeyFile = "/etc/db/client.key";
  c.allowPublicKeyRetrieval = true;
  return c;
}

TEST(ConnectionConfigText, KeyOrderAndOmission) {
  struct Case {
    const char* name;
    ConnectionConfig config;
    std::string text;
  };
  ConnectionConfig minimal;
  minimal.id = "1";
  // The text is compared byte for byte, so a moved key fails even though the JSON would mean the
  // same.
  const Case cases[] = {
      {"empty optional keys are left out; ssh keys always present", minimal,
       R"({"id":"1","name":"","host":"","port":"","user":"","password":"","dbname":"",)"
       R"("useSsh":false,"sshHost":"","sshPort":"","sshUser":"","sshKeyPath":"","sshPassword":""})"},
      {"every key, in order, recent databases sorted", Full(),
       R"({"id":"1700000000001","baseConnId":"base","name":"prod","host":"db.example",)"
       R"("port":"3306","user":"app","password":"pw","dbname":"shop","color":"#5ea9c6",)"
       R"("isReadOnly":true,"lastAccessed":1700000000123,"starredDatabases":["shop","audit"],)"
       R"("recentDatabases":{"alpha":1,"zeta":2},"useSsh":true,"sshHost":"bastion",)"
       R"("sshPort":"22","sshUser":"ops","sshKeyPath":"/home/ops/.ssh/id","sshPassword":"sshpw",)"
       R"("tlsMode":"verifyIdentity","tlsCaFile":"/etc/db/ca.pem",)"
       R"("tlsCertFile":"/etc/db/client.pem","tlsKeyFile":"/etc/db/client.key",)"
       R"("allowPublicKeyRetrieval":true})"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ConnectionConfigText(c.config), c.text) << c.name;
    // The ordered JSON form agrees key for key.
    nlohmann::ordered_json ordered = c.config;
    // dump() writes compact JSON in insertion order, so a match means both encoders add the same
    // keys in the same order.
    EXPECT_EQ(ordered.dump(), c.text) << c.name;
    // And the text reads back into the same record.
    EXPECT_EQ(Json::parse(c.text).get<ConnectionConfig>(), c.config) << c.name;
  }
}

TEST(ConnectionConfigText, KeepsBytesThatAreNotUtf8) {
  ConnectionConfig c;
  // These two last bytes are not valid UTF-8, on which nlohmann's default dump() throws, so the
  // round trip goes through ConnectionConfigText and ParseByteJson instead.
  c.name = std::string("caf\xE9\xFF");
  auto parsed = ParseByteJson(ConnectionConfigText(c));
  ASSERT_TRUE(parsed.ok());
  EXPECT_EQ(parsed->get<ConnectionConfig>().name, c.name);
}

TEST(ConnectionConfigJson, DecodingRules) {
  struct Case {
    const char* name;
    Json input;
    ConnectionConfig expected;
  };
  ConnectionConfig withId;
  withId.id = "7";
  ConnectionConfig withFloatTime = withId;
  withFloatTime.lastAccessed = 1000;
  // The second case also has a null name, so a null string reads as empty just as the lists do.
  // Json holds 1e3 as a floating-point number, yet it decodes to lastAccessed 1000 because it has
  // no fraction.
  const Case cases[] = {
      {"missing keys take empty values", {{"id", "7"}}, withId},
      {"null lists and maps read as empty",
       {{"id", "7"},
        {"starredDatabases", nullptr},
        {"recentDatabases", nullptr},
        {"name", nullptr}},
       withId},
      {"unknown keys are dropped", {{"id", "7"}, {"legacyField", {1, 2}}}, withId},
      {"an integral float is an integer", {{"id", "7"}, {"lastAccessed", 1e3}}, withFloatTime},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.input.get<ConnectionConfig>(), c.expected) << c.name;
  }
}

TEST(ConnectionConfigJson, WrongTypesFailNamingTheKey) {
  struct Case {
    Json input;
    std::string fragment;
  };
  // 1.5 has a fraction and is refused, unlike the 1e3 accepted above. For recentDatabases the bad
  // value sits inside the map, but the message names the outer key.
  const Case cases[] = {
      {{{"port", 3306}}, "key \"port\" must be a string, but is number"},
      {{{"useSsh", "yes"}}, "key \"useSsh\" must be a boolean, but is string"},
      {{{"lastAccessed", 1.5}}, "key \"lastAccessed\" must be an integer, but is number"},
      {{{"starredDatabases", {1}}}, "key \"starredDatabases\" must be an array of strings"},
      {{{"recentDatabases", {{"db", "x"}}}}, "key \"recentDatabases\" must be a number"},
      {Json::array(), "ConnectionConfig must be an object, but is array"},
  };
  for (const auto& c : cases) {
    try {
      (void)c.input.get<ConnectionConfig>();
      // Reaching this line means nothing was thrown; without it a wrongly accepted value would
      // pass unnoticed.
      ADD_FAILURE() << c.input.dump() << " decoded";
    } catch (const Json::exception& e) {
      // Inside namespace pellory, testing means pellory::testing, so this is the fixture's
      // substring helper and not a GoogleTest matcher.
      EXPECT_TRUE(testing::Contains(e.what(), c.fragment)) << e.what();
    }
  }
}

TEST(ConnectionConfigJson, WireFormOmitsTheSameKeys) {
  ConnectionConfig minimal;
  // Plain Json sorts its keys, so only their presence is checked here; order is left to the text
  // test.
  Json wire = minimal;
  for (const char* key : {"baseConnId", "color", "isReadOnly", "lastAccessed", "starredDatabases",
                          "recentDatabases"}) {
    EXPECT_FALSE(wire.contains(key)) << key;
  }
  for (const char* key : {"id", "name", "host", "port", "user", "password", "dbname", "useSsh",
                          "sshHost", "sshPort", "sshUser", "sshKeyPath", "sshPassword"}) {
    EXPECT_TRUE(wire.contains(key)) << key;
  }
  EXPECT_EQ(Json(Full()).get<ConnectionConfig>(), Full());
}

TEST(StoreRecords, OptionalKeysAndRoundTrips) {
  HistoryEntryRecord entry{"h", "c", "SELECT 1", 5, "db", "error", 0, 3, ""};
  Json entryJson = entry;
  EXPECT_FALSE(entryJson.contains("remarks"));
  entry.remarks = "boom";
  entryJson = entry;
  EXPECT_EQ(entryJson["remarks"], "boom");
  EXPECT_EQ(entryJson.get<HistoryEntryRecord>(), entry);

  SavedSqlFolderRecord folder{"folder-1", "c", "", "F", 1, 2, 3};
  EXPECT_FALSE(Json(folder).contains("parentFolderId"));
  folder.parentFolderId = "folder-0";
  EXPECT_EQ(Json(folder).get<SavedSqlFolderRecord>(), folder);

  SavedSqlFileRecord file{"f", "c", "", "n", "", "SELECT 1", true, 0, 1, 2};
  EXPECT_FALSE(Json(file).contains("folderId"));
  file.folderId = "folder-1";
  EXPECT_EQ(Json(file).get<SavedSqlFileRecord>(), file);

  EXPECT_EQ(Json(SavedSqlLibraryRecord{}),
            (Json{{"folders", Json::array()}, {"files", Json::array()}}));
  SavedSqlLibraryRecord library;
  // A null folders and an absent files both decode to empty lists, while encoding an empty library
  // still writes both keys as arrays.
  EXPECT_EQ((Json{{"folders", nullptr}}).get<SavedSqlLibraryRecord>(), library);

  WhereFilterHistoryRecord where{"where-1", "c", "db", "t", "a = 1", 1};
  EXPECT_EQ(Json(where).get<WhereFilterHistoryRecord>(), where);
  RecentDatabaseRecord recent{"c_db", "db", 9};
  EXPECT_EQ(Json(recent).get<RecentDatabaseRecord>(), recent);
}

}  // namespace
}  // namespace pellory
