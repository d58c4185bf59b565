// DBService result export: a query result, or selected rows of it, as a CSV or JSON file.

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>

#include <fmt/format.h>

#include "service/db/db_service.h"
#include "service/sql_text/sql_split.h"
#include "service/sql_text/write_sql.h"
#include "service/transfer/export_file.h"
#include "service/transfer/page_path.h"
#include "service/transfer/result_file.h"
#include "service/transfer/result_rows.h"
#include "util/scope_exit.h"
#include "util/trim.h"

namespace pellory {
namespace {

bool IsBlank(std::string_view text) {
  return TrimSpace(text).empty();
}

// The rows of the export: the snapshot, or the query run again on the session.
// The lease on the session's pool keeps the pool alive while the rows stream.
Result<std::unique_ptr<transfer::ResultRows>> OpenRows(
    std::stop_token stop, const ResultExportRequest& request,
    const std::function<DBService::Session()>& lookup) {
  // A snapshot carries its own rows, so it needs neither a readable query nor an open session.
  if (request.useSnapshot) return transfer::OpenSnapshotRows(request);
  // The query is run a second time here, so a statement that writes would repeat its effect.
  if (IsBlank(request.query) || sql_text::IsWriteSQL(request.query)) {
    return Error{"only read queries can be exported"};
  }
  DBService::Session session = lookup();
  if (!session.pool) return Error{"not connected to any database"};
  // The same text could read other tables after the session moved: a result from "shop" is refused
  // once the session is on "test". An empty database in the request skips the comparison.
  if (!request.database.empty() && request.database != session.config.dbname) {
    return Error{"export source database changed; refresh the result and try again"};
  }
  return transfer::OpenServerRows(std::move(stop), *session.pool, request);
}

// Checks the request, opens its rows and writes the file; `rows` counts the rows written.
Status WriteResultFile(std::stop_token stop, const ResultExportRequest& request,
                       const std::function<DBService::Session()>& lookup,
                       const transfer::RowProgress& progress, std::int64_t& rows) {
  // Format, path and row source are settled before the writer is called, so a request refused here
  // leaves the target file alone. The rows are owned by this function and outlive the writer's
  // callback.
  auto format = transfer::ParseResultFormat(request.format);
  if (!format) return Error{"unsupported export format"};
  if (Status checked = transfer::CheckPagePath(request.filePath); !checked.ok()) return checked;
  auto source = OpenRows(stop, request, lookup);
  if (!source.ok()) return source.error();
  std::unique_ptr<transfer::ResultRows> opened = std::move(source).value();
  return transfer::WriteExportFile(stop, request.filePath, [&](transfer::ExportSink& sink) {
    return transfer::WriteResultRows(stop, *opened, *format, sink, rows, progress);
  });
}

}  // namespace

// Runs one export under its id, from registration to the final event. Its own stop source joins
// two triggers, the call's token and CancelResultExport, so the code below watches a single token.
ExportFileResult DBService::ExportResultToFile(const CallContext& ctx,
                                               ResultExportRequest request) {
  const auto start = std::chrono::steady_clock::now();
  std::stop_source export_stop;
  // If the call has already been stopped, this runs at once and the export starts out stopped. The
  // source is declared first because the callback refers to it and has to be destroyed before it.
  std::stop_callback follow_call(ctx.stop, [&export_stop] { export_stop.request_stop(); });
  const std::string id = request.exportId;
  {
    std::unique_lock lock(mutex_);
    // The id is what CancelResultExport looks up, so two exports cannot share it. The second gets
    // an error and sends no event, which would otherwise be taken for the first one's.
    if (runningExports_.contains(id)) {
      lock.unlock();
      export_stop.request_stop();
      return ExportFileResult{request.filePath, 0, 0, "Export is already running"};
    }
    // Copies of a stop source share one state, so calling the stored copy stops this export.
    runningExports_[id] = [export_stop]() mutable { export_stop.request_stop(); };
  }
  // The id is free again however the export ends, so that a later export can reuse it.
  ScopeExit unregister([&] {
    {
      std::unique_lock lock(mutex_);
      runningExports_.erase(id);
    }
    // Runs on the way out, after the outcome has been read below, so it cannot turn an error into
    // a cancellation.
    export_stop.request_stop();
  });

  EmitProgress({id, "starting", 0, ""});
  // Filled by reference, so the count of rows written is known even when the export fails.
  std::int64_t rows = 0;
  Status written = WriteResultFile(
      export_stop.get_token(), request, [&] { return Lookup(request.connectionId); },
      [&](std::int64_t count) {
        EmitProgress({id, "exporting", count, ""});
      },
      rows);
  const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::steady_clock::now() - start)
                           .count();

  std::string error;
  if (!written.ok()) {
    // Asks the stop source instead of the error, since a stopped read may fail with any message.
    const bool cancelled = export_stop.stop_requested();
    error = cancelled ? kExportCancelled : written.error().message;
    EmitProgress({id, cancelled ? "cancelled" : "error", rows, error});
  } else {
    EmitProgress({id, "done", rows, fmt::format("Exported {} rows", rows)});
  }
  return ExportFileResult{request.filePath, rows, static_cast<std::int64_t>(elapsed), error};
}

// Fills a request and leaves the fields not named here at their defaults. The rules for ids,
// events and cancelling are those of ExportResultToFile.
ExportFileResult DBService::ExportQueryToFile(const CallContext& ctx, std::string connectionId,
                                              std::string query, std::string filePath,
                                              std::string format, std::string exportId) {
  ResultExportRequest request;
  request.connectionId = std::move(connectionId);
  request.query = std::move(query);
  request.filePath = std::move(filePath);
  request.format = std::move(format);
  request.exportId = std::move(exportId);
  return ExportResultToFile(ctx, std::move(request));
}

// True means that the stop was requested, not that the export has ended; its "cancelled" event
// comes later, if the stop was in time. False means that no export runs under this id.
bool DBService::CancelResultExport(std::string exportId) {
  std::function<void()> cancel;
  {
    std::shared_lock lock(mutex_);
    auto it = runningExports_.find(exportId);
    if (it == runningExports_.end()) return false;
    // Copied because the export may end and erase its entry once the lock is released; the copy
    // keeps the stop state alive.
    cancel = it->second;
  }
  // Outside the lock: stopping a server read opens a side connection for the kill.
  cancel();
  return true;
}

}  // namespace pellory
