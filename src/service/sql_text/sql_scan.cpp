/*
 * Locates the end of a comment or quoted text by byte search and keeps no state between calls, so
 * a caller can jump straight to the returned offset.
 */
#include "service/sql_text/sql_scan.h"

namespace pellory::sql_text {

Comment CommentAt(std::string_view s, std::size_t i) {
  const std::size_t n = s.size();
  if (i >= n) return {};
  const char c = s[i];
  // The cast keeps UTF-8 bytes, negative where char is signed, from passing as control characters.
  const bool dashes =
      c == '-' && i + 1 < n && s[i + 1] == '-' &&
      (i + 2 == n || static_cast<unsigned char>(s[i + 2]) <= ' ' || s[i + 2] == '\x7f');
  if (c == '#' || dashes) {
    std::size_t line_end = s.find('\n', i);
    if (line_end == std::string_view::npos) return {CommentKind::kLine, n, false};
    return {CommentKind::kLine, line_end, true};
  }
  if (c == '/' && i + 1 < n && s[i + 1] == '*') {
    std::string_view body = s.substr(i + 2);
    CommentKind kind = body.starts_with('!') || body.starts_with("M!") ? CommentKind::kExecutable
                                                                       : CommentKind::kBlock;
    std::size_t close = s.find("*/", i + 2);
    if (close == std::string_view::npos) return {kind, n, false};
    return {kind, close + 2, true};
  }
  return {};
}

// Reads s[i] unchecked, so `i` must be inside the text.
std::size_t QuotedEnd(std::string_view s, std::size_t i, Escapes escapes) {
  const char quote = s[i];
  const bool backslash = BackslashEscapes(quote, escapes);
  const char stops[] = {quote, '\\'};
  const std::string_view stop_set(stops, backslash ? 2 : 1);
  for (std::size_t p = i + 1;;) {
    p = s.find_first_of(stop_set, p);
    if (p == std::string_view::npos) return s.size();
    if (s[p] == '\\') {
      // May step past the end after a final backslash; the next search then finds nothing and the
      // text's size is returned.
      p += 2;
      continue;
    }
    if (p + 1 < s.size() && s[p + 1] == quote) {
      p += 2;
      continue;
    }
    return p + 1;
  }
}

}  // namespace pellory::sql_text
