#include "service/sql_text/sql_split.h"

namespace pellory::sql_text {
namespace {

bool OpensDashComment(std::string_view text, std::size_t i) {
  // "--" counts only when a blank, a zero byte or the end follows, so "5--1" stays arithmetic.
  if (i + 1 >= text.size() || text[i] != '-' || text[i + 1] != '-') return false;
  if (i + 2 == text.size()) return true;
  char after = text[i + 2];
  return after == ' ' || after == '\t' || after == '\r' || after == '\n' || after == '\0';
}

std::size_t SpaceLengthBefore(std::string_view text, std::size_t end) {
  for (std::size_t len = 1; len <= 3 && len <= end; ++len) {
    if (SpaceLengthAt(text, end - len) == len) return len;
  }
  return 0;
}

}  // namespace

std::size_t SpaceLengthAt(std::string_view text, std::size_t pos) {
  if (pos >= text.size()) return 0;
  auto byte = [&](std::size_t k) {
    return pos + k < text.size() ? static_cast<unsigned char>(text[pos + k]) : 0u;
  };
  unsigned char b0 = byte(0);
  switch (b0) {
    case ' ':
    case '\t':
    case '\n':
    case '\v':
    case '\f':
    case '\r':
      return 1;
    case 0xC2:  // U+0085, U+00A0
      return byte(1) == 0x85 || byte(1) == 0xA0 ? 2 : 0;
    case 0xE1:  // U+1680
      return byte(1) == 0x9A && byte(2) == 0x80 ? 3 : 0;
    case 0xE2: {
      unsigned char b1 = byte(1), b2 = byte(2);
      // U+2000..U+200A, U+2028, U+2029, U+202F
      if (b1 == 0x80 && ((b2 >= 0x80 && b2 <= 0x8A) || b2 == 0xA8 || b2 == 0xA9 || b2 == 0xAF)) {
        return 3;
      }
      return b1 == 0x81 && b2 == 0x9F ? 3 : 0;  // U+205F
    }
    case 0xE3:  // U+3000
      return byte(1) == 0x80 && byte(2) == 0x80 ? 3 : 0;
    default:
      return 0;
  }
}

std::string_view TrimLeftSpace(std::string_view text) {
  std::size_t begin = 0;
  while (std::size_t len = SpaceLengthAt(text, begin)) begin += len;
  return text.substr(begin);
}

std::string_view TrimSpace(std::string_view text) {
  text = TrimLeftSpace(text);
  std::size_t end = text.size();
  while (std::size_t len = SpaceLengthBefore(text, end)) end -= len;
  return text.substr(0, end);
}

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
  finish(text.size());
  return statements;
}

std::vector<std::string> SplitSQLStatements(std::string_view text) {
  std::vector<std::string> statements;
  for (std::string_view view : SplitSQLStatementViews(text)) statements.emplace_back(view);
  return statements;
}

}  // namespace pellory::sql_text
