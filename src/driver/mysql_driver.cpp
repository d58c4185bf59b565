/*
 * Reads metadata by running one statement per listing through mysql::QueryRows, which takes a
 * callback that builds the SQL and another that receives each row. Plain name lists share
 * FirstColumn, while objects and foreign keys fill records from information_schema. Names reach
 * the SQL in two ways: as backticked identifiers in SHOW statements, and as string values quoted
 * by the connection in WHERE clauses.
 */
#include "driver/mysql_driver.h"

#include <algorithm>
#include <cctype>

#include <fmt/format.h>

#include "mysql/query_rows.h"

namespace pellory::driver {
namespace {

// SQL NULL becomes an empty string, so callers can't tell the two apart. The result is a copy that
// doesn't depend on the row.
std::string Text(const mysql::ResultStream& row, std::size_t index) {
  return std::string(row.value(index).value_or(std::string_view{}));
}

Result<std::vector<std::string>> FirstColumn(std::stop_token stop, mysql::Pool& pool,
                                             std::string sql) {
  std::vector<std::string> names;
  Status listed = mysql::QueryRows(
      pool, std::move(stop), [&](mysql::Connection&) { return sql; },
      [&](const mysql::ResultStream& row) {
        names.push_back(Text(row, 0));
        return Ok();
      });
  // Rows gathered before a failure are dropped; the caller gets the error alone, not a partial
  // list.
  if (!listed.ok()) return listed.error();
  return names;
}

// True for an empty string as well. Taking unsigned char matters, since isspace is undefined for
// negative values such as plain chars above 0x7F can give.
bool IsBlank(const std::string& text) {
  return std::all_of(text.begin(), text.end(),
                     [](unsigned char c) { return std::isspace(c) != 0; });
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  // Sizes are compared first because this form of std::equal reads as many characters from b as a
  // has.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace

// Doubling keeps a backtick in the name from ending the identifier: a`b becomes `a``b`. This suits
// identifiers only; string values go through the connection's Quote.
std::string QuoteIdentifier(std::string_view name) {
  std::string out = "`";
  for (char c : name) {
    if (c == '`') out.push_back('`');
    out.push_back(c);
  }
  out.push_back('`');
  return out;
}

std::map<std::string, bool> MySqlDriver::Capabilities() const {
  return {{"listDatabases", true},
          {"listTables", true},
          {"listObjects", true},
          {"listForeignKeys", true}};
}

Result<std::vector<std::string>> MySqlDriver::ListDatabases(std::stop_token stop,
                                                            mysql::Pool& pool) const {
  return FirstColumn(std::move(stop), pool, "SHOW DATABASES");
}

Result<std::vector<std::string>> MySqlDriver::ListTables(std::stop_token stop, mysql::Pool& pool,
                                                         const std::string& database) const {
  // FROM rather than USE: a pooled connection's current database is the session's, always.
  return FirstColumn(
      std::move(stop), pool,
      IsBlank(database) ? "SHOW TABLES" : "SHOW TABLES FROM " + QuoteIdentifier(database));
}

// An empty database name lists the objects of all databases, because the first half of the WHERE
// condition is then true for every row.
Result<std::vector<Object>> MySqlDriver::ListObjects(std::stop_token stop, mysql::Pool& pool,
                                                     const std::string& database) const {
  std::vector<Object> objects;
  Status listed = mysql::QueryRows(
      pool, std::move(stop),
      [&](mysql::Connection& c) {
        // Quoting needs the connection, so the SQL is built inside the callback. The template adds
        // no quotes around the value, so Quote has to supply them.
        std::string db = c.Quote(database);
        return fmt::format(
            "SELECT TABLE_SCHEMA, TABLE_NAME, TABLE_TYPE FROM information_schema.TABLES "
            "WHERE ({} = '' OR TABLE_SCHEMA = {}) ORDER BY TABLE_SCHEMA, TABLE_NAME",
            db, db);
      },
      [&](const mysql::ResultStream& row) {
        std::string type = Text(row, 2);
        // Only the exact type VIEW, in any letter case, counts as a view; BASE TABLE and SYSTEM
        // VIEW both become "table".
        objects.push_back(Object{Text(row, 0), "", Text(row, 1),
                                 EqualsIgnoringCase(type, "VIEW") ? "view" : "table"});
        return Ok();
      });
  if (!listed.ok()) return listed.error();
  return objects;
}

// Database and table filter independently, and an empty one matches everything: an empty database
// with table "orders" finds the keys of every table of that name.
Result<std::vector<ForeignKey>> MySqlDriver::ListForeignKeys(std::stop_token stop,
                                                             mysql::Pool& pool,
                                                             const std::string& database,
                                                             const std::string& table) const {
  std::vector<ForeignKey> keys;
  Status listed = mysql::QueryRows(
      pool, std::move(stop),
      [&](mysql::Connection& c) {
        std::string db = c.Quote(database);
        std::string tb = c.Quote(table);
        // The view also lists primary and unique key columns, which have no referenced table, so
        // the NULL test leaves only foreign keys. Ordering by ORDINAL_POSITION keeps the columns
        // of a composite key in key order.
        return fmt::format(
            "SELECT CONSTRAINT_NAME, TABLE_SCHEMA, TABLE_NAME, COLUMN_NAME, "
            "REFERENCED_TABLE_SCHEMA, REFERENCED_TABLE_NAME, REFERENCED_COLUMN_NAME "
            "FROM information_schema.KEY_COLUMN_USAGE "
            "WHERE REFERENCED_TABLE_NAME IS NOT NULL "
            "AND ({0} = '' OR TABLE_SCHEMA = {0}) AND ({1} = '' OR TABLE_NAME = {1}) "
            "ORDER BY TABLE_SCHEMA, TABLE_NAME, CONSTRAINT_NAME, ORDINAL_POSITION",
            db, tb);
      },
      [&](const mysql::ResultStream& row) {
        // Fields are filled by position, so the SELECT list and the members of ForeignKey must
        // keep the same order.
        keys.push_back(ForeignKey{Text(row, 0), Text(row, 1), Text(row, 2), Text(row, 3),
                                  Text(row, 4), Text(row, 5), Text(row, 6)});
        return Ok();
      });
  if (!listed.ok()) return listed.error();
  return keys;
}

}  // namespace pellory::driver
