#pragma once
// Records of the file exports and the SQL import as they cross the bridge.

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "bridge/event.h"
#include "service/records/record.h"

namespace pellory {

// The error of every file export that was cancelled, and the message of its last event.
inline constexpr const char* kExportCancelled = "Export cancelled";

// A progress report of one export, sent under the event name "export-progress".
struct ExportProgressEvent {
  std::string exportId;
  std::string phase;  // "starting", "exporting", "done", "error", "cancelled"
  std::int64_t rowsExported = 0;
  std::string message;  // optional
};
// `message` is the one optional key, because to_json omits it when it is empty.
constexpr auto ContractRecord(const ExportProgressEvent*) {
  using R = ExportProgressEvent;
  return records::Describe<R>("ExportProgressEvent", records::Key("exportId", &R::exportId),
                              records::Key("phase", &R::phase),
                              records::Key("rowsExported", &R::rowsExported),
                              records::OptionalKey("message", &R::message));
}
inline constexpr EventDef<ExportProgressEvent> kExportProgressEvent{"export-progress"};

struct ExportFileResult {
  std::string filePath;
  std::int64_t rowsExported = 0;
  std::int64_t timeMs = 0;
  std::string error;
};
// All four are plain keys, matching to_json, which writes them unconditionally.
constexpr auto ContractRecord(const ExportFileResult*) {
  using R = ExportFileResult;
  return records::Describe<R>("ExportFileResult", records::Key("filePath", &R::filePath),
                              records::Key("rowsExported", &R::rowsExported),
                              records::Key("timeMs", &R::timeMs), records::Key("error", &R::error));
}

// One row picked for export: its zero-based position in the query result and the token that proves
// it is still the same row. Entries may come in any order, but a negative index, a repeated index
// or an empty token is refused when the rows are opened.
struct ResultExportSelection {
  std::int64_t index = 0;
  std::string token;
};
constexpr auto ContractRecord(const ResultExportSelection*) {
  using R = ResultExportSelection;
  return records::Describe<R>("ResultExportSelection", records::Key("index", &R::index),
                              records::Key("token", &R::token));
}

// The two row sources read different fields: the snapshot uses `columns` and `rows`, the server
// source uses `query` and, when there is a selection, `columns` as the names to check against.
struct ResultExportRequest {
  std::string connectionId;
  std::string database;
  std::string query;
  std::string filePath;
  std::string format;
  std::string exportId;
  bool useSnapshot = false;
  std::vector<std::string> columns;
  // The outer list holds rows, the inner one cells; a snapshot needs as many cells in each row as
  // there are `columns`.
  std::vector<std::vector<nlohmann::json>> rows;
  // Empty exports every row of the query; it must be empty for a snapshot.
  std::vector<ResultExportSelection> selection;
};
constexpr auto ContractRecord(const ResultExportRequest*) {
  using R = ResultExportRequest;
  return records::Describe<R>(
      "ResultExportRequest", records::Key("connectionId", &R::connectionId),
      records::Key("database", &R::database), records::Key("query", &R::query),
      records::Key("filePath", &R::filePath), records::Key("format", &R::format),
      records::Key("exportId", &R::exportId), records::Key("useSnapshot", &R::useSnapshot),
      records::Key("columns", &R::columns), records::Key("rows", &R::rows),
      records::Key("selection", &R::selection));
}

// A statement of an import named to the user: its number in the file (from 1), the line it
// begins on, and its text (shortened).
struct ImportStatementRef {
  std::int64_t number = 0;
  std::int64_t line = 0;
  std::string text;
};
constexpr auto ContractRecord(const ImportStatementRef*) {
  using R = ImportStatementRef;
  return records::Describe<R>("ImportStatementRef", records::Key("number", &R::number),
                              records::Key("line", &R::line), records::Key("text", &R::text));
}

struct DatabaseImportResult {
  std::int64_t statementsExecuted = 0;  // statements that ran and stay applied
  std::int64_t statementsTotal = 0;     // statements in the file
  bool cancelled = false;
  // Set when the file leaves the workspace's database and that was not allowed: nothing ran,
  // and `leaving` lists the statements that would be skipped.
  bool confirmationNeeded = false;
  std::string workspaceDatabase;
  std::string otherDatabase;                // the first other database the file names
  std::vector<ImportStatementRef> leaving;  // skipped (or to be skipped) statements
};
constexpr auto ContractRecord(const DatabaseImportResult*) {
  using R = DatabaseImportResult;
  return records::Describe<R>(
      "DatabaseImportResult", records::Key("statementsExecuted", &R::statementsExecuted),
      records::Key("statementsTotal", &R::statementsTotal),
      records::Key("cancelled", &R::cancelled),
      records::Key("confirmationNeeded", &R::confirmationNeeded),
      records::Key("workspaceDatabase", &R::workspaceDatabase),
      records::Key("otherDatabase", &R::otherDatabase), records::Key("leaving", &R::leaving));
}

struct ImportProgressEvent {
  std::string importId;
  std::int64_t executed = 0;
  std::int64_t total = 0;
};
constexpr auto ContractRecord(const ImportProgressEvent*) {
  using R = ImportProgressEvent;
  return records::Describe<R>("ImportProgressEvent", records::Key("importId", &R::importId),
                              records::Key("executed", &R::executed),
                              records::Key("total", &R::total));
}
inline constexpr EventDef<ImportProgressEvent> kImportProgressEvent{"import-progress"};

}  // namespace pellory
