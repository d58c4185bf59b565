/*
 * Checks what the store keeps in its database and what it hands back. The tests write and read
 * through store(), while side() queries the same database with plain SQL to show the stored form.
 * SaveJSON takes text as it is and SaveData serializes a value, yet they share their keys, so
 * LoadData can decode what SaveJSON wrote. The later tests read the database file by its path
 * while the store is open, reopen the store over existing rows, and pin the schema.
 */
#include <gtest/gtest.h>

#include "boot/window_colour.h"
#include "store_fixture.h"

namespace pellory::testing {
namespace {

using AppState = StoreTest;

// LoadJSON returns the stored text without parsing it, so even broken JSON comes back unchanged. A
// missing key and an empty text both give "[]", and a caller cannot tell them apart.
TEST_F(AppState, LoadJsonGivesStoredTextOrEmptyList) {
  struct Case {
    const char* name;
    std::optional<std::string> saved;  // nullopt: never written
    std::string loaded;
  };
  const Case cases[] = {
      {"never written", std::nullopt, "[]"},
      {"empty text", "", "[]"},
      {"json object", R"({"fontSize":14})", R"({"fontSize":14})"},
      {"text that is not json", "not json {", "not json {"},
      {"empty array", "[]", "[]"},
  };
  // A fresh key for each case keeps the unwritten one truly absent and stops one case from reading
  // another's value.
  int n = 0;
  for (const auto& c : cases) {
    std::string key = "key-" + std::to_string(n++);
    if (c.saved) {
      ASSERT_TRUE(store().SaveJSON(key, *c.saved).ok()) << c.name;
    }
    auto loaded = store().LoadJSON(key);
    ASSERT_TRUE(loaded.ok()) << c.name;
    EXPECT_EQ(*loaded, c.loaded) << c.name;
  }
}

TEST_F(AppState, SaveDataWritesCompactJsonAndLoadDataReadsIt) {
  // A string is stored as JSON, so its quotes are part of the column: dark takes six characters.
  ASSERT_TRUE(store().SaveData("window-appearance.json", Json("dark")).ok());
  EXPECT_EQ(side().Query("SELECT value_json FROM app_state WHERE key = 'window-appearance.json'"),
            Rows{{"\"dark\""}});

  Json settings = {{"autoCheck", true}, {"ignoredVersion", "3.5.0"}, {"list", {1, 2}}};
  ASSERT_TRUE(store().SaveData("update_settings.json", settings).ok());
  EXPECT_EQ(side().Query("SELECT value_json FROM app_state WHERE key = 'update_settings.json'"),
            Rows{{R"({"autoCheck":true,"ignoredVersion":"3.5.0","list":[1,2]})"}});
  Json loaded;
  ASSERT_TRUE(store().LoadData("update_settings.json", loaded).ok());
  EXPECT_EQ(loaded, settings);

  // The upsert replaces the value.
  ASSERT_TRUE(store().SaveData("window-appearance.json", Json("light")).ok());
  // Decoding into a string removes those quotes again.
  std::string text;
  ASSERT_TRUE(store().LoadData("window-appearance.json", text).ok());
  EXPECT_EQ(text, "light");
}

// Both cases succeed and leave the target alone, so a caller can fill in its defaults first and
// then load over them.
TEST_F(AppState, LoadDataOfAbsentOrEmptyKeyKeepsTheTarget) {
  ASSERT_TRUE(store().SaveJSON("empty", "").ok());
  for (const char* key : {"absent", "empty"}) {
    Json target = {{"default", true}};
    ASSERT_TRUE(store().LoadData(key, target).ok()) << key;
    // The extra parentheses keep the macro from splitting its arguments at the comma inside the
    // braces.
    EXPECT_EQ(target, (Json{{"default", true}})) << key;
  }
}

// Two failures share one message prefix with the key in it: text that is not JSON, and valid JSON
// of the wrong type, here an object read into an int.
TEST_F(AppState, LoadDataFailsOnTextThatDoesNotDecode) {
  ASSERT_TRUE(store().SaveJSON("broken", "not json {").ok());
  ASSERT_TRUE(store().SaveJSON("object", R"({"a":1})").ok());
  Json json;
  auto notJson = store().LoadData("broken", json);
  ASSERT_FALSE(notJson.ok());
  EXPECT_TRUE(notJson.error().message.starts_with("failed to unmarshal data from broken: "))
      << notJson.error().message;
  // The JSON library starts its own messages with this tag, which must not show in the text passed
  // on.
  EXPECT_FALSE(Contains(notJson.error().message, "[json.exception"));

  int number = 7;
  auto wrongType = store().LoadData("object", number);
  ASSERT_FALSE(wrongType.ok());
  EXPECT_TRUE(wrongType.error().message.starts_with("failed to unmarshal data from object: "))
      << wrongType.error().message;
}

// The stored key turns the arguments round: ("a", "b") becomes b_a.json. Swapping them on either
// the save or the load would miss the row.
TEST_F(AppState, ProjectDataKeyIsNameThenScope) {
  ASSERT_TRUE(store().SaveProjectData("a", "b", Json{{"x", 1}}).ok());
  EXPECT_EQ(side().Query("SELECT key, value_json FROM app_state"),
            (Rows{{"b_a.json", R"({"x":1})"}}));
  Json loaded;
  ASSERT_TRUE(store().LoadProjectData("a", "b", loaded).ok());
  EXPECT_EQ(loaded, (Json{{"x", 1}}));
}

// FF and FE cannot occur in valid UTF-8, and the JSON library's default writer throws on such
// bytes, so the store has to carry them in another form. The accented letter before them is valid
// and must survive beside them.
TEST_F(AppState, RawBytesSurviveARoundTrip) {
  const std::string bytes = std::string("caf\xC3\xA9 \xFF\xFE end");
  ASSERT_TRUE(store().SaveData("bytes", Json(bytes)).ok());
  std::string loaded;
  ASSERT_TRUE(store().LoadData("bytes", loaded).ok());
  EXPECT_EQ(loaded, bytes);
}

// The colour is read by file path while the store still has the database open. The second save
// shows that each call sees the latest value and not one kept from before.
TEST_F(AppState, HostReadsAppearanceBesideTheOpenStore) {
  ASSERT_TRUE(store().SaveData("window-appearance.json", Json("dark")).ok());
  EXPECT_EQ(boot::WindowBackgroundColourFor(dbFile().string()), boot::kDarkBackground);
  ASSERT_TRUE(store().SaveData("window-appearance.json", Json("light")).ok());
  EXPECT_EQ(boot::WindowBackgroundColourFor(dbFile().string()), boot::kLightBackground);
}

TEST_F(AppState, ReopeningKeepsEveryTableAndRow) {
  ConnectionConfig connection;
  connection.id = "1700000000001";
  connection.name = "local";
  connection.password = "s3cret";
  HistoryEntryRecord entry{"h1", "c1_db", "SELECT 1", 10, "db", "success", 1, 2, ""};
  // The file row names folder-1 as its folder, so the library has to come back with that link
  // intact.
  SavedSqlLibraryRecord library{
      {{"folder-1", "c1_db", "", "Reports", 0, 5, 6}},
      {{"f1", "c1_db", "folder-1", "q.sql", "", "SELECT 2", true, 0, 7, 8}}};

  ASSERT_TRUE(store().SaveJSON("editor_settings.json", R"({"theme":"dark"})").ok());
  ASSERT_TRUE(store().SaveConnections({connection}).ok());
  ASSERT_TRUE(store().SaveHistoryEntry(entry).ok());
  ASSERT_TRUE(store().ReplaceSavedSqlLibrary("c1_db", library).ok());
  ASSERT_TRUE(store().RememberWhereFilterHistory("c1_db", "db", "t", "id > 3").ok());
  // Taken after the writes and just before reopening. Comparing the SQL text as well as the names
  // would reveal a table or index that opening had altered.
  const Rows schemaBefore = side().Query("SELECT type, name, sql FROM sqlite_master ORDER BY name");

  Reopen();

  EXPECT_EQ(side().Query("SELECT type, name, sql FROM sqlite_master ORDER BY name"), schemaBefore);
  EXPECT_EQ(*store().LoadJSON("editor_settings.json"), R"({"theme":"dark"})");
  // Whole records are compared, so the password must come back too.
  EXPECT_EQ(*store().LoadConnections(), std::vector<ConnectionConfig>{connection});
  EXPECT_EQ(*store().LoadHistoryEntries("c1_db", 0, 0), std::vector<HistoryEntryRecord>{entry});
  EXPECT_EQ(*store().LoadSavedSqlLibrary("c1_db"), library);
  auto where = store().LoadWhereFilterHistory("c1_db");
  ASSERT_TRUE(where.ok());
  // An ASSERT, because front() on an empty list would be undefined.
  ASSERT_EQ(where->size(), 1u);
  EXPECT_EQ(where->front().conditionText, "id > 3");
}

// Rows are listed by rowid, so a table or index created at another point fails the test even when
// the set of names is the same. The name filter leaves out the indexes SQLite makes for itself.
TEST_F(AppState, SchemaHasTheTablesAndIndexesInOrder) {
  ASSERT_TRUE(store().HasDatabase());
  EXPECT_EQ(side().Query("SELECT type, name FROM sqlite_master WHERE name NOT LIKE 'sqlite_%' "
                         "ORDER BY rowid"),
            (Rows{{"table", "connections"},
                  {"table", "app_state"},
                  {"table", "saved_sql_folders"},
                  {"table", "saved_sql_files"},
                  {"index", "idx_saved_sql_folders_connection"},
                  {"index", "idx_saved_sql_files_connection"},
                  {"table", "history"},
                  {"index", "idx_history_connection_executed"},
                  {"table", "where_filter_history"},
                  {"index", "idx_where_filter_history_scope"},
                  {"table", "workspace_sessions"},
                  {"table", "workspace_tabs"},
                  {"table", "closed_workspace_tabs"},
                  {"index", "idx_closed_workspace_tabs_project"}}));
  // "notnull" is quoted because it is also an SQLite keyword. Defaults come back as SQL text, so
  // '' is a default of the empty string, while <null> means that none is declared. The id shows 0
  // for notnull although it is the key, since SQLite does not imply NOT NULL for a TEXT primary
  // key.
  EXPECT_EQ(side().Query(
                "SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info('history')"),
            (Rows{{"id", "TEXT", "0", "<null>", "1"},
                  {"connection_id", "TEXT", "1", "<null>", "0"},
                  {"database_name", "TEXT", "1", "''", "0"},
                  {"sql_text", "TEXT", "1", "''", "0"},
                  {"executed_at", "INTEGER", "1", "0", "0"},
                  {"execution_time_ms", "INTEGER", "1", "0", "0"},
                  {"success", "INTEGER", "1", "1", "0"},
                  {"error", "TEXT", "0", "<null>", "0"},
                  {"row_count", "INTEGER", "1", "0", "0"}}));
}

}  // namespace
}  // namespace pellory::testing
