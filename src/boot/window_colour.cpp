/*
 * Picks the window's background colour from one value in the SQLite store, without going through
 * the storage service. A missing store, table, row or valid value gives the light colour.
 */
#include "boot/window_colour.h"

#include <memory>

#include <sqlite3.h>
#include <nlohmann/json.hpp>

#include "boot/data_dir.h"

namespace pellory::boot {
namespace {

struct SqliteCloser {
  void operator()(sqlite3* db) const { sqlite3_close(db); }
};
struct StatementFinalizer {
  void operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }
};

}  // namespace

Rgba WindowBackgroundColourFor(const std::string& storePath) {
  sqlite3* raw = nullptr;
  // Read-only: choosing a colour must never create or change the store.
  int rc = sqlite3_open_v2(storePath.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
  // Wrapped before the check because SQLite can return a handle that needs closing even when
  // opening fails.
  std::unique_ptr<sqlite3, SqliteCloser> db(raw);
  if (rc != SQLITE_OK) return kLightBackground;

  sqlite3_stmt* rawStmt = nullptr;
  if (sqlite3_prepare_v2(db.get(), "SELECT value_json FROM app_state WHERE key = ?", -1, &rawStmt,
                         nullptr) != SQLITE_OK) {
    return kLightBackground;
  }
  // Declared after db so that it is finalized first; sqlite3_close refuses while a statement is
  // open.
  std::unique_ptr<sqlite3_stmt, StatementFinalizer> stmt(rawStmt);
  sqlite3_bind_text(stmt.get(), 1, "window-appearance.json", -1, SQLITE_STATIC);
  if (sqlite3_step(stmt.get()) != SQLITE_ROW) return kLightBackground;
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), 0));
  if (text == nullptr) return kLightBackground;

  // Invalid JSON yields a discarded value, not a string. The stored text needs its quotes: "dark"
  // matches, the bare word does not.
  auto value = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (value.is_string() && value.get<std::string>() == "dark") return kDarkBackground;
  return kLightBackground;
}

Rgba WindowBackgroundColour() {
  return WindowBackgroundColourFor(StorageDBPath(ResolveDataDir()));
}

}  // namespace pellory::boot
