/*
 * Fills the bridge's method table with the DBService calls, each entry joining a public name, a
 * member pointer and the names of its arguments. Nothing is called here: the entries are only
 * recorded under the service name "DBService". The names are plain strings, so a change to a
 * method's parameters has to be repeated in its entry.
 */
#include "service/db/db_service_bindings.h"

namespace pellory {

// Taking the address of a member function does not touch the object, so this code itself never
// dereferences `service`.
void RegisterDBService(MethodTable& table, DBService* service) {
  constexpr std::string_view kName = "DBService";
  table.Add(kName, "Connect", service, &DBService::Connect, {"config"});
  table.Add(kName, "Disconnect", service, &DBService::Disconnect, {"connectionId"});
  table.Add(kName, "FetchAvailableDatabases", service, &DBService::FetchAvailableDatabases,
            {"config"});
  table.Add(kName, "TestConnection", service, &DBService::TestConnection, {"config"});
  table.Add(kName, "GetSessionTls", service, &DBService::GetSessionTls, {"connectionId"});
  table.Add(kName, "GetDatabases", service, &DBService::GetDatabases, {"connectionId"});
  // The names follow the parameter order of the method. Both parameters here are strings, so
  // swapping the two names would still compile and would exchange the id and the database.
  table.Add(kName, "GetTables", service, &DBService::GetTables, {"connectionId", "database"});
  table.Add(kName, "ListObjects", service, &DBService::ListObjects, {"connectionId", "database"});
  table.Add(kName, "ListForeignKeys", service, &DBService::ListForeignKeys,
            {"connectionId", "database", "table"});
  // The method's first parameter, the CallContext, has no name in the list: ExecuteQuery takes
  // three parameters and names two.
  table.Add(kName, "ExecuteQuery", service, &DBService::ExecuteQuery, {"connectionId", "query"});
  table.Add(kName, "ExecuteConsoleQuery", service, &DBService::ExecuteConsoleQuery,
            {"connectionId", "consoleId", "query"});
  table.Add(kName, "CommitConsole", service, &DBService::CommitConsole,
            {"connectionId", "consoleId"});
  table.Add(kName, "RollbackConsole", service, &DBService::RollbackConsole,
            {"connectionId", "consoleId"});
  table.Add(kName, "GetConsoleState", service, &DBService::GetConsoleState,
            {"connectionId", "consoleId"});
  table.Add(kName, "CloseConsole", service, &DBService::CloseConsole,
            {"connectionId", "consoleId"});
  table.Add(kName, "ExportDatabaseSQL", service, &DBService::ExportDatabaseSQL, {"connectionId"});
  table.Add(kName, "ExportDatabaseHeaderSQL", service, &DBService::ExportDatabaseHeaderSQL,
            {"connectionId"});
  // Takes no arguments, so the list of names is left out.
  table.Add(kName, "ExportDatabaseFooterSQL", service, &DBService::ExportDatabaseFooterSQL);
  table.Add(kName, "ExportDatabaseTableSQL", service, &DBService::ExportDatabaseTableSQL,
            {"connectionId", "table"});
  table.Add(kName, "ExportDatabaseToFile", service, &DBService::ExportDatabaseToFile,
            {"connectionId", "filePath", "tables", "exportId"});
  // The five names match the five strings after the context; the method packs them into a
  // ResultExportRequest and calls ExportResultToFile.
  table.Add(kName, "ExportQueryToFile", service, &DBService::ExportQueryToFile,
            {"connectionId", "query", "filePath", "format", "exportId"});
  // The whole request is one argument, so its fields are not named here.
  table.Add(kName, "ExportResultToFile", service, &DBService::ExportResultToFile, {"request"});
  // The caller picks `exportId` when it starts the export, so it can cancel while that call is
  // still running. `importId` works the same way.
  table.Add(kName, "CancelResultExport", service, &DBService::CancelResultExport, {"exportId"});
  table.Add(kName, "ImportDatabaseSQL", service, &DBService::ImportDatabaseSQL,
            {"connectionId", "sqlText", "importId", "intoWorkspace"});
  table.Add(kName, "CancelDatabaseImport", service, &DBService::CancelDatabaseImport, {"importId"});
  table.Add(kName, "ReadFile", service, &DBService::ReadFile, {"path"});
  table.Add(kName, "WriteFile", service, &DBService::WriteFile, {"path", "content"});
  table.Add(kName, "SaveDataToFile", service, &DBService::SaveDataToFile, {"first", "second"});
}

}  // namespace pellory
