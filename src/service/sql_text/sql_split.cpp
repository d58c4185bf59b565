/*
 * Jumps between the bytes that can open a comment or quote or end a statement, cutting a trimmed
 * slice at each semicolon met outside both.
 */
#include "service/sql_text/sql_split.h"

#include "service/sql_text/sql_scan.h"
#include "util/trim.h"

namespace pellory::sql_text {

std::vector<std::string_view> SplitSQLStatementViews(std::string_view text) {
  std::vector<std::string_view> statements;
  std::size_t start = 0;
  auto finish = [&](std::size_t end) {
    std::string_view statement = TrimSpace(text.substr(start, end - start));
    if (!statement.empty()) statements.push_back(statement);
  };
  for (std::size_t i = 0; (i = text.find_first_of("#-/'\"`;", i)) != std::string_view::npos;) {
    if (Comment comment = CommentAt(text, i); comment.kind != CommentKind::kNone) {
      i = comment.end;
    } else if (IsQuote(text[i])) {
      // Only the default quote reading is used, so cuts can differ under another sql_mode;
      // IsWriteSQL therefore rechecks a text that was cut.
      i = QuotedEnd(text, i, Escapes::kBackslash);
    } else if (text[i] == ';') {
      finish(i);
      // Moves on even when finish dropped an empty piece: "a;;b" yields "a" and "b".
      start = ++i;
    } else {
      ++i;
    }
  }
  finish(text.size());
  return statements;
}

std::vector<std::string> SplitSQLStatements(std::string_view text) {
  std::vector<std::string> statements;
  for (std::string_view view : SplitSQLStatementViews(text)) statements.emplace_back(view);
  return statements;
}

}  // namespace pellory::sql_text
