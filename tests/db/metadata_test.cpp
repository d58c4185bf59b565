// Metadata listings through DBService: tables, views, objects, foreign keys, odd names.

#include <gtest/gtest.h>

#include "db_test_env.h"
#include "service/db/db_service.h"

namespace pellory::testing {
namespace {

// Checks DBService's metadata listings against small schemas built on a live server. Each test
// fills a ScratchDatabase first and then calls Open, which connects the fixture's service and
// stores the config whose id later calls use to find the session. TearDown disconnects that same
// id, also after a failed assertion. Where a whole vector is compared, the order of its entries is
// part of the expectation.
class Metadata : public ::testing::Test {
 protected:
  // Returns void because ASSERT_TRUE leaves the function without a value. A failure ends only this
  // helper; the test body goes on and stops at its own ok() check.
  void Open(const std::string& database) {
    config_ = SessionConfig("meta_" + database, database);
    Status connected = service_.Connect(config_);
    ASSERT_TRUE(connected.ok()) << connected.error().message;
  }
  void TearDown() override { service_.Disconnect(config_.id); }

  DBService service_;
  ConnectionConfig config_;
};

TEST_F(Metadata, ViewInTablesAndObjects) {
  ScratchDatabase db;
  // The names work against creation order: the view is made second but sorts first, so the
  // expected lists show ordering by name, with tables and views mixed.
  db.Run("CREATE TABLE b_items (id INT PRIMARY KEY)");
  db.Run("CREATE VIEW a_view AS SELECT id FROM b_items");
  Open(db.name());

  auto tables = service_.GetTables(config_.id, db.name());
  ASSERT_TRUE(tables.ok()) << tables.error().message;
  EXPECT_EQ(*tables, (std::vector<std::string>{"a_view", "b_items"}));

  auto objects = service_.ListObjects(CallContext{}, config_.id, db.name());
  ASSERT_TRUE(objects.ok()) << objects.error().message;
  std::vector<DBObject> want{{db.name(), "", "a_view", "view"},
                             {db.name(), "", "b_items", "table"}};
  EXPECT_EQ(*objects, want);
  // The empty second member of want[0] has no key in the JSON, so this equality also fixes that it
  // is left out.
  EXPECT_EQ(Json(want[0]), (Json{{"database", db.name()}, {"name", "a_view"}, {"kind", "view"}}));

  // A blank name skips USE: the session's own database is listed.
  auto blank = service_.GetTables(config_.id, "  ");
  ASSERT_TRUE(blank.ok()) << blank.error().message;
  EXPECT_EQ(*blank, *tables);
}

TEST_F(Metadata, AllSchemasWhenDatabaseIsEmpty) {
  ScratchDatabase db;
  db.Run("CREATE TABLE t (id INT)");
  Open(db.name());
  auto objects = service_.ListObjects(CallContext{}, config_.id, "");
  ASSERT_TRUE(objects.ok()) << objects.error().message;
  bool has_ours = false, has_system = false;
  // The server may hold other databases, so the loop looks for two known entries instead of
  // comparing the whole list.
  for (const auto& o : *objects) {
    has_ours = has_ours || (o.database == db.name() && o.name == "t" && o.kind == "table");
    has_system = has_system || o.database == "information_schema";
  }
  EXPECT_TRUE(has_ours);
  EXPECT_TRUE(has_system);
}

TEST_F(Metadata, DatabaseNameWithBacktickAndQuote) {
  // A backtick ends a quoted identifier and an apostrophe ends a string literal, so both listings
  // work only if the name is escaped for each place it is used.
  ScratchDatabase db("_a`b'c");
  db.Run("CREATE TABLE inside (id INT)");
  Open(db.name());
  auto tables = service_.GetTables(config_.id, db.name());
  ASSERT_TRUE(tables.ok()) << tables.error().message;
  EXPECT_EQ(*tables, std::vector<std::string>{"inside"});
  auto objects = service_.ListObjects(CallContext{}, config_.id, db.name());
  ASSERT_TRUE(objects.ok()) << objects.error().message;
  ASSERT_EQ(objects->size(), 1u);
  EXPECT_EQ((*objects)[0].database, db.name());

  auto unknown = service_.GetTables(config_.id, "no_such_db_here");
  ASSERT_FALSE(unknown.ok());
  EXPECT_NE(unknown.error().message.find("Unknown database"), std::string::npos)
      << unknown.error().message;
}

TEST_F(Metadata, CompositeForeignKeysInOrder) {
  ScratchDatabase db;
  // A foreign key needs an indexed target; UNIQUE KEY (c, d) provides it for fk_two, as the
  // primary key does for fk_one.
  db.Run("CREATE TABLE parent (a INT, b INT, c INT, d INT, PRIMARY KEY (a, b), UNIQUE KEY (c, d))");
  db.Run(
      "CREATE TABLE child (x INT, y INT, z INT, w INT, "
      "CONSTRAINT fk_two FOREIGN KEY (z, w) REFERENCES parent (c, d), "
      "CONSTRAINT fk_one FOREIGN KEY (y, x) REFERENCES parent (a, b))");
  Open(db.name());
  auto keys = service_.ListForeignKeys(CallContext{}, config_.id, db.name(), "child");
  ASSERT_TRUE(keys.ok()) << keys.error().message;
  const std::string& d = db.name();
  // Two constraints of two columns give four rows. They are sorted by constraint name, although
  // fk_two was declared first, but inside a key the declared position counts: y pairs with a and
  // comes before x, which pairs with b.
  std::vector<ForeignKey> want{
      {"fk_one", d, "child", "y", d, "parent", "a"},
      {"fk_one", d, "child", "x", d, "parent", "b"},
      {"fk_two", d, "child", "z", d, "parent", "c"},
      {"fk_two", d, "child", "w", d, "parent", "d"},
  };
  EXPECT_EQ(*keys, want);
  EXPECT_EQ(Json(want[0]), (Json{{"name", "fk_one"},
                                 {"database", d},
                                 {"table", "child"},
                                 {"column", "y"},
                                 {"referencedDb", d},
                                 {"referencedTable", "parent"},
                                 {"referencedColumn", "a"}}));

  // An empty table name means every table of the database; a value with a quote stays a value.
  auto all = service_.ListForeignKeys(CallContext{}, config_.id, db.name(), "");
  ASSERT_TRUE(all.ok());
  // The parent table has no foreign keys, so listing the whole database gives the same four rows
  // as listing child.
  EXPECT_EQ(*all, want);
  // Spliced into the SQL as text, this would make the condition true for other tables' rows; as a
  // value it names no table, hence success with an empty list.
  auto odd = service_.ListForeignKeys(CallContext{}, config_.id, db.name(), "x' OR '1'='1");
  ASSERT_TRUE(odd.ok()) << odd.error().message;
  EXPECT_TRUE(odd->empty());
}

}  // namespace
}  // namespace pellory::testing
