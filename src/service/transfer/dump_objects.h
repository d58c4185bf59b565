#pragma once
// The definitions a dump keeps beside its tables: views, functions and procedures, triggers and
// events, each reloaded with the settings it was made under and with DELIMITER where its text
// holds a semicolon.

#include <set>
#include <string>
#include <vector>

#include "mysql/connection.h"
#include "util/result.h"

namespace pellory::transfer {

struct ObjectDefinition {
  std::string kind;  // "View", "Function", "Procedure", "Trigger" or "Event"
  std::string name;
  std::string create;
  std::string sql_mode;   // empty for views, which keep none
  std::string time_zone;  // events only
  std::string character_set_client;
  std::string collation_connection;
};

// The views of the connection's current database.
Result<std::set<std::string>> ListViews(mysql::Connection& connection);

Result<ObjectDefinition> ReadView(mysql::Connection& connection, const std::string& name);
// Functions first, then procedures, each by name.
Result<std::vector<ObjectDefinition>> ReadRoutines(mysql::Connection& connection,
                                                   const std::string& database);
// The triggers of `tables`, in the order they fire.
Result<std::vector<ObjectDefinition>> ReadTriggers(mysql::Connection& connection,
                                                   const std::string& database,
                                                   const std::set<std::string>& tables);
Result<std::vector<ObjectDefinition>> ReadEvents(mysql::Connection& connection,
                                                 const std::string& database);

// Views after the views they select from (as far as their texts name them), else in the given
// order.
std::vector<ObjectDefinition> OrderViews(std::vector<ObjectDefinition> views);

// The block of one definition. It leaves the session as the dump's header set it.
std::string ObjectBlock(const ObjectDefinition& object);

}  // namespace pellory::transfer
