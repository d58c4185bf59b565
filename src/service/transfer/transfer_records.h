#pragma once
// Records of the file exports and the SQL import as they cross the bridge.

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace pellory {

inline constexpr const char* kExportProgressEvent = "export-progress";
// The error of every file export that was cancelled, and the message of its last event.
inline constexpr const char* kExportCancelled = "Export cancelled";

struct ExportProgressEvent {
  std::string exportId;
  std::string phase;  // "starting", "exporting", "done", "error", "cancelled"
  std::int64_t rowsExported = 0;
  std::string message;  // optional
};
void to_json(nlohmann::json& j, const ExportProgressEvent& e);

struct ExportFileResult {
  std::string filePath;
  std::int64_t rowsExported = 0;
  std::int64_t timeMs = 0;
  std::string error;
};
void to_json(nlohmann::json& j, const ExportFileResult& r);

struct ResultExportSelection {
  std::int64_t index = 0;
  std::string token;
};
void from_json(const nlohmann::json& j, ResultExportSelection& s);

struct ResultExportRequest {
  std::string connectionId;
  std::string database;
  std::string query;
  std::string filePath;
  std::string format;
  std::string exportId;
  bool useSnapshot = false;
  std::vector<std::string> columns;
  std::vector<std::vector<nlohmann::json>> rows;
  std::vector<ResultExportSelection> selection;
};
void from_json(const nlohmann::json& j, ResultExportRequest& r);

struct DatabaseImportResult {
  std::int64_t statementsExecuted = 0;
};
void to_json(nlohmann::json& j, const DatabaseImportResult& r);

}  // namespace pellory
