#pragma once
// What a console's statement gives the page: every result of the statement and the state of the
// console's session after it.

#include <cstdint>
#include <string>
#include <vector>

#include "service/db/query_result.h"
#include "service/records/record.h"

namespace pellory {

struct ConsoleState {
  bool open = false;           // the console holds a connection
  bool inTransaction = false;  // the server reports an open transaction
  bool autocommit = true;
};

constexpr auto ContractRecord(const ConsoleState*) {
  using R = ConsoleState;
  return records::Describe<R>("ConsoleState", records::Key("open", &R::open),
                              records::Key("inTransaction", &R::inTransaction),
                              records::Key("autocommit", &R::autocommit));
}

struct ConsoleResult {
  // The row sets of the statement in order (a CALL may give several), each bounded as
  // ExecuteQuery's result.
  std::vector<QueryResult> results;
  std::int64_t rowsAffected = 0;  // summed over the statement's counts
  bool isExec = false;            // the text counts as a write (the read-only guard's test)
  std::string error;
  // Told once: the session was lost and reopened, or put back on the workspace's database.
  std::string notice;  // optional
  // The session after the statement.
  bool open = false;
  bool inTransaction = false;
  bool autocommit = true;

  void SetState(const ConsoleState& state) {
    open = state.open;
    inTransaction = state.inTransaction;
    autocommit = state.autocommit;
  }
};

constexpr auto ContractRecord(const ConsoleResult*) {
  using R = ConsoleResult;
  return records::Describe<R>(
      "ConsoleResult", records::Key("results", &R::results),
      records::Key("rowsAffected", &R::rowsAffected), records::Key("isExec", &R::isExec),
      records::Key("error", &R::error), records::OptionalKey("notice", &R::notice),
      records::Key("open", &R::open), records::Key("inTransaction", &R::inTransaction),
      records::Key("autocommit", &R::autocommit));
}

}  // namespace pellory
