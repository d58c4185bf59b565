// The open tabs of each project's workspace and its recently closed console tabs. A save is one
// transaction, so a process killed at any point leaves either the previous workspace or the new
// one, never a mix. Closed tabs are bounded: the 20 most recent per project.

#include <algorithm>
#include <mutex>

#include "service/storage/storage_service.h"

namespace pellory {

using storage::Wrap;

namespace {

constexpr std::int64_t kClosedTabsKept = 20;

// Parses the JSON text in one column of the row the statement stands on. A failed read and
// malformed text both come back as an error, and LoadWorkspace then fails as a whole instead of
// leaving that tab out.
Result<Json> ReadState(const storage::Statement& row, int column) {
  auto text = row.Text(column);
  if (!text) return text.error();
  auto parsed = ParseByteJson(*text);
  if (!parsed) return Error{JsonErrorText(parsed.error().message)};
  return std::move(*parsed);
}

// Brings the project's tab rows in line with the save, inside the caller's transaction: drop rows,
// write changed states, number the positions, then note the active tab. Positions come after the
// upsert because an UPDATE can only place a row that already exists.
Status SaveTabs(sqlite3* db, const WorkspaceSaveRecord& save, std::int64_t now) {
  // The open ids travel as one JSON array in one parameter, so the SQL is the same for any number
  // of tabs. With no open tabs the array is [], NOT IN holds for every row, and all of the
  // project's tabs are dropped.
  const std::string openIds = DumpByteJson(Json(save.tabIds));
  Status dropped =
      storage::Execute(db,
                       "DELETE FROM workspace_tabs WHERE project_id = ? AND tab_id NOT IN "
                       "(SELECT value FROM json_each(?))",
                       [&](storage::Statement& s) { s.Bind(1, save.projectId).Bind(2, openIds); });
  if (!dropped) return Wrap("drop closed workspace tabs", dropped.error());

  // Position 0 only fills the column for a new row until the numbering below. On a conflict the
  // position is left alone and just the state and time are replaced.
  auto upsert = storage::Statement::Prepare(
      db,
      "INSERT INTO workspace_tabs (project_id, tab_id, position, state_json, updated_at) "
      "VALUES (?, ?, 0, ?, ?) ON CONFLICT(project_id, tab_id) DO UPDATE SET "
      "state_json = excluded.state_json, updated_at = excluded.updated_at");
  if (!upsert) return Wrap("save workspace tab", upsert.error());
  for (const auto& tab : save.changed) {
    // A state for a tab that is not open any more would come back as a ghost.
    if (std::find(save.tabIds.begin(), save.tabIds.end(), tab.tabId) == save.tabIds.end()) {
      continue;
    }
    // SQLite refuses new bindings on a statement that has been stepped and not reset, so each
    // round resets first.
    upsert->Reset();
    upsert->Bind(1, save.projectId)
        .Bind(2, tab.tabId)
        .Bind(3, DumpByteJson(tab.state))
        .Bind(4, now);
    if (Status ran = upsert->Run(); !ran) {
      return Wrap(fmt::format("save workspace tab {}", tab.tabId), ran.error());
    }
  }

  // All open tabs are numbered again on each save, since a move shifts tabs whose state did not
  // change. The ids {"a", "b"} get 0 and 1; an id without a row updates nothing and is not an
  // error.
  auto place = storage::Statement::Prepare(
      db, "UPDATE workspace_tabs SET position = ? WHERE project_id = ? AND tab_id = ?");
  if (!place) return Wrap("order workspace tabs", place.error());
  for (std::size_t i = 0; i < save.tabIds.size(); ++i) {
    place->Reset();
    place->Bind(1, static_cast<std::int64_t>(i)).Bind(2, save.projectId).Bind(3, save.tabIds[i]);
    if (Status ran = place->Run(); !ran) return Wrap("order workspace tabs", ran.error());
  }

  // One row per project, inserted by the first save and updated by later ones.
  Status active = storage::Execute(
      db,
      "INSERT INTO workspace_sessions (project_id, active_tab_id, updated_at) VALUES (?, ?, ?) "
      "ON CONFLICT(project_id) DO UPDATE SET active_tab_id = excluded.active_tab_id, "
      "updated_at = excluded.updated_at",
      [&](storage::Statement& s) {
        s.Bind(1, save.projectId).Bind(2, save.activeTabId).Bind(3, now);
      });
  if (!active) return Wrap("save active workspace tab", active.error());
  return Ok();
}

// Takes reopened entries out of the closed list before adding new ones, so an id present in both
// lists ends up stored with its new state. A reopened id that is no longer stored deletes nothing.
Status SaveClosedTabs(sqlite3* db, const WorkspaceSaveRecord& save, std::int64_t now) {
  auto take = storage::Statement::Prepare(
      db, "DELETE FROM closed_workspace_tabs WHERE project_id = ? AND id = ?");
  if (!take) return Wrap("reopen closed tab", take.error());
  for (const std::string& id : save.reopened) {
    take->Reset();
    take->Bind(1, save.projectId).Bind(2, id);
    if (Status ran = take->Run(); !ran) return Wrap("reopen closed tab", ran.error());
  }

  // The insert does not name seq and leaves its value to the database; trimming and loading both
  // order by seq, not by closed_at.
  auto add = storage::Statement::Prepare(
      db,
      "INSERT INTO closed_workspace_tabs (project_id, id, closed_at, state_json) "
      "VALUES (?, ?, ?, ?)");
  if (!add) return Wrap("remember closed tab", add.error());
  for (const auto& tab : save.closed) {
    add->Reset();
    add->Bind(1, save.projectId)
        .Bind(2, tab.id)
        .Bind(3, tab.closedAt)
        .Bind(4, DumpByteJson(tab.state));
    if (Status ran = add->Run(); !ran) return Wrap("remember closed tab", ran.error());
  }
  // Only an insert can push the list over its bound, so a save that closes nothing skips the trim.
  if (save.closed.empty()) return Ok();

  // Keeps the rows with the highest seq. With 19 stored and 3 added there are 22, and the two
  // lowest go.
  Status trimmed = storage::Execute(
      db,
      "DELETE FROM closed_workspace_tabs WHERE project_id = ? AND seq NOT IN (SELECT seq FROM "
      "closed_workspace_tabs WHERE project_id = ? ORDER BY seq DESC LIMIT ?)",
      [&](storage::Statement& s) {
        s.Bind(1, save.projectId).Bind(2, save.projectId).Bind(3, kClosedTabsKept);
      });
  if (!trimmed) return Wrap("trim closed tabs", trimmed.error());
  return Ok();
}

}  // namespace

// Holds the lock exclusively for the whole save and reads the clock once, so the tab rows and the
// session row written by one save carry the same updated_at.
Status StorageService::SaveWorkspace(const WorkspaceSaveRecord& save) {
  std::unique_lock lock(mutex_);
  auto db = requireDB();
  if (!db) return db.error();
  if (save.projectId.empty()) return Error{"save workspace: project id is empty"};
  const std::int64_t now = clock_();

  // Both steps run on this same database handle and so belong to the transaction. Each early
  // return below leaves before Commit.
  auto tx = storage::Transaction::Begin(*db);
  if (!tx) return Wrap("begin workspace transaction", tx.error());
  if (Status tabs = SaveTabs(*db, save, now); !tabs) return tabs;
  if (Status closed = SaveClosedTabs(*db, save, now); !closed) return closed;
  if (Status committed = tx->Commit(); !committed) {
    return Wrap("commit workspace transaction", committed.error());
  }
  return Ok();
}

// Reads the active tab, the open tabs and the closed tabs under one shared lock, so no
// SaveWorkspace on this service can land between the three queries. A project with nothing stored
// gives an empty record, not an error.
Result<WorkspaceRecord> StorageService::LoadWorkspace(const std::string& projectId) {
  std::shared_lock lock(mutex_);
  auto db = requireDB();
  if (!db) return db.error();
  WorkspaceRecord workspace;

  auto session = storage::Statement::Prepare(
      *db, "SELECT active_tab_id FROM workspace_sessions WHERE project_id = ?");
  if (!session) return Wrap("load workspace", session.error());
  session->Bind(1, projectId);
  auto found = session->Step();
  if (!found) return Wrap("load workspace", found.error());
  if (*found) workspace.activeTabId = session->TextOrEmpty(0);

  // Tabs that share a position are ordered by id, so repeated loads give the same strip.
  auto tabs = storage::Statement::Prepare(
      *db,
      "SELECT tab_id, state_json FROM workspace_tabs WHERE project_id = ? "
      "ORDER BY position, tab_id");
  if (!tabs) return Wrap("load workspace tabs", tabs.error());
  tabs->Bind(1, projectId);
  while (true) {
    auto row = tabs->Step();
    if (!row) return Wrap("load workspace tabs", row.error());
    if (!*row) break;
    auto state = ReadState(*tabs, 1);
    if (!state) return Wrap("read workspace tab", state.error());
    workspace.tabs.push_back({tabs->TextOrEmpty(0), std::move(*state)});
  }

  auto closed = storage::Statement::Prepare(
      *db,
      "SELECT id, closed_at, state_json FROM closed_workspace_tabs WHERE project_id = ? "
      "ORDER BY seq DESC");
  if (!closed) return Wrap("load closed tabs", closed.error());
  closed->Bind(1, projectId);
  while (true) {
    auto row = closed->Step();
    if (!row) return Wrap("load closed tabs", row.error());
    if (!*row) break;
    auto id = closed->Text(0);
    auto at = closed->Int(1);
    auto state = ReadState(*closed, 2);
    if (!id) return Wrap("read closed tab", id.error());
    if (!at) return Wrap("read closed tab", at.error());
    if (!state) return Wrap("read closed tab", state.error());
    workspace.closed.push_back({std::move(*id), *at, std::move(*state)});
  }
  return workspace;
}

}  // namespace pellory
