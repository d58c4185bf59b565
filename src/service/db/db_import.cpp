// DBService: running an SQL script on a session, and the small file helpers.
#include <fmt/format.h>

#include "mysql/cancel.h"
#include "service/db/db_service.h"
#include "service/sql_text/write_sql.h"
#include "service/transfer/export_file.h"
#include "service/transfer/import_run.h"
#include "service/transfer/page_path.h"
#include "service/transfer/read_file.h"
#include "util/scope_exit.h"

namespace pellory {

// Refuses a missing or read-only session before the id is claimed, then runs the script on the
// calling thread and returns when RunImport does. `session` is a copy that shares ownership of the
// pool, so a Disconnect in the meantime cannot free the pool under the import.
Result<DatabaseImportResult> DBService::ImportDatabaseSQL(const CallContext& ctx,
                                                          std::string connectionId,
                                                          std::string sqlText, std::string importId,
                                                          bool intoWorkspace) {
  Session session = Lookup(connectionId);
  if (!session.pool) return Error{"not connected to any database"};
  if (session.config.isReadOnly) {
    return sql_text::CheckConnectionWritable(session.config.name, "Import");
  }
  // Two stop paths meet in this source: the call's own token and CancelDatabaseImport. Copies of a
  // stop_source share one state, so the copy kept in the map stops this run.
  std::stop_source import_stop;
  std::stop_callback follow_call(ctx.stop, [&import_stop] { import_stop.request_stop(); });
  // An import with an empty id runs without an entry: it cannot be cancelled by id and emits no
  // progress. For the others, test and insert happen under one exclusive lock, so two calls with
  // the same id cannot both pass.
  if (!importId.empty()) {
    std::unique_lock lock(mutex_);
    if (runningImports_.contains(importId)) return Error{"Import is already running"};
    runningImports_[importId] = [import_stop]() mutable { import_stop.request_stop(); };
  }
  // Created only after the duplicate check, so a call refused with "Import is already running"
  // does not erase the entry of the import that holds the id.
  ScopeExit unregister([&] {
    if (importId.empty()) return;
    std::unique_lock lock(mutex_);
    runningImports_.erase(importId);
  });
  auto progress = [&](std::int64_t executed, std::int64_t total) {
    if (emit_ && !importId.empty()) {
      emit_(kImportProgressEvent.name,
            EventData(kImportProgressEvent, ImportProgressEvent{importId, executed, total}));
    }
  };
  return transfer::RunImport(import_stop.get_token(), *session.pool,
                             transfer::ImportRequest{sqlText, intoWorkspace}, progress);
}

// True means the stop was requested, not that the import has ended. An unknown or already finished
// id gives false.
bool DBService::CancelDatabaseImport(std::string importId) {
  std::function<void()> cancel;
  {
    std::shared_lock lock(mutex_);
    auto it = runningImports_.find(importId);
    if (it == runningImports_.end()) return false;
    // Copied, because the import may end and erase its entry as soon as the lock is released.
    cancel = it->second;
  }
  // Outside the lock: the stop sends KILL QUERY over the pool's side connection.
  cancel();
  return true;
}

Result<std::string> DBService::ReadFile(const CallContext& ctx, std::string path) {
  if (Status checked = transfer::CheckPagePath(path); !checked.ok()) return checked.error();
  return transfer::ReadWholeFile(ctx.stop, path);
}

Status DBService::WriteFile(std::string path, std::string content) {
  // The writer refuses blank and relative paths itself.
  return transfer::WriteExportFile(std::stop_token{}, path, [&content](transfer::ExportSink& sink) {
    // The token passed above is empty, so this write cannot be stopped once begun.
    return sink.Write(content);
  });
}

Result<std::string> DBService::SaveDataToFile(std::string, std::string) {
  return Error{"not implemented"};
}

}  // namespace pellory
