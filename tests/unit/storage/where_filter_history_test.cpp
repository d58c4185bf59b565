/*
 * Checks how the store remembers, lists and forgets the WHERE conditions used on each table. The
 * fixture's now_ is the clock the store reads, and it supplies both the row id and the time, so a
 * test that stores several rows has to move it between them. Most tests write through Remember and
 * read back through Conditions, which flattens rows to "database.table:condition" strings so that
 * one vector comparison covers content and order. Tests that care about raw columns query the
 * table through side() instead.
 */
#include <gtest/gtest.h>

#include "store_fixture.h"

namespace pellory::testing {
namespace {

class WhereHistory : public StoreTest {
 protected:
  // Each remember happens one millisecond after the previous one.
  Status Remember(const std::string& c, const std::string& d, const std::string& t,
                  const std::string& condition) {
    // The row id is built from now_, so without this step a second remember of another condition
    // would clash with the first and fail.
    now_ += 1;
    return store().RememberWhereFilterHistory(c, d, t, condition);
  }
  std::vector<std::string> Conditions(const std::string& connection) {
    std::vector<std::string> out;
    auto loaded = store().LoadWhereFilterHistory(connection);
    EXPECT_TRUE(loaded.ok());
    // EXPECT_TRUE only records the failure and carries on, so this return keeps the loop from
    // dereferencing a failed result.
    if (!loaded.ok()) return out;
    for (const auto& r : *loaded) {
      // Rows keep the order the store gave them, so callers test sorting as well as content.
      out.push_back(r.databaseName + "." + r.tableName + ":" + r.conditionText);
    }
    return out;
  }
};

TEST_F(WhereHistory, NormalisesConditionsAndScope) {
  struct Case {
    const char* name;
    std::string connection, database, table, condition;
    std::vector<std::string> stored;  // database.table:condition
  };
  // Trimming works on the ends only: " a = 1 ;; " loses its semicolons and spaces, while the
  // quoted one in "a = ';' ;" survives because it is not part of the trailing run. When a scope
  // part or the condition is empty after trimming, no row is written.
  const Case cases[] = {
      {"trailing semicolons and white space go", "c", "db", "t", "  a = 1 ;; ", {"db.t:a = 1"}},
      {"inner semicolons stay", "c", "db", "t", "a = ';' ;", {"db.t:a = ';'"}},
      {"scope parts are trimmed", " c ", "\tdb ", " t\n", "x = 1", {"db.t:x = 1"}},
      {"unicode white space is trimmed",
       "c",
       "db",
       "t",
       "\xC2\xA0y = 2\xE3\x80\x80",
       {"db.t:y = 2"}},
      {"only semicolons and spaces store nothing", "c", "db", "t", " ; ;; ", {}},
      {"semicolons and spaces at the end all go", "c", "db", "t", "b = 2 ; ;\t;", {"db.t:b = 2"}},
      {"empty table name stores nothing", "c", "db", "", "a = 1", {}},
      {"blank database stores nothing", "c", "  ", "t", "a = 1", {}},
      {"blank connection stores nothing", " ", "db", "t", "a = 1", {}},
  };
  ASSERT_TRUE(store().HasDatabase());
  for (const auto& c : cases) {
    SideHandle db = side();
    // Each case must see its own row only. The clock is not reset, so ids go on rising from case
    // to case.
    db.Exec("DELETE FROM where_filter_history");
    // Input that stores nothing still has to return ok; it is not reported as an error.
    ASSERT_TRUE(Remember(c.connection, c.database, c.table, c.condition).ok()) << c.name;
    std::vector<std::string> stored;
    for (const auto& row : db.Query("SELECT connection_id, database_name, table_name, "
                                    "condition_text FROM where_filter_history")) {
      // This runs only when a row exists. A row that is missing by mistake is caught by the
      // comparison after the loop.
      EXPECT_EQ(row[0], "c") << c.name;
      stored.push_back(row[1] + "." + row[2] + ":" + row[3]);
    }
    EXPECT_EQ(stored, c.stored) << c.name;
  }
}

TEST_F(WhereHistory, RowIdAndTimeComeFromTheClock) {
  now_ = 1700000000000;
  // Calls the store directly because Remember would first add 1 to now_ and the id would end in
  // 001.
  ASSERT_TRUE(store().RememberWhereFilterHistory("c", "db", "t", "a = 1").ok());
  EXPECT_EQ(side().Query("SELECT id, used_at FROM where_filter_history"),
            (Rows{{"where-1700000000000", "1700000000000"}}));
}

TEST_F(WhereHistory, KeepsTwelveNewestPerTable) {
  // The oldest row of all goes to another table. If the limit counted per connection instead of
  // per table, this row would be lost first.
  ASSERT_TRUE(Remember("c", "db", "other", "keep = 1").ok());
  for (int i = 1; i <= 13; ++i)
    ASSERT_TRUE(Remember("c", "db", "t", "n = " + std::to_string(i)).ok());
  auto loaded = Conditions("c");
  // 14 rows were remembered; one for "other" and the newest 12 of 13 for "t" remain, which makes
  // 13.
  ASSERT_EQ(loaded.size(), 13u);
  EXPECT_EQ(loaded.front(), "db.other:keep = 1");
  EXPECT_EQ(loaded[1], "db.t:n = 13");
  EXPECT_EQ(loaded.back(), "db.t:n = 2");  // n = 1 is gone
}

TEST_F(WhereHistory, CaseFoldingIsAsciiOnly) {
  struct Case {
    const char* name;
    std::vector<std::string> remembered;
    std::vector<std::string> loaded;
  };
  const Case cases[] = {
      {"same condition in other letter case keeps the latest form",
       {"name = 'a'", "NAME = 'A'"},
       {"db.t:NAME = 'A'"}},
      {"again after another keeps one copy, newest first",
       {"a = 1", "b = 2", "A = 1"},
       {"db.t:A = 1", "db.t:b = 2"}},
      {"non-ASCII letters differ by case",
       {"x = '\xC3\x89'", "x = '\xC3\xA9'"},
       {"db.t:x = '\xC3\xA9'", "db.t:x = '\xC3\x89'"}},
  };
  int n = 0;
  for (const auto& c : cases) {
    // Each case gets its own connection, c0, c1 and c2, so rows from earlier cases cannot show up
    // in its result.
    std::string connection = "c" + std::to_string(n++);
    for (const auto& condition : c.remembered) {
      ASSERT_TRUE(Remember(connection, "db", "t", condition).ok()) << c.name;
    }
    EXPECT_EQ(Conditions(connection), c.loaded) << c.name;
  }
}

TEST_F(WhereHistory, ForgetMatchesNormalisedAndCaseFolded) {
  ASSERT_TRUE(Remember("c", "db", "t", "a = 1;").ok());
  ASSERT_TRUE(Remember("c", "db", "t", "b = 2").ok());
  struct Case {
    const char* name;
    std::string database, table, condition;
    std::vector<std::string> left;
  };
  // The cases share the two rows stored above and nothing restores them, so the one that removes a
  // row must stay last.
  const Case cases[] = {
      {"another table: nothing", "db", "t2", "a = 1", {"db.t:b = 2", "db.t:a = 1"}},
      {"not stored: nothing", "db", "t", "z = 9", {"db.t:b = 2", "db.t:a = 1"}},
      {"empty condition: nothing", "db", "t", " ; ", {"db.t:b = 2", "db.t:a = 1"}},
      {"semicolon and case differ: removed", "db", "t", "A = 1 ;", {"db.t:b = 2"}},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(store().ForgetWhereFilterHistory("c", c.database, c.table, c.condition).ok())
        << c.name;
    EXPECT_EQ(Conditions("c"), c.left) << c.name;
  }
}

TEST_F(WhereHistory, LoadGroupsByDatabaseAndTableNewestFirst) {
  // Rows are stored in an order that differs from the expected one, so a plain listing by
  // insertion or by time alone would fail.
  ASSERT_TRUE(Remember("c", "b", "t1", "b1").ok());
  ASSERT_TRUE(Remember("c", "a", "t2", "a2").ok());
  ASSERT_TRUE(Remember("c", "a", "t1", "old").ok());
  ASSERT_TRUE(Remember("c", "a", "t1", "new").ok());
  ASSERT_TRUE(Remember("other", "a", "t1", "x").ok());
  EXPECT_EQ(Conditions(" c "),
            (std::vector<std::string>{"a.t1:new", "a.t1:old", "a.t2:a2", "b.t1:b1"}));
  // A connection id is trimmed but not case-folded: " c " finds the rows of "c", while "C" finds
  // none.
  EXPECT_TRUE(Conditions("  ").empty());
  EXPECT_TRUE(Conditions("C").empty());
}

TEST_F(WhereHistory, SameMillisecondClashFailsAndChangesNothing) {
  const std::string clash =
      "insert where filter history entry: UNIQUE constraint failed: where_filter_history.id";
  now_ = 5000;
  ASSERT_TRUE(store().RememberWhereFilterHistory("c", "db", "t", "a = 1").ok());
  // The clock now stays at 6000, the id time of "b = 1", so both later calls ask for an id that is
  // already taken.
  now_ = 6000;
  ASSERT_TRUE(store().RememberWhereFilterHistory("c", "db", "t", "b = 1").ok());
  // Another condition in the same millisecond, in any scope, clashes on the id.
  EXPECT_TRUE(FailsWith(store().RememberWhereFilterHistory("c", "db", "t2", "x = 1"), clash));
  // Here the dedupe has already removed "a = 1" when the insert clashes: it is rolled back.
  EXPECT_TRUE(FailsWith(store().RememberWhereFilterHistory("c", "db", "t", "A = 1"), clash));
  // The lower-case "a = 1" is the proof of the rollback: had the delete stuck, only "b = 1" would
  // be left.
  EXPECT_EQ(Conditions("c"), (std::vector<std::string>{"db.t:b = 1", "db.t:a = 1"}));
}

}  // namespace
}  // namespace pellory::testing
