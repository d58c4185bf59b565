/*
 * Defines the interface through which callers read a server's metadata, and the plain records it
 * returns. The pool and the stop token are passed to each listing call, so an implementation need
 * not keep a connection, and failures come back in the Result.
 */
#pragma once
// Metadata drivers: how a kind of database server lists its databases, tables, objects and
// foreign keys.

#include <map>
#include <stop_token>
#include <string>
#include <vector>

#include "mysql/pool.h"
#include "util/result.h"

namespace pellory::driver {

struct Object {
  std::string database;
  // Left empty by the MySQL driver, which reports the schema name as the database.
  std::string schema;
  std::string name;
  std::string kind;  // "view" or "table"
};

// Describes one column pair of a key, so a key over two columns gives two records with the same
// name.
struct ForeignKey {
  std::string name;
  std::string database;
  std::string table;
  std::string column;
  std::string referencedDb;
  std::string referencedTable;
  std::string referencedColumn;

  // Compares all seven fields, so two columns of the same key are not equal.
  bool operator==(const ForeignKey&) const = default;
};

class Driver {
 public:
  virtual ~Driver() = default;
  virtual std::map<std::string, bool> Capabilities() const = 0;
  virtual Result<std::vector<std::string>> ListDatabases(std::stop_token stop,
                                                         mysql::Pool& pool) const = 0;
  virtual Result<std::vector<ForeignKey>> ListForeignKeys(std::stop_token stop, mysql::Pool& pool,
                                                          const std::string& database,
                                                          const std::string& table) const = 0;
  virtual Result<std::vector<Object>> ListObjects(std::stop_token stop, mysql::Pool& pool,
                                                  const std::string& database) const = 0;
  virtual Result<std::vector<std::string>> ListTables(std::stop_token stop, mysql::Pool& pool,
                                                      const std::string& database) const = 0;
  virtual std::string Name() const = 0;
};

}  // namespace pellory::driver
