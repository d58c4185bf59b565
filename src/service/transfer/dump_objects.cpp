/*
 * Reads the definitions of views, routines, triggers and events from the server and turns them
 * into script text. The listing functions find the names, and a shared helper fetches each
 * definition with SHOW CREATE into an ObjectDefinition. Reading, ordering and formatting are
 * separate steps: OrderViews and ObjectBlock work on the definitions alone and need no connection.
 */
#include "service/transfer/dump_objects.h"

#include <array>
#include <cctype>
#include <map>

#include <fmt/format.h>

#include "service/transfer/dump_script.h"

namespace pellory::transfer {
namespace {

using Row = std::map<std::string, std::string, std::less<>>;

// Every row of `sql`, each as column name → value (NULL as "").
Result<std::vector<Row>> ReadRows(mysql::Connection& connection, const std::string& sql) {
  // Reads the result to its end before returning, which leaves the connection free for the next
  // query. The list functions depend on this, as they send a SHOW CREATE for each row they got.
  auto stream = connection.Query(sql);
  if (!stream.ok()) return stream.error();
  std::vector<Row> rows;
  for (;;) {
    auto next = stream->Next();
    if (!next.ok()) return next.error();
    if (!*next) break;
    Row& row = rows.emplace_back();
    for (std::size_t i = 0; i < stream->columns().size(); ++i) {
      row[stream->columns()[i].name] = std::string(stream->value(i).value_or(""));
    }
  }
  return rows;
}

// A missing column reads as "", just like NULL. ReadDefinition relies on it, because SHOW CREATE
// VIEW has no sql_mode column and only events have a time_zone.
std::string Field(const Row& row, std::string_view name) {
  auto found = row.find(name);
  return found == row.end() ? std::string() : found->second;
}

std::string Upper(std::string text) {
  // The cast to unsigned char matters for bytes above 127: a negative char passed to toupper is
  // undefined behaviour.
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// SHOW CREATE of one object, its text taken from `text_column`.
Result<ObjectDefinition> ReadDefinition(mysql::Connection& connection, std::string kind,
                                        const std::string& name, std::string_view text_column) {
  // The kind "View" and the name v give SHOW CREATE VIEW `v`.
  auto rows =
      ReadRows(connection, fmt::format("SHOW CREATE {} {}", Upper(kind), QuoteIdentifier(name)));
  // Captures kind by reference, so it must not be called after kind is moved into the object
  // below.
  auto failed = [&](std::string_view why) {
    return Error{fmt::format("failed to read {} {}: {}", Lower(kind), name, why)};
  };
  if (!rows.ok()) return failed(rows.error().message);
  if (rows->size() != 1) return failed("no definition returned");
  const Row& row = rows->front();
  ObjectDefinition object;
  object.kind = std::move(kind);
  object.name = name;
  // A NULL definition arrives here as "" and is not an error; ObjectBlock writes a note in its
  // place.
  object.create = Field(row, text_column);
  object.sql_mode = Field(row, "sql_mode");
  object.time_zone = Field(row, "time_zone");
  object.character_set_client = Field(row, "character_set_client");
  object.collation_connection = Field(row, "collation_connection");
  return object;
}

// A delimiter that occurs nowhere in `text`.
std::string FreeDelimiter(const std::string& text) {
  // Tried in order, so ";;" is used unless the text holds it. A text holding all four gets a run
  // of semicolons, from three upwards, longer than any run in it.
  constexpr std::array<std::string_view, 4> kCandidates = {";;", "$$", "//", "@@"};
  for (std::string_view candidate : kCandidates) {
    if (text.find(candidate) == std::string::npos) return std::string(candidate);
  }
  std::string longer = ";;";
  while (text.find(longer) != std::string::npos) longer += ';';
  return longer;
}

}  // namespace

Result<std::set<std::string>> ListViews(mysql::Connection& connection) {
  auto rows = ReadRows(connection, "SHOW FULL TABLES WHERE Table_type = 'VIEW'");
  if (!rows.ok()) return rows.error();
  std::set<std::string> views;
  for (const Row& row : *rows) {
    // The first column is "Tables_in_<database>".
    for (const auto& [column, value] : row) {
      // The row is a map without the server's column order, so the name column is found as the one
      // that is not Table_type.
      if (column != "Table_type") views.insert(value);
    }
  }
  return views;
}

Result<ObjectDefinition> ReadView(mysql::Connection& connection, const std::string& name) {
  return ReadDefinition(connection, "View", name, "Create View");
}

Result<std::vector<ObjectDefinition>> ReadRoutines(mysql::Connection& connection,
                                                   const std::string& database) {
  // Sorting by type puts functions ahead of procedures, and the names make the order the same from
  // run to run.
  auto listed = ReadRows(connection,
                         "SELECT ROUTINE_TYPE, ROUTINE_NAME FROM information_schema.ROUTINES "
                         "WHERE ROUTINE_SCHEMA = " +
                             connection.Quote(database) +
                             " AND ROUTINE_TYPE IN ('FUNCTION', 'PROCEDURE') "
                             "ORDER BY ROUTINE_TYPE, ROUTINE_NAME");
  if (!listed.ok()) return Error{"failed to list routines: " + listed.error().message};
  std::vector<ObjectDefinition> routines;
  for (const Row& row : *listed) {
    // One flag picks both the kind and the column holding the text, which SHOW CREATE names after
    // the kind.
    const bool function = Field(row, "ROUTINE_TYPE") == "FUNCTION";
    auto object =
        ReadDefinition(connection, function ? "Function" : "Procedure", Field(row, "ROUTINE_NAME"),
                       function ? "Create Function" : "Create Procedure");
    if (!object.ok()) return object.error();
    routines.push_back(std::move(*object));
  }
  return routines;
}

Result<std::vector<ObjectDefinition>> ReadTriggers(mysql::Connection& connection,
                                                   const std::string& database,
                                                   const std::set<std::string>& tables) {
  // ACTION_ORDER comes last so that triggers of the same table, timing and event are created again
  // in the order they fire.
  auto listed = ReadRows(connection,
                         "SELECT TRIGGER_NAME, EVENT_OBJECT_TABLE FROM information_schema.TRIGGERS "
                         "WHERE TRIGGER_SCHEMA = " +
                             connection.Quote(database) +
                             " ORDER BY EVENT_OBJECT_TABLE, ACTION_TIMING, EVENT_MANIPULATION, "
                             "ACTION_ORDER");
  if (!listed.ok()) return Error{"failed to list triggers: " + listed.error().message};
  std::vector<ObjectDefinition> triggers;
  for (const Row& row : *listed) {
    if (!tables.contains(Field(row, "EVENT_OBJECT_TABLE"))) continue;
    auto object =
        ReadDefinition(connection, "Trigger", Field(row, "TRIGGER_NAME"), "SQL Original Statement");
    if (!object.ok()) return object.error();
    triggers.push_back(std::move(*object));
  }
  return triggers;
}

Result<std::vector<ObjectDefinition>> ReadEvents(mysql::Connection& connection,
                                                 const std::string& database) {
  auto listed = ReadRows(connection,
                         "SELECT EVENT_NAME FROM information_schema.EVENTS WHERE EVENT_SCHEMA = " +
                             connection.Quote(database) + " ORDER BY EVENT_NAME");
  if (!listed.ok()) return Error{"failed to list events: " + listed.error().message};
  std::vector<ObjectDefinition> events;
  for (const Row& row : *listed) {
    auto object = ReadDefinition(connection, "Event", Field(row, "EVENT_NAME"), "Create Event");
    if (!object.ok()) return object.error();
    events.push_back(std::move(*object));
  }
  return events;
}

// Places views in passes, each taking those whose needs are already placed. For a, which selects
// from b, and then b: the first pass skips a and places b, the second places a, and the third
// places nothing and ends the loop.
std::vector<ObjectDefinition> OrderViews(std::vector<ObjectDefinition> views) {
  // A view needs the views whose quoted names its text holds; a name that only looks like one
  // (in a string) can at worst move a view later. What a cycle leaves keeps the given order.
  const std::size_t n = views.size();
  // Worked out in full before any view is placed, since placing one moves its text and name out of
  // the input.
  std::vector<std::vector<std::size_t>> needs(n);
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j < n; ++j) {
      if (i != j && views[i].create.find(QuoteIdentifier(views[j].name)) != std::string::npos) {
        needs[i].push_back(j);
      }
    }
  }
  std::vector<bool> placed(n, false);
  std::vector<ObjectDefinition> ordered;
  ordered.reserve(n);
  for (bool progress = true; progress;) {
    progress = false;
    for (std::size_t i = 0; i < n; ++i) {
      if (placed[i]) continue;
      bool ready = true;
      for (std::size_t j : needs[i]) ready = ready && placed[j];
      if (!ready) continue;
      placed[i] = true;
      ordered.push_back(std::move(views[i]));
      progress = true;
    }
  }
  // Views in a cycle, and those that depend on one, never become ready; they are added here so
  // that none is lost.
  for (std::size_t i = 0; i < n; ++i) {
    if (!placed[i]) ordered.push_back(std::move(views[i]));
  }
  return ordered;
}

// Builds the script for one object: heading, DROP, the session settings it was defined under, its
// CREATE statement, and then the settings the following statements expect.
std::string ObjectBlock(const ObjectDefinition& object) {
  const std::string word = Upper(object.kind);
  std::string out;
  out += kDumpSeparator;
  out += fmt::format("-- {} structure for {}\n", object.kind, CommentSafe(object.name));
  out += kDumpSeparator;
  // The server hides a routine's text from a user without the right to see it; the export goes
  // on without it, as the client's dump does, and the file says so.
  if (object.create.empty()) {
    // Returns before the DROP, so loading the file does not remove an object it cannot create
    // again.
    return out + "-- Its definition is hidden from this user, so it is not in this file.\n\n";
  }
  out += fmt::format("DROP {} IF EXISTS {};\n", word, QuoteIdentifier(object.name));
  // The server keeps these with the definition; they are its own when it is made again.
  if (!object.character_set_client.empty()) {
    out += "SET character_set_client=" + DumpStringLiteral(object.character_set_client) + ";\n";
    out += "SET character_set_results=" + DumpStringLiteral(object.character_set_client) + ";\n";
  }
  if (!object.collation_connection.empty()) {
    out += "SET collation_connection=" + DumpStringLiteral(object.collation_connection) + ";\n";
  }
  // Written even when the mode is empty, because an empty mode is a valid setting and must replace
  // the one in force. Views carry no mode of their own.
  if (object.kind != "View") out += "SET SQL_MODE=" + DumpStringLiteral(object.sql_mode) + ";\n";
  if (!object.time_zone.empty()) {
    out += "SET TIME_ZONE=" + DumpStringLiteral(object.time_zone) + ";\n";
  }
  // A semicolon inside the body would end the statement early in the client. For "BEGIN SELECT 1;
  // END" the delimiter becomes ";;", the text is closed with it, and then ";" is put back.
  if (object.create.find(';') == std::string::npos) {
    out += object.create + ";\n";
  } else {
    const std::string delimiter = FreeDelimiter(object.create);
    out += "DELIMITER " + delimiter + "\n" + object.create + delimiter + "\nDELIMITER ;\n";
  }
  // Each setting is restored under the same condition that changed it above, so the next block
  // does not inherit this object's zone or mode.
  if (!object.time_zone.empty()) out += "SET TIME_ZONE='+00:00';\n";
  if (object.kind != "View") out += "SET SQL_MODE='NO_AUTO_VALUE_ON_ZERO';\n";
  // SET NAMES covers the client and result character sets and the connection collation together,
  // so it undoes whichever of them were set.
  out += "SET NAMES utf8mb4;\n\n";
  return out;
}

}  // namespace pellory::transfer
