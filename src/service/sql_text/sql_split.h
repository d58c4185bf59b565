#pragma once
// Server-side statement splitter: cuts SQL at semicolons outside quotes and comments, read as the
// server reads them (sql_scan.h, shared with the write guard). A plain scanner, not a parser; the
// editor has its own splitter, and the import reads files as the mariadb client does
// (sql_split_script.h).

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace pellory::sql_text {

// Statements in order, each trimmed of white space, none empty, without its terminating
// semicolon, comments kept as written. Unclosed quotes and comments run to the end.
std::vector<std::string> SplitSQLStatements(std::string_view text);

// The same statements as views into `text` (no copies); valid while `text` is.
std::vector<std::string_view> SplitSQLStatementViews(std::string_view text);

}  // namespace pellory::sql_text
