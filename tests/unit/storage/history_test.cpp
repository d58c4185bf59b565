/*
 * Exercises saving and loading of query history through a store that lives in a temporary
 * directory of its own for each test. Entries go in through SaveHistoryEntry and come back newest
 * first from LoadHistoryEntries, or grouped as connection and database pairs from
 * LoadRecentDatabases. Some tests also read the history table through side(), a second SQLite
 * handle on the same file, after store() has opened it. Rows add up within a test, so the
 * table-driven tests rely on distinct ids, queries or connections to keep their cases apart.
 */
#include <gtest/gtest.h>

#include "store_fixture.h"

namespace pellory::testing {
namespace {

using History = StoreTest;

// Fills the record by position, so a change in the order of its fields has to be repeated here.
// Tests that depend on the database, duration or remarks assign those members afterwards.
HistoryEntryRecord Entry(std::string id, std::string connection, std::string query, std::int64_t at,
                         std::string status = "success") {
  return HistoryEntryRecord{std::move(id),
                            std::move(connection),
                            std::move(query),
                            at,
                            "db",
                            std::move(status),
                            1,
                            2,
                            ""};
}

// Joins query and status so that one vector comparison checks content, outcome and order together,
// as in "SELECT 1|error".
std::vector<std::string> Queries(const std::vector<HistoryEntryRecord>& entries) {
  std::vector<std::string> out;
  for (const auto& e : entries) out.push_back(e.query + "|" + e.status);
  return out;
}

TEST_F(History, ValidationComesInOrder) {
  struct Case {
    const char* name;
    HistoryEntryRecord entry;
    std::optional<std::string> error;
  };
  // The first entry lacks both ids, and expecting the connection message fixes which check runs
  // first. The blank connection " " shows that only a truly empty one is refused.
  const Case cases[] = {
      {"no connection id (and no id)", Entry("", "", "SELECT 1", 1), "connection id is required"},
      {"no id", Entry("", "c", "SELECT 1", 1), "history entry id is required"},
      {"a blank connection id passes, the empty query stores nothing", Entry("x", " ", "", 1),
       std::nullopt},
      {"empty query stores nothing even with both ids", Entry("x", "c", "", 1), std::nullopt},
  };
  for (const auto& c : cases) {
    if (c.error) {
      EXPECT_TRUE(FailsWith(store().SaveHistoryEntry(c.entry), *c.error)) << c.name;
    } else {
      EXPECT_TRUE(store().SaveHistoryEntry(c.entry).ok()) << c.name;
    }
  }
  // Saving an empty query reports success, so only this count shows that no row was written.
  EXPECT_EQ(side().Query("SELECT COUNT(*) FROM history"), Rows{{"0"}});
}

TEST_F(History, DedupeByExactQueryAndOutcome) {
  struct Case {
    const char* name;
    std::vector<HistoryEntryRecord> saved;
    std::vector<std::string> loaded;  // query|status, newest first
  };
  const Case cases[] = {
      {"same statement three times keeps the latest",
       {Entry("a", "c", "SELECT 1", 1), Entry("b", "c", "SELECT 1", 2),
        Entry("d", "c", "SELECT 1", 3)},
       {"SELECT 1|success"}},
      {"success and error are two entries",
       {Entry("a", "c", "SELECT 1", 1), Entry("b", "c", "SELECT 1", 2, "error")},
       {"SELECT 1|error", "SELECT 1|success"}},
      {"case and white space make different entries",
       {Entry("a", "c", "select 1", 1), Entry("b", "c", "SELECT 1", 2),
        Entry("d", "c", "SELECT  1", 3)},
       {"SELECT  1|success", "SELECT 1|success", "select 1|success"}},
      {"Success with a capital S is a failure",
       {Entry("a", "c", "SELECT 1", 1, "Success")},
       {"SELECT 1|error"}},
  };
  // Numbers the cases so that each one saves under a connection of its own, starting with
  // "conn-0".
  int n = 0;
  for (const auto& c : cases) {
    std::string connection = "conn-" + std::to_string(n++);
    // Iterates by copy because the cases are const and the ids are rewritten. Ids are unique
    // across the whole table, so "a" becomes "conn-0a" in the first case and "conn-1a" in the
    // second.
    for (auto entry : c.saved) {
      entry.connectionId = connection;
      entry.id = connection + entry.id;
      ASSERT_TRUE(store().SaveHistoryEntry(entry).ok()) << c.name;
    }
    auto loaded = store().LoadHistoryEntries(connection, 0, 0);
    ASSERT_TRUE(loaded.ok()) << c.name;
    EXPECT_EQ(Queries(*loaded), c.loaded) << c.name;
  }
}

// Compares whole records: the survivor has id "b", time 200 and duration 77, so a repeat replaces
// the earlier entry, id included.
TEST_F(History, RepeatKeepsLatestTimeAndDuration) {
  auto first = Entry("a", "c", "SELECT 1", 100);
  auto again = Entry("b", "c", "SELECT 1", 200);
  again.timeMs = 77;
  ASSERT_TRUE(store().SaveHistoryEntry(first).ok());
  ASSERT_TRUE(store().SaveHistoryEntry(again).ok());
  EXPECT_EQ(*store().LoadHistoryEntries("c", 0, 0), std::vector<HistoryEntryRecord>{again});
}

TEST_F(History, KeepsTheNewestHundredPerConnection) {
  // Time 1 is older than everything saved below, so this entry survives only if the cap is counted
  // for each connection separately.
  ASSERT_TRUE(store().SaveHistoryEntry(Entry("other-1", "other", "SELECT 'x'", 1)).ok());
  // Saves 101 entries at times 1000 to 1100, one more than the cap, so exactly one has to go.
  for (int i = 0; i < 101; ++i) {
    ASSERT_TRUE(store()
                    .SaveHistoryEntry(Entry("e" + std::to_string(i), "c",
                                            "SELECT " + std::to_string(i), 1000 + i))
                    .ok());
  }
  // The limit is far above 100, so the size checked below does not come from the page asked for.
  auto all = store().LoadHistoryEntries("c", 1000, 0);
  ASSERT_TRUE(all.ok());
  ASSERT_EQ(all->size(), 100u);
  EXPECT_EQ(all->front().query, "SELECT 100");
  EXPECT_EQ(all->back().query, "SELECT 1");  // SELECT 0, the oldest, is gone
  EXPECT_EQ(Queries(*store().LoadHistoryEntries("other", 0, 0)),
            std::vector<std::string>{"SELECT 'x'|success"});
}

TEST_F(History, LimitAndOffset) {
  for (int i = 0; i < 100; ++i) {
    ASSERT_TRUE(
        store()
            .SaveHistoryEntry(Entry("e" + std::to_string(i), "c", "Q" + std::to_string(i), i))
            .ok());
  }
  struct Case {
    std::string connection;
    std::int64_t limit;
    std::int64_t offset;
    std::size_t count;
    std::string first;  // query of the first entry, when any
  };
  // Entries run from Q0 to Q99. A limit of zero or less gives all 100 here, and a negative offset
  // counts as zero. Offset 95 leaves Q4 down to Q0, five entries although ten were asked for, and
  // offset 100 is past the end. Connection ids match by case, so "C" finds nothing.
  const Case cases[] = {
      {"c", 0, 0, 100, "Q99"},  {"c", -5, 0, 100, "Q99"}, {"c", 10, 0, 10, "Q99"},
      {"c", 10, -3, 10, "Q99"}, {"c", 10, 95, 5, "Q4"},   {"c", 100, 100, 0, ""},
      {"", 10, 0, 0, ""},       {"C", 10, 0, 0, ""},
  };
  for (const auto& c : cases) {
    auto loaded = store().LoadHistoryEntries(c.connection, c.limit, c.offset);
    ASSERT_TRUE(loaded.ok());
    EXPECT_EQ(loaded->size(), c.count) << c.connection << " " << c.limit << " " << c.offset;
    // front() on an empty vector is undefined behaviour, so the cases with count 0 stop here.
    if (!loaded->empty()) {
      EXPECT_EQ(loaded->front().query, c.first);
    }
  }
}

TEST_F(History, RemarksRoundTrip) {
  auto failed = Entry("a", "c", "SELECT x", 2, "error");
  failed.remarks = "Unknown column 'x'";
  ASSERT_TRUE(store().SaveHistoryEntry(Entry("b", "c", "SELECT 1", 1)).ok());
  ASSERT_TRUE(store().SaveHistoryEntry(failed).ok());
  // Remarks are kept in the error column, and empty ones become NULL there.
  EXPECT_EQ(side().Query("SELECT id, error FROM history ORDER BY id"),
            (Rows{{"a", "Unknown column 'x'"}, {"b", "<null>"}}));
  auto loaded = store().LoadHistoryEntries("c", 0, 0);
  ASSERT_TRUE(loaded.ok());
  // The failed entry has the later time, so it is at index 0; the other one has no remarks and its
  // JSON omits the key altogether.
  EXPECT_EQ(Json(loaded->at(0))["remarks"], "Unknown column 'x'");
  EXPECT_FALSE(Json(loaded->at(1)).contains("remarks"));
}

TEST_F(History, ReusedIdFailsAndRollsTheDedupeBack) {
  ASSERT_TRUE(store().SaveHistoryEntry(Entry("a", "c", "SELECT 1", 1)).ok());
  ASSERT_TRUE(store().SaveHistoryEntry(Entry("b", "c", "SELECT 2", 2)).ok());
  // Dedupe would remove "a"; the insert then clashes on "b" and everything is undone.
  EXPECT_TRUE(FailsWith(store().SaveHistoryEntry(Entry("b", "c", "SELECT 1", 3)),
                        "insert history entry: UNIQUE constraint failed: history.id"));
  // If the dedupe were not undone, "SELECT 1" would be missing and only "SELECT 2" would load.
  EXPECT_EQ(Queries(*store().LoadHistoryEntries("c", 0, 0)),
            (std::vector<std::string>{"SELECT 2|success", "SELECT 1|success"}));
}

TEST_F(History, RecentDatabases) {
  struct Row {
    std::string connection, db;
    std::int64_t at;
  };
  // The pair c1_a and a occurs at 10 and 50 and must be listed once, with 50. The entry with no
  // database has the latest time, 99, so it would head the list if it were counted.
  const Row rows[] = {{"c1_a", "a", 10}, {"c1_a", "a", 50}, {"c1_a", "", 99},
                      {"c2_b", "b", 40}, {"c1_a", "b", 30}, {"c2_b", "b", 20}};
  int n = 0;
  for (const auto& r : rows) {
    // A different query text for each row keeps the dedupe from removing earlier rows before they
    // are grouped.
    auto e = Entry("id" + std::to_string(n), r.connection, "Q" + std::to_string(n), r.at);
    e.db = r.db;
    ++n;
    ASSERT_TRUE(store().SaveHistoryEntry(e).ok());
  }
  struct Case {
    std::int64_t limit;
    std::vector<RecentDatabaseRecord> expected;
  };
  const std::vector<RecentDatabaseRecord> all = {
      {"c1_a", "a", 50}, {"c2_b", "b", 40}, {"c1_a", "b", 30}};
  // Limits of zero, below zero and above the number of pairs all give the full list; 2 keeps the
  // two most recent.
  const Case cases[] = {{0, all}, {-1, all}, {60, all}, {2, {all[0], all[1]}}};
  for (const auto& c : cases) {
    auto loaded = store().LoadRecentDatabases(c.limit);
    ASSERT_TRUE(loaded.ok());
    EXPECT_EQ(*loaded, c.expected) << c.limit;
  }
}

}  // namespace
}  // namespace pellory::testing
