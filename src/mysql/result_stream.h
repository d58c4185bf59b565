#pragma once
// Rows of one statement, read from the server as they arrive (mysql_use_result).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mysql/handles.h"
#include "util/result.h"

namespace pellory::mysql {

struct ColumnInfo {
  std::string name;
  enum_field_types type = MYSQL_TYPE_NULL;
  bool is_unsigned = false;
  unsigned charset = 0;  // collation number; 63 is binary
  unsigned flags = 0;
};

// Sets `changed` when the server's last status says the statement left session state behind:
// a session change it tracked, an open transaction, or autocommit off.
void NoteSessionState(MYSQL* connection, bool& changed);

// Reads and drops any further results a statement left (a CALL ends with a status result, and a
// procedure may return several sets); the connection is unusable until they are consumed.
Status ReadRemainingResults(MYSQL* connection, bool& session_changed);

class ResultStream {
 public:
  // What happens at the end of the rows: the statement's further results are read and dropped
  // (the default), or left for Connection::NextResult.
  enum class Rest { kDrop, kKeep };

  // `session_changed` belongs to the connection and outlives the stream.
  ResultStream(MYSQL* connection, ResultHandle result, bool& session_changed,
               Rest rest = Rest::kDrop);

  // False for a result without rows (the count a CALL ends with, an UPDATE inside it).
  bool has_rows() const { return !columns_.empty(); }

  const std::vector<ColumnInfo>& columns() const { return columns_; }

  // Advances to the next row: true when there is one, false at the end, or the error the
  // server reported instead of the next row.
  Result<bool> Next();

  // The current row's value of column `index`; nullopt for SQL NULL.
  std::optional<std::string_view> value(std::size_t index) const;

  // Stops reading without draining the rest: the connection becomes unusable and must be
  // discarded. The server's statement should already have been killed.
  void Abandon();

  // Caps what one row may take in memory (the packet the library reads it in), for reads that
  // show only the start of each value; 0 lifts the cap. A larger row ends the reading with an
  // error and closes the connection; RowTooLarge() then says so.
  void CapRowBytes(unsigned long bytes);
  bool RowTooLarge() const;

 private:
  MYSQL* connection_;
  bool* session_changed_;
  Rest rest_;
  ResultHandle result_;
  std::vector<ColumnInfo> columns_;
  MYSQL_ROW row_ = nullptr;
  unsigned long* lengths_ = nullptr;
  unsigned long cap_ = 0;       // while a cap is on
  unsigned long uncapped_ = 0;  // the library's own limit, to restore
};

}  // namespace pellory::mysql
