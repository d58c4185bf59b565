#pragma once
// Where comments and quoted texts begin and end, as the server reads a text: the one reading the
// write guard and the statement splitter share. (Reading a script file as the `mariadb` client
// does is another job, with the client's own rules: sql_split_script.h.)

#include <cstddef>
#include <string_view>

namespace pellory::sql_text {

// How the server may read quotes: a backslash escapes inside '…' and "…" (the default), inside
// neither (sql_mode NO_BACKSLASH_ESCAPES), or inside '…' only, "…" being an identifier
// (ANSI_QUOTES). With both modes set nothing escapes, which reads as kNone.
enum class Escapes { kBackslash, kNone, kAnsiQuotes };

enum class CommentKind { kNone, kLine, kBlock, kExecutable };

struct Comment {
  CommentKind kind = CommentKind::kNone;
  std::size_t end = 0;  // one past the comment: after "*/", at the line feed that ends a line
                        // comment, or the text's end when it is not closed
  bool closed = false;  // a block comment's "*/" or a line comment's line feed was found
};

// The comment opening at `i`, if any: "#", "--" before a blank, a control character or the end
// (so "5--1" is arithmetic), or "/*" (executable when "!" or "M!" follows).
Comment CommentAt(std::string_view text, std::size_t i);

inline bool IsQuote(char c) {
  return c == '\'' || c == '"' || c == '`';
}

// True when a backslash takes the next character into a text quoted with `quote`.
inline bool BackslashEscapes(char quote, Escapes escapes) {
  if (quote == '`' || escapes == Escapes::kNone) return false;
  return escapes == Escapes::kBackslash || quote == '\'';
}

// One past the quoted text opening with the quote at `i` (a doubled quote stays inside), or the
// text's end when it is not closed.
std::size_t QuotedEnd(std::string_view text, std::size_t i, Escapes escapes);

}  // namespace pellory::sql_text
