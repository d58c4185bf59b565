/*
 * Recognises a USE statement by hand and extracts the database it names, so that the console can
 * refuse to leave its workspace's database. UsedDatabase skips blanks and comments, matches the
 * keyword in any case, skips again and reads the name; what follows the name is not looked at.
 */
#include "service/db/console_use.h"

#include <cctype>

#include <fmt/format.h>

namespace pellory::db {
namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// Bytes from 0x80 up count as part of a name, which keeps UTF-8 names whole.
bool IsNameByte(char c) {
  auto u = static_cast<unsigned char>(c);
  return std::isalnum(u) != 0 || c == '_' || c == '$' || u >= 0x80;
}

// Skips blanks and comments from `i`; an executable comment's marker and version are skipped
// and its body read on as code.
std::size_t SkipNoise(std::string_view s, std::size_t i) {
  while (i < s.size()) {
    char c = s[i];
    if (IsBlank(c)) {
      ++i;
    } else if (c == '#' || (s.substr(i, 2) == "--" &&
                            (i + 2 == s.size() || static_cast<unsigned char>(s[i + 2]) <= ' '))) {
      std::size_t end = s.find('\n', i);
      i = end == std::string_view::npos ? s.size() : end + 1;
    } else if (s.substr(i, 3) == "/*!" || s.substr(i, 4) == "/*M!") {
      i += s[i + 2] == '!' ? 3 : 4;
      while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])) != 0) ++i;
    } else if (s.substr(i, 2) == "/*") {
      std::size_t end = s.find("*/", i + 2);
      // An unclosed comment swallows the rest of the text.
      i = end == std::string_view::npos ? s.size() : end + 2;
    } else {
      break;
    }
  }
  return i;
}

}  // namespace

std::optional<std::string> UsedDatabase(std::string_view s) {
  std::size_t i = SkipNoise(s, 0);
  if (s.size() - i < 3) return std::nullopt;
  for (std::size_t k = 0; k < 3; ++k) {
    if (std::toupper(static_cast<unsigned char>(s[i + k])) != "USE"[k]) return std::nullopt;
  }
  i += 3;
  if (i < s.size() && IsNameByte(s[i])) return std::nullopt;  // USER, USE_x…
  i = SkipNoise(s, i);
  if (i == s.size()) return std::nullopt;
  std::string name;
  char quote = s[i];
  if (quote == '`' || quote == '"') {
    for (++i; i < s.size(); ++i) {
      if (s[i] != quote) {
        name += s[i];
      } else if (i + 1 < s.size() && s[i + 1] == quote) {
        // A doubled quote stands for one: `a``b` gives a`b.
        name += quote;
        ++i;
      } else {
        break;
      }
    }
    return name;
  }
  while (i < s.size() && IsNameByte(s[i])) name += s[i++];
  // No name follows, as in "USE ;", so this is not taken as a USE.
  if (name.empty()) return std::nullopt;
  return name;
}

std::string UseRefusal(std::string_view database, std::string_view other) {
  return fmt::format(
      "This workspace is bound to the database {0}: USE {1} is refused. Use qualified names "
      "({1}.table_name) or open {1} as its own workspace.",
      database, other);
}

}  // namespace pellory::db
