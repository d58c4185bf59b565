#pragma once
// Server-side statement splitter: cuts SQL at semicolons outside quotes and comments. A plain
// scanner, not a parser; the editor has its own splitter.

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

// Byte length of the white-space character starting at `pos`, or 0 when there is none. White
// space is Unicode's: the ASCII blanks, NEL, no-break space and the Zs, Zl and Zp separators.
std::size_t SpaceLengthAt(std::string_view text, std::size_t pos);

// `text` without leading and trailing Unicode white space.
std::string_view TrimSpace(std::string_view text);
std::string_view TrimLeftSpace(std::string_view text);

}  // namespace pellory::sql_text
