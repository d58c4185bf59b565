/*
 * Converts the export and import records between their structs and the JSON of the bridge;
 * nlohmann::json finds these functions by argument type. The key names must agree with the
 * ContractRecord descriptions in the header.
 */
#include "service/transfer/transfer_records.h"

#include "service/records/json_fields.h"

namespace pellory {

using nlohmann::json;
using namespace records;

void to_json(json& j, const ExportProgressEvent& e) {
  j = json{{"exportId", e.exportId}, {"phase", e.phase}, {"rowsExported", e.rowsExported}};
  // The key is left out when there is no message, in line with its OptionalKey description.
  if (!e.message.empty()) j["message"] = e.message;
}

// Unlike the event's message, `error` is written even when it is empty.
void to_json(json& j, const ExportFileResult& r) {
  j = json{{"filePath", r.filePath},
           {"rowsExported", r.rowsExported},
           {"timeMs", r.timeMs},
           {"error", r.error}};
}

void from_json(const json& j, ResultExportSelection& s) {
  RequireObject(j, "ResultExportSelection");
  ReadInt(j, "index", s.index);
  ReadText(j, "token", s.token);
}

void from_json(const json& j, ResultExportRequest& r) {
  RequireObject(j, "ResultExportRequest");
  ReadText(j, "connectionId", r.connectionId);
  ReadText(j, "database", r.database);
  ReadText(j, "query", r.query);
  ReadText(j, "filePath", r.filePath);
  ReadText(j, "format", r.format);
  ReadText(j, "exportId", r.exportId);
  ReadBool(j, "useSnapshot", r.useSnapshot);
  ReadTextList(j, "columns", r.columns);
  if (const json* rows = Field(j, "rows")) {
    if (!rows->is_array()) Mismatch("rows", "an array", *rows);
    // Cleared first, so reading into a used record replaces its rows instead of adding to them.
    r.rows.clear();
    for (const auto& row : *rows) {
      if (!row.is_array()) Mismatch("rows", "an array of arrays", row);
      // Cells stay raw JSON. Row lengths are not compared with `columns` here; OpenSnapshotRows
      // does that.
      r.rows.emplace_back(row.begin(), row.end());
    }
  }
  if (const json* selection = Field(j, "selection")) {
    if (!selection->is_array()) Mismatch("selection", "an array", *selection);
    r.selection = selection->get<std::vector<ResultExportSelection>>();
  }
}

void to_json(json& j, const DatabaseImportResult& r) {
  j = json{{"statementsExecuted", r.statementsExecuted}};
}

}  // namespace pellory
