/*
 * Checks which background colour is chosen from the appearance stored in the SQLite database
 * before any window exists. Each test builds a real file in its own temporary folder, through
 * RunSql or as plain text, and passes its path to WindowBackgroundColourFor. Dark needs a
 * readable, matching record; the failures tried here fall back to light.
 */
#include "boot/window_colour.h"

#include <sqlite3.h>

#include <fstream>

#include <gtest/gtest.h>

#include "temp_dir.h"

namespace pellory::boot {
namespace {

void RunSql(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  // An ASSERT in a helper ends only the helper, so the calling test goes on after a failure here.
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql;
  sqlite3_close(db);
}

TEST(WindowColour, FromStoredAppearance) {
  const std::string table =
      "CREATE TABLE app_state (key TEXT PRIMARY KEY, value_json TEXT NOT NULL, updated_at "
      "INTEGER);";
  struct Case {
    const char* name;
    std::string sql;  // empty: no file at all
    Rgba expected;
  };
  // The value has to be JSON text, quotes included: "dark" in quotes gives dark, the bare word
  // gives light.
  const Case cases[] = {
      {"json text dark",
       table + "INSERT INTO app_state VALUES ('window-appearance.json', '\"dark\"', 0);",
       kDarkBackground},
      {"json text light",
       table + "INSERT INTO app_state VALUES ('window-appearance.json', '\"light\"', 0);",
       kLightBackground},
      {"bare word dark",
       table + "INSERT INTO app_state VALUES ('window-appearance.json', 'dark', 0);",
       kLightBackground},
      {"other key only", table + "INSERT INTO app_state VALUES ('other', '\"dark\"', 0);",
       kLightBackground},
      {"no app_state table", "CREATE TABLE x (y);", kLightBackground},
      {"no file", "", kLightBackground},
  };
  for (const auto& c : cases) {
    testing::TempDir tmp;
    std::string path = (tmp.path() / "pellory.db").string();
    // Opening a path with SQLite would create the file, so the "no file" case must skip this.
    if (!c.sql.empty()) RunSql(path, c.sql);
    EXPECT_EQ(WindowBackgroundColourFor(path), c.expected) << c.name;
  }
}

TEST(WindowColour, NotADatabaseGivesLight) {
  testing::TempDir tmp;
  std::string path = (tmp.path() / "pellory.db").string();
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // lookup.
  std::ofstream(path) << "this is not a database file, just some text long enough to matter";
  EXPECT_EQ(WindowBackgroundColourFor(path), kLightBackground);
}

}  // namespace
}  // namespace pellory::boot
