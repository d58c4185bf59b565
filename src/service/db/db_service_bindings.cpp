#include "service/db/db_service_bindings.h"

namespace pellory {

void RegisterDBService(MethodTable& table, DBService& service) {
  constexpr std::string_view kName = "DBService";
  table.Add(kName, "Connect", &service, &DBService::Connect);
  table.Add(kName, "Disconnect", &service, &DBService::Disconnect);
  table.Add(kName, "FetchAvailableDatabases", &service, &DBService::FetchAvailableDatabases);
  table.Add(kName, "GetDatabases", &service, &DBService::GetDatabases);
  table.Add(kName, "GetTables", &service, &DBService::GetTables);
  table.Add(kName, "ListObjects", &service, &DBService::ListObjects);
  table.Add(kName, "ListForeignKeys", &service, &DBService::ListForeignKeys);
  table.Add(kName, "ExecuteQuery", &service, &DBService::ExecuteQuery);
  table.Add(kName, "ExportDatabaseSQL", &service, &DBService::ExportDatabaseSQL);
  table.Add(kName, "ExportDatabaseHeaderSQL", &service, &DBService::ExportDatabaseHeaderSQL);
  table.Add(kName, "ExportDatabaseFooterSQL", &service, &DBService::ExportDatabaseFooterSQL);
  table.Add(kName, "ExportDatabaseTableSQL", &service, &DBService::ExportDatabaseTableSQL);
  table.Add(kName, "ExportDatabaseToFile", &service, &DBService::ExportDatabaseToFile);
  table.Add(kName, "ExportQueryToFile", &service, &DBService::ExportQueryToFile);
  table.Add(kName, "ExportResultToFile", &service, &DBService::ExportResultToFile);
  table.Add(kName, "CancelResultExport", &service, &DBService::CancelResultExport);
  table.Add(kName, "ImportDatabaseSQL", &service, &DBService::ImportDatabaseSQL);
  table.Add(kName, "ReadFile", &service, &DBService::ReadFile);
  table.Add(kName, "WriteFile", &service, &DBService::WriteFile);
  table.Add(kName, "SaveDataToFile", &service, &DBService::SaveDataToFile);
}

}  // namespace pellory
