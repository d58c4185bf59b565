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
}

}  // namespace pellory
