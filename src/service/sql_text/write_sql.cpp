#include "service/sql_text/write_sql.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "service/sql_text/sql_split.h"
#include "util/trim.h"

namespace pellory::sql_text {
namespace {

constexpr std::array<std::string_view, 7> kReadPrefixes = {"SELECT", "WITH",    "SHOW", "DESCRIBE",
                                                           "DESC",   "EXPLAIN", "FROM"};
constexpr std::array<std::string_view, 9> kDangerousWords = {
    "drop", "delete", "truncate", "alter", "update", "merge", "replace", "insert", "create"};

// Word characters of every boundary test: ASCII letters, digits and the underscore.
bool IsWordChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

char AsciiUpper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}
char AsciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
  }
  return true;
}

// The upper-cased ASCII character at `i` and its byte length. Unicode case mapping sends two
// non-ASCII letters to ASCII ones (dotless ı to I, long ſ to S), so they count as those letters;
// any other non-ASCII character gives 0x80, never a word character.
std::pair<char, std::size_t> UpperAt(std::string_view text, std::size_t i) {
  auto c = static_cast<unsigned char>(text[i]);
  if (c < 0x80) return {AsciiUpper(static_cast<char>(c)), 1};
  if (i + 1 < text.size() &&
      ((c == 0xC4 && text[i + 1] == '\xB1') || (c == 0xC5 && text[i + 1] == '\xBF'))) {
    return {c == 0xC4 ? 'I' : 'S', 2};
  }
  return {'\x80', 1};
}

// Bytes taken by `word` (upper-case ASCII) at the start of `text` when it ends there or before a
// non-word character; 0 otherwise.
std::size_t WordPrefixLength(std::string_view text, std::string_view word) {
  std::size_t i = 0;
  for (char w : word) {
    if (i >= text.size()) return 0;
    auto [c, len] = UpperAt(text, i);
    if (c != w) return 0;
    i += len;
  }
  return i == text.size() || !IsWordChar(UpperAt(text, i).first) ? i : 0;
}

// Calls `visit` for each maximal run of word characters until it returns true.
template <typename Visit>
bool AnyWord(std::string_view text, Visit&& visit) {
  std::size_t i = 0;
  while (i < text.size()) {
    if (!IsWordChar(text[i])) {
      ++i;
      continue;
    }
    std::size_t begin = i;
    while (i < text.size() && IsWordChar(text[i])) ++i;
    if (visit(text.substr(begin, i - begin))) return true;
  }
  return false;
}

// Byte length of the UTF-8 character at `pos`; an invalid byte counts as one character.
std::size_t CharLength(std::string_view text, std::size_t pos) {
  auto at = [&](std::size_t k) -> unsigned {
    return pos + k < text.size() ? static_cast<unsigned char>(text[pos + k]) : 0u;
  };
  auto tail = [&](std::size_t k, unsigned lo, unsigned hi) { return at(k) >= lo && at(k) <= hi; };
  unsigned lead = at(0);
  if (lead >= 0xC2 && lead <= 0xDF) return tail(1, 0x80, 0xBF) ? 2 : 1;
  if (lead >= 0xE0 && lead <= 0xEF) {
    bool ok =
        tail(1, lead == 0xE0 ? 0xA0 : 0x80, lead == 0xED ? 0x9F : 0xBF) && tail(2, 0x80, 0xBF);
    return ok ? 3 : 1;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    bool ok = tail(1, lead == 0xF0 ? 0x90 : 0x80, lead == 0xF4 ? 0x8F : 0xBF) &&
              tail(2, 0x80, 0xBF) && tail(3, 0x80, 0xBF);
    return ok ? 4 : 1;
  }
  return 1;
}

std::size_t CharCount(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < text.size(); ++count) {
    i += static_cast<unsigned char>(text[i]) < 0x80 ? 1 : CharLength(text, i);
  }
  return count;
}

// Lower-cases for the dangerous-word test. Unicode case mapping sends two non-ASCII letters to
// ASCII ones (İ to i, the Kelvin sign to k), so they are mapped too.
std::string LowerForKeywords(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    std::string_view rest = text.substr(i);
    if (rest.starts_with("\xC4\xB0")) {
      out += 'i';
      i += 1;
    } else if (rest.starts_with("\xE2\x84\xAA")) {
      out += 'k';
      i += 2;
    } else {
      out += AsciiLower(text[i]);
    }
  }
  return out;
}

bool StartsWithReadPrefix(std::string_view text) {
  for (std::string_view prefix : kReadPrefixes) {
    if (WordPrefixLength(text, prefix) != 0) return true;
  }
  return false;
}

std::string DisplayName(std::string_view connection_name) {
  std::string_view name = TrimSpace(connection_name);
  return name.empty() ? std::string("unknown") : std::string(name);
}

}  // namespace

StrippedSQL StripSQLCommentsAndLiterals(std::string_view s, bool detect_executable,
                                        Escapes escapes) {
  StrippedSQL out;
  out.text.reserve(s.size());
  const std::size_t n = s.size();
  std::size_t i = 0;
  while (i < n) {
    char c = s[i];
    if (Comment comment = CommentAt(s, i); comment.kind != CommentKind::kNone) {
      if (detect_executable && comment.kind == CommentKind::kExecutable) {
        out.executable_comment = true;
      }
      if (!comment.closed) break;
      out.text += ' ';
      // A line comment takes its line feed along.
      i = comment.kind == CommentKind::kLine ? comment.end + 1 : comment.end;
      continue;
    }
    if (IsQuote(c)) {
      out.text += ' ';
      ++i;
      // A backslash takes the next character, a quote included, into the literal.
      const char stops[] = {c, '\\'};
      bool backslash = BackslashEscapes(c, escapes);
      std::string_view stop_set(stops, backslash ? 2 : 1);
      while (i < n) {
        std::size_t stop = std::min(s.find_first_of(stop_set, i), n);
        out.text.append(CharCount(s.substr(i, stop - i)), ' ');
        i = stop;
        if (i == n) break;
        if (s[i] == '\\') {
          std::size_t next = i + 1 < n ? i + 1 + CharLength(s, i + 1) : n;
          out.text.append(CharCount(s.substr(i, next - i)), ' ');
          i = next;
          continue;
        }
        bool doubled = i + 1 < n && s[i + 1] == c;
        out.text += ' ';
        i += doubled ? 2 : 1;
        if (!doubled) break;
      }
      continue;
    }
    out.text += c;
    ++i;
  }
  return out;
}

bool ContainsWord(std::string_view text, std::string_view word) {
  return AnyWord(text, [&](std::string_view w) { return EqualsIgnoreCase(w, word); });
}

bool ContainsKeywordSequence(std::string_view text, std::string_view first,
                             std::string_view second) {
  bool after_first = false;
  return AnyWord(text, [&](std::string_view w) {
    if (after_first && EqualsIgnoreCase(w, second)) return true;
    after_first = EqualsIgnoreCase(w, first);
    return false;
  });
}

bool StartsWithShowCreate(std::string_view text) {
  std::size_t show = WordPrefixLength(text, "SHOW");
  return show != 0 && WordPrefixLength(TrimLeftSpace(text.substr(show)), "CREATE") != 0;
}

bool ContainsDangerousSQLKeyword(std::string_view statement, Escapes escapes) {
  std::string code = StripSQLCommentsAndLiterals(statement, false, escapes).text;
  // The mapped letters are rare; copy only when one may be there.
  if (code.find_first_of("\xC4\xE2") != std::string::npos) code = LowerForKeywords(code);
  return AnyWord(code, [](std::string_view w) {
    for (std::string_view dangerous : kDangerousWords) {
      if (EqualsIgnoreCase(w, dangerous)) return true;
    }
    return false;
  });
}

namespace {

// Every way the server may read the quotes of a text: its sql_mode is the server's to choose.
constexpr std::array<Escapes, 3> kServerReadings = {Escapes::kBackslash, Escapes::kNone,
                                                    Escapes::kAnsiQuotes};

// Executable comments and file writes make a write wherever they stand.
bool RunsOrWritesFiles(const StrippedSQL& stripped) {
  return stripped.executable_comment || ContainsKeywordSequence(stripped.text, "INTO", "OUTFILE") ||
         ContainsKeywordSequence(stripped.text, "INTO", "DUMPFILE");
}

bool IsWriteUnder(std::string_view statement, Escapes escapes) {
  StrippedSQL stripped = StripSQLCommentsAndLiterals(statement, true, escapes);
  if (RunsOrWritesFiles(stripped)) return true;
  std::string_view code = TrimLeftSpace(stripped.text);
  if (code.empty()) return false;
  if (StartsWithShowCreate(code)) return false;
  if (StartsWithReadPrefix(code)) return ContainsDangerousSQLKeyword(statement, escapes);
  return true;
}

}  // namespace

bool IsWriteSQLStatement(std::string_view statement) {
  // How quotes read depends on the server's sql_mode (NO_BACKSLASH_ESCAPES, ANSI_QUOTES), which a
  // text cannot be trusted to tell: a write under any reading is a write.
  return std::any_of(kServerReadings.begin(), kServerReadings.end(),
                     [&](Escapes escapes) { return IsWriteUnder(statement, escapes); });
}

bool MayKeepSessionState(std::string_view statement) {
  // The server does not report user variables set inside a query (SELECT @a:=1, INTO @a), user
  // locks, open handlers, a LAST_INSERT_ID(x) nor what a procedure or a prepared statement did,
  // and stops reporting anything once its tracking variables change: such a text is taken at
  // its word.
  constexpr std::array<std::string_view, 6> kUntracked = {"GET_LOCK", "HANDLER", "LAST_INSERT_ID",
                                                          "CALL",     "PREPARE", "EXECUTE"};
  for (Escapes escapes : kServerReadings) {
    std::string code = StripSQLCommentsAndLiterals(statement, false, escapes).text;
    if (code.find('@') != std::string::npos) return true;
    bool untracked = AnyWord(code, [&](std::string_view w) {
      if (w.size() >= 13 && EqualsIgnoreCase(w.substr(0, 13), "SESSION_TRACK")) return true;
      return std::any_of(kUntracked.begin(), kUntracked.end(),
                         [&](std::string_view u) { return EqualsIgnoreCase(w, u); });
    });
    if (untracked) return true;
  }
  return false;
}

bool IsWriteSQL(std::string_view text) {
  std::vector<std::string_view> statements = SplitSQLStatementViews(text);
  if (statements.empty()) {
    std::string_view trimmed = TrimSpace(text);
    return !trimmed.empty() && IsWriteSQLStatement(trimmed);
  }
  for (std::string_view statement : statements) {
    if (IsWriteSQLStatement(statement)) return true;
  }
  // The server runs a text as one statement, and the splitter may cut it where the server sees
  // a comment or a literal: nothing that writes may stand anywhere in the whole text either.
  if (statements.size() == 1) return false;
  for (Escapes escapes : kServerReadings) {
    if (RunsOrWritesFiles(StripSQLCommentsAndLiterals(text, true, escapes)) ||
        ContainsDangerousSQLKeyword(text, escapes)) {
      return true;
    }
  }
  return false;
}

Status CheckReadOnly(std::string_view text, std::string_view connection_name) {
  if (!IsWriteSQL(text)) return Ok();
  return Error{fmt::format(
      "Read-only mode: connection '{}' has read-only protection enabled. Write operation "
      "(including stored procedure calls) blocked.",
      DisplayName(connection_name))};
}

Error StoredFunctionRefusal(std::string_view connection_name, std::string_view function) {
  return Error{fmt::format(
      "Read-only mode: connection '{}' has read-only protection enabled. Stored function call "
      "({}) blocked.",
      DisplayName(connection_name), function)};
}

Error CheckConnectionWritable(std::string_view connection_name, std::string_view operation) {
  return Error{
      fmt::format("Read-only mode: connection '{}' has read-only protection enabled. {} blocked.",
                  DisplayName(connection_name), operation)};
}

}  // namespace pellory::sql_text
