/*
 * Exercises the library of saved SQL scripts and folders that the store keeps for each connection.
 * Scripts and folders are written one at a time as upserts, or all at once by
 * ReplaceSavedSqlLibrary, and read back in display order by LoadSavedSqlLibrary. Where the stored
 * form matters, the tests query the tables through side(), after a store() call has opened the
 * database.
 */
#include <gtest/gtest.h>

#include "store_fixture.h"

namespace pellory::testing {
namespace {

using SavedSql = StoreTest;

// Fills the record by position, always for connection "c". The text counts as loaded unless a test
// clears sqlLoaded.
SavedSqlFileRecord File(std::string id, std::string folder, std::string name, std::int64_t order,
                        std::string sql = "SELECT 1") {
  return SavedSqlFileRecord{
      std::move(id), "c", std::move(folder), std::move(name), "", std::move(sql), true, order,
      100,           200};
}

SavedSqlFolderRecord Folder(std::string id, std::string parent, std::string name,
                            std::int64_t order) {
  return SavedSqlFolderRecord{std::move(id), "c", std::move(parent), std::move(name), order,
                              100,           200};
}

// Keeps the order of the library, so comparing the result also checks the sorting.
std::vector<std::string> FileIds(const SavedSqlLibraryRecord& library) {
  std::vector<std::string> ids;
  for (const auto& f : library.files) ids.push_back(f.id);
  return ids;
}

TEST_F(SavedSql, EmptyLibraryHasTwoEmptyLists) {
  auto library = store().LoadSavedSqlLibrary("c");
  ASSERT_TRUE(library.ok());
  // Both keys must be present as empty arrays, neither left out nor null, even for a connection
  // that has nothing saved.
  EXPECT_EQ(Json(*library), (Json{{"folders", Json::array()}, {"files", Json::array()}}));
}

TEST_F(SavedSql, LoadOrdersByParentThenIndexThenNameIgnoringCase) {
  SavedSqlLibraryRecord library;
  library.folders = {Folder("folder-b", "", "B", 1), Folder("folder-a", "", "A", 0),
                     Folder("folder-c", "folder-a", "C", 0)};
  // Given out of order on purpose. Scripts without a folder come first, where "Zed" with index 0
  // precedes "beta" with index 1, so the index outranks the name. In folder-a both indexes are 0
  // and the name decides, "A" before "b".
  library.files = {File("in-b", "folder-b", "x", 0),   File("top-2", "", "beta", 1),
                   File("in-a-2", "folder-a", "b", 0), File("in-a-1", "folder-a", "A", 0),
                   File("top-1", "", "Zed", 0),        File("orphan", "folder-gone", "o", 0)};
  ASSERT_TRUE(store().ReplaceSavedSqlLibrary("c", library).ok());
  auto loaded = store().LoadSavedSqlLibrary("c");
  ASSERT_TRUE(loaded.ok());
  EXPECT_EQ(FileIds(*loaded),
            (std::vector<std::string>{"top-1", "top-2", "in-a-1", "in-a-2", "in-b", "orphan"}));
  std::vector<std::string> folders;
  for (const auto& f : loaded->folders) folders.push_back(f.id);
  EXPECT_EQ(folders, (std::vector<std::string>{"folder-a", "folder-b", "folder-c"}));
  for (const auto& f : loaded->files) EXPECT_TRUE(f.sqlLoaded) << f.id;
  // A script may name a folder that does not exist; it is loaded with that id intact, neither
  // dropped nor moved to the top level.
  EXPECT_EQ(loaded->files.back().folderId, "folder-gone");
}

TEST_F(SavedSql, ScriptUpsert) {
  struct Case {
    const char* name;
    bool exists;
    bool sqlLoaded;
    std::string storedText;
  };
  // With sqlLoaded false the record does not vouch for its text, so an existing row keeps its own.
  // A new row has nothing to keep and takes the text as given.
  const Case cases[] = {
      {"existing, text not loaded: text kept", true, false, "old text"},
      {"existing, text loaded: text replaced", true, true, "new text"},
      {"new, text not loaded: given text stored", false, false, "new text"},
  };
  int n = 0;
  for (const auto& c : cases) {
    // Gives each case its own id, so the row left by one case cannot turn the next insert into an
    // update.
    std::string id = "f" + std::to_string(n++);
    if (c.exists) {
      auto original = File(id, "", "old name", 0, "old text");
      original.createdAt = 5;
      ASSERT_TRUE(store().SaveSavedSqlFile(original).ok()) << c.name;
    }
    auto update = File(id, "folder-x", "new name", 3, "new text");
    update.sqlLoaded = c.sqlLoaded;
    // Differs from the 5 stored above, so the check below shows that an update keeps the first
    // creation time, while a new row takes 999.
    update.createdAt = 999;
    update.updatedAt = 1000;
    ASSERT_TRUE(store().SaveSavedSqlFile(update).ok()) << c.name;
    EXPECT_EQ(side().Query("SELECT name, folder_id, order_index, sql_text, created_at, updated_at "
                           "FROM saved_sql_files WHERE id = '" +
                           id + "'"),
              (Rows{{"new name", "folder-x", "3", c.storedText, c.exists ? "5" : "999", "1000"}}))
        << c.name;
  }
}

// An empty id in the record and NULL in the table stand for the same thing, no parent, and the
// conversion has to work in both directions.
TEST_F(SavedSql, EmptyParentAndFolderAreStoredAsNull) {
  ASSERT_TRUE(store().SaveSavedSqlFolder(Folder("folder-1", "", "F", 0)).ok());
  ASSERT_TRUE(store().SaveSavedSqlFile(File("f1", "", "n", 0)).ok());
  EXPECT_EQ(side().Query("SELECT parent_folder_id FROM saved_sql_folders"), Rows{{"<null>"}});
  EXPECT_EQ(side().Query("SELECT folder_id FROM saved_sql_files"), Rows{{"<null>"}});
  auto loaded = store().LoadSavedSqlLibrary("c");
  ASSERT_TRUE(loaded.ok());
  EXPECT_EQ(loaded->folders.front().parentFolderId, "");
  EXPECT_EQ(loaded->files.front().folderId, "");
}

TEST_F(SavedSql, FolderUpsertKeepsCreatedAt) {
  auto folder = Folder("folder-1", "", "F", 0);
  folder.createdAt = 5;
  ASSERT_TRUE(store().SaveSavedSqlFolder(folder).ok());
  folder = Folder("folder-1", "folder-0", "Renamed", 4);
  folder.connectionId = "c2";
  folder.createdAt = 999;
  folder.updatedAt = 1000;
  ASSERT_TRUE(store().SaveSavedSqlFolder(folder).ok());
  // Expecting exactly one row also shows that the second save updated the first. Everything
  // follows the new record, even the connection, except created_at, which stays 5 instead of 999.
  EXPECT_EQ(side().Query("SELECT connection_id, parent_folder_id, name, order_index, created_at, "
                         "updated_at FROM saved_sql_folders"),
            (Rows{{"c2", "folder-0", "Renamed", "4", "5", "1000"}}));
}

TEST_F(SavedSql, ReplaceStoresUnderTheCallsConnection) {
  SavedSqlLibraryRecord library;
  library.folders = {Folder("folder-1", "", "F", 0)};
  library.files = {File("f1", "folder-1", "n", 0)};
  // The connection passed to the call must win over the one in the records, otherwise these rows
  // would land in another connection's library.
  library.folders[0].connectionId = "someone-else";
  library.files[0].connectionId = "someone-else";
  library.files[0].sqlLoaded = false;  // not consulted by a replace
  ASSERT_TRUE(store().ReplaceSavedSqlLibrary("mine", library).ok());
  EXPECT_EQ(side().Query("SELECT connection_id, sql_text FROM saved_sql_files"),
            (Rows{{"mine", "SELECT 1"}}));
  EXPECT_EQ(side().Query("SELECT connection_id FROM saved_sql_folders"), Rows{{"mine"}});
  EXPECT_TRUE(store().LoadSavedSqlLibrary("someone-else")->files.empty());
}

TEST_F(SavedSql, FailedReplaceLeavesThePreviousLibrary) {
  SavedSqlLibraryRecord previous;
  previous.folders = {Folder("folder-1", "", "F", 0)};
  previous.files = {File("f1", "", "n", 0)};
  ASSERT_TRUE(store().ReplaceSavedSqlLibrary("c", previous).ok());
  SavedSqlLibraryRecord other;
  other.folders = {Folder("folder-other", "", "O", 0)};
  // Puts folder-other under a second connection so that the second case below has an id to clash
  // with.
  ASSERT_TRUE(store().ReplaceSavedSqlLibrary("other", other).ok());

  struct Case {
    const char* name;
    SavedSqlLibraryRecord library;
    std::string error;
  };
  // In the first case one f2 can be inserted before the second clashes, so a partial write has to
  // be undone. The second shows that folder ids are unique across connections, not just within
  // one.
  const Case cases[] = {
      {"two scripts with one id",
       {{}, {File("f2", "", "a", 0), File("f2", "", "b", 1)}},
       "insert saved sql file f2: UNIQUE constraint failed: saved_sql_files.id"},
      {"a folder id of another connection",
       {{Folder("folder-other", "", "X", 0)}, {}},
       "insert saved sql folder folder-other: UNIQUE constraint failed: saved_sql_folders.id"},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(FailsWith(store().ReplaceSavedSqlLibrary("c", c.library), c.error)) << c.name;
    auto loaded = store().LoadSavedSqlLibrary("c");
    ASSERT_TRUE(loaded.ok());
    // Each case starts from what the last one left, so the rollback is needed for the next case
    // too. The whole library is compared, which would reveal a lost folder as well as a lost
    // script.
    EXPECT_EQ(*loaded, previous) << c.name;
  }
}

TEST_F(SavedSql, DeleteScript) {
  ASSERT_TRUE(store().SaveSavedSqlFile(File("f1", "", "a", 0)).ok());
  ASSERT_TRUE(store().SaveSavedSqlFile(File("f2", "", "b", 1)).ok());
  ASSERT_TRUE(store().DeleteSavedSqlFile("f1").ok());
  // Deleting an id that does not exist succeeds, so callers need not check for it first.
  ASSERT_TRUE(store().DeleteSavedSqlFile("never-was").ok());
  EXPECT_EQ(FileIds(*store().LoadSavedSqlLibrary("c")), std::vector<std::string>{"f2"});
}

}  // namespace
}  // namespace pellory::testing
