#include "service/storage/sqlite_schema.h"

namespace pellory::storage {

// One transaction: a new store is made with one commit (one round of fsyncs) instead of one per
// table, which on a first start was most of the time before the window could show.
const char* const kSchemaScript = R"sql(
BEGIN;

CREATE TABLE IF NOT EXISTS connections (
  id TEXT PRIMARY KEY,
  config_json TEXT NOT NULL
);

CREATE TABLE IF NOT EXISTS app_state (
  key TEXT PRIMARY KEY,
  value_json TEXT NOT NULL
);

CREATE TABLE IF NOT EXISTS saved_sql_folders (
  id TEXT PRIMARY KEY,
  connection_id TEXT NOT NULL,
  parent_folder_id TEXT,
  name TEXT NOT NULL DEFAULT '',
  order_index INTEGER NOT NULL DEFAULT 0,
  created_at INTEGER NOT NULL DEFAULT 0,
  updated_at INTEGER NOT NULL DEFAULT 0
);

CREATE TABLE IF NOT EXISTS saved_sql_files (
  id TEXT PRIMARY KEY,
  connection_id TEXT NOT NULL,
  folder_id TEXT,
  name TEXT NOT NULL DEFAULT '',
  database_name TEXT NOT NULL DEFAULT '',
  sql_text TEXT NOT NULL DEFAULT '',
  order_index INTEGER NOT NULL DEFAULT 0,
  created_at INTEGER NOT NULL DEFAULT 0,
  updated_at INTEGER NOT NULL DEFAULT 0
);

CREATE INDEX IF NOT EXISTS idx_saved_sql_folders_connection
  ON saved_sql_folders(connection_id);

CREATE INDEX IF NOT EXISTS idx_saved_sql_files_connection
  ON saved_sql_files(connection_id);

CREATE TABLE IF NOT EXISTS history (
  id TEXT PRIMARY KEY,
  connection_id TEXT NOT NULL,
  database_name TEXT NOT NULL DEFAULT '',
  sql_text TEXT NOT NULL DEFAULT '',
  executed_at INTEGER NOT NULL DEFAULT 0,
  execution_time_ms INTEGER NOT NULL DEFAULT 0,
  success INTEGER NOT NULL DEFAULT 1,
  error TEXT,
  row_count INTEGER NOT NULL DEFAULT 0
);

CREATE INDEX IF NOT EXISTS idx_history_connection_executed
  ON history(connection_id, executed_at DESC);

CREATE TABLE IF NOT EXISTS where_filter_history (
  id TEXT PRIMARY KEY,
  connection_id TEXT NOT NULL,
  database_name TEXT NOT NULL DEFAULT '',
  table_name TEXT NOT NULL DEFAULT '',
  condition_text TEXT NOT NULL DEFAULT '',
  used_at INTEGER NOT NULL DEFAULT 0
);

CREATE INDEX IF NOT EXISTS idx_where_filter_history_scope
  ON where_filter_history(connection_id, database_name, table_name, used_at DESC);

CREATE TABLE IF NOT EXISTS workspace_sessions (
  project_id TEXT PRIMARY KEY,
  active_tab_id TEXT NOT NULL DEFAULT '',
  updated_at INTEGER NOT NULL DEFAULT 0
);

CREATE TABLE IF NOT EXISTS workspace_tabs (
  project_id TEXT NOT NULL,
  tab_id TEXT NOT NULL,
  position INTEGER NOT NULL DEFAULT 0,
  state_json TEXT NOT NULL,
  updated_at INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY (project_id, tab_id)
);

CREATE TABLE IF NOT EXISTS closed_workspace_tabs (
  seq INTEGER PRIMARY KEY AUTOINCREMENT,
  project_id TEXT NOT NULL,
  id TEXT NOT NULL,
  closed_at INTEGER NOT NULL DEFAULT 0,
  state_json TEXT NOT NULL
);

CREATE INDEX IF NOT EXISTS idx_closed_workspace_tabs_project
  ON closed_workspace_tabs(project_id, seq);

COMMIT;
)sql";

}  // namespace pellory::storage
