#include "mysql/statement_gate.h"

#include <optional>
#include <string>

#include "service/sql_text/function_calls.h"
#include "service/sql_text/write_sql.h"

namespace pellory::mysql {

Status GateStatement(Lease& lease, std::string_view statement) {
  if (sql_text::MayKeepSessionState(statement)) lease->MarkSessionChanged();
  std::vector<std::string> names = sql_text::StoredFunctionCandidates(statement);
  if (names.empty()) return Ok();
  // By name in every schema: a statement can reach any of them, and a call may be qualified.
  std::string sql =
      "SELECT CONCAT(ROUTINE_SCHEMA, '.', ROUTINE_NAME), SQL_DATA_ACCESS "
      "FROM information_schema.ROUTINES WHERE ROUTINE_TYPE = 'FUNCTION' AND ROUTINE_NAME IN (";
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) sql += ", ";
    sql += lease->Quote(names[i]);
  }
  sql += ")";
  auto stream = lease->Query(sql);
  if (!stream.ok()) return stream.error();
  bool calls_stored = false;
  std::optional<std::string> may_write;
  for (;;) {
    auto next = stream->Next();
    if (!next.ok()) return next.error();
    if (!*next) break;
    calls_stored = true;
    std::string_view access = stream->value(1).value_or("");
    if (!may_write && access != "NO SQL" && access != "READS SQL DATA") {
      may_write = std::string(stream->value(0).value_or(""));
    }
  }
  // A function may take a lock or set a variable the server does not report.
  if (calls_stored) lease->MarkSessionChanged();
  if (may_write && lease.params().read_only) {
    return sql_text::StoredFunctionRefusal(lease.params().name, *may_write);
  }
  return Ok();
}

}  // namespace pellory::mysql
