/*
 * Declares the MySQL implementation of the driver interface, along with the identifier quoting it
 * uses when a database name goes into a SHOW statement.
 */
#pragma once

#include "driver/driver.h"

namespace pellory::driver {

// Lists MySQL metadata with SHOW statements and information_schema. Holds no state.
class MySqlDriver final : public Driver {
 public:
  std::map<std::string, bool> Capabilities() const override;
  Result<std::vector<std::string>> ListDatabases(std::stop_token stop,
                                                 mysql::Pool& pool) const override;
  // An empty database or table leaves that filter out, so two empty strings list every foreign key
  // the account can see.
  Result<std::vector<ForeignKey>> ListForeignKeys(std::stop_token stop, mysql::Pool& pool,
                                                  const std::string& database,
                                                  const std::string& table) const override;
  Result<std::vector<Object>> ListObjects(std::stop_token stop, mysql::Pool& pool,
                                          const std::string& database) const override;
  // A blank database name, including one of spaces only, lists the tables of the connection's
  // current database.
  Result<std::vector<std::string>> ListTables(std::stop_token stop, mysql::Pool& pool,
                                              const std::string& database) const override;
  std::string Name() const override { return "mysql"; }
};

// `name` in backticks with inner backticks doubled.
std::string QuoteIdentifier(std::string_view name);

}  // namespace pellory::driver
