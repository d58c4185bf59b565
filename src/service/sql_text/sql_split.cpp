/*
 * Cuts SQL text into statements in one pass over its bytes, tracking whether the current byte lies
 * in a quote, a line comment or a block comment. Only a semicolon outside all of these ends a
 * statement. The scan yields views into the text, and the string version copies those views so
 * that its result can outlive the text.
 */
#include "service/sql_text/sql_split.h"

#include "util/trim.h"

namespace pellory::sql_text {
namespace {

bool OpensDashComment(std::string_view text, std::size_t i) {
  // "--" counts only when a blank, a zero byte or the end follows, so "5--1" stays arithmetic.
  if (i + 1 >= text.size() || text[i] != '-' || text[i + 1] != '-') return false;
  if (i + 2 == text.size()) return true;
  char after = text[i + 2];
  return after == ' ' || after == '\t' || after == '\r' || after == '\n' || after == '\0';
}

}  // namespace

std::vector<std::string_view> SplitSQLStatementViews(std::string_view text) {
  std::vector<std::string_view> statements;
  bool in_single = false, in_double = false, in_backtick = false, escape = false;
  bool in_line_comment = false, in_block_comment = false;
  std::size_t start = 0;
  auto finish = [&](std::size_t end) {
    std::string_view statement = TrimSpace(text.substr(start, end - start));
    if (!statement.empty()) statements.push_back(statement);
  };

  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (in_line_comment) {
      if (c == '\n') in_line_comment = false;
      continue;
    }
    if (in_block_comment) {
      if (c == '*' && i + 1 < text.size() && text[i + 1] == '/') {
        ++i;
        in_block_comment = false;
      }
      continue;
    }
    bool quoted = in_single || in_double || in_backtick;
    if (!quoted) {
      if (OpensDashComment(text, i)) {
        ++i;
        in_line_comment = true;
        continue;
      }
      if (c == '#') {
        in_line_comment = true;
        continue;
      }
      if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
        ++i;
        in_block_comment = true;
        continue;
      }
    }
    if (escape) {
      escape = false;
      continue;
    }
    switch (c) {
      case '\\':
        // A backslash takes the next byte along only in single or double quotes. In 'a\';b' the
        // middle quote therefore does not close the text and the semicolon does not cut; in
        // backticks a backslash is an ordinary byte.
        escape = in_single || in_double;
        break;
      case '\'':
        if (!in_double && !in_backtick) in_single = !in_single;
        break;
      case '"':
        if (!in_single && !in_backtick) in_double = !in_double;
        break;
      case '`':
        if (!in_single && !in_double) in_backtick = !in_backtick;
        break;
      case ';':
        if (!quoted) {
          finish(i);
          start = i + 1;
        }
        break;
      default:
        break;
    }
  }
  // The last statement needs no semicolon; text left in an unclosed quote or comment also ends up
  // here.
  finish(text.size());
  return statements;
}

std::vector<std::string> SplitSQLStatements(std::string_view text) {
  std::vector<std::string> statements;
  for (std::string_view view : SplitSQLStatementViews(text)) statements.emplace_back(view);
  return statements;
}

}  // namespace pellory::sql_text
