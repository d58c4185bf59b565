/*
 * Lists the names in an SQL statement that may be calls of stored functions. A scanner walks the
 * text once for each way of reading quotes and backslashes, and the passes add to one list without
 * repeats. It remembers the last name it read, and when an opening parenthesis follows, decides
 * whether that name can be ruled out as a number, a reserved word or a built-in function. The
 * result leans towards too many names: the table in "INSERT INTO t (a)" is listed as well, because
 * nothing here looks at the grammar around a name.
 */
#include "service/sql_text/function_calls.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>

#include "service/sql_text/sql_scan.h"

namespace pellory::sql_text {
namespace {

// Reserved words: never a stored function's name when written without quotes, whatever follows.
constexpr auto kReserved = std::to_array<std::string_view>(
    {"ALL",       "AND",     "AS",      "BETWEEN",   "BINARY",   "BY",       "CASE",      "CHAR",
     "CHECK",     "COLLATE", "CONVERT", "CROSS",     "DEFAULT",  "DISTINCT", "DIV",       "ELSE",
     "EXCEPT",    "EXISTS",  "FALSE",   "FROM",      "GROUP",    "HAVING",   "IF",        "IN",
     "INDEX",     "INNER",   "INSERT",  "INTERSECT", "INTERVAL", "INTO",     "IS",        "JOIN",
     "KEY",       "LEFT",    "LIKE",    "LIMIT",     "MATCH",    "MOD",      "NATURAL",   "NOT",
     "NULL",      "ON",      "OR",      "ORDER",     "OUTER",    "OVER",     "PARTITION", "PRIMARY",
     "RECURSIVE", "REGEXP",  "REPLACE", "RIGHT",     "RLIKE",    "SELECT",   "TABLE",     "THEN",
     "TRUE",      "UNION",   "UNIQUE",  "USING",     "VALUES",   "WHEN",     "WHERE",     "WITH",
     "XOR"});

// Built-in functions: the server calls them, not a stored function, when "(" follows at once.
constexpr auto kBuiltIn = std::to_array<std::string_view>({"ABS",
                                                           "ADDDATE",
                                                           "ASCII",
                                                           "AVG",
                                                           "BIN",
                                                           "BIT_AND",
                                                           "BIT_OR",
                                                           "BIT_XOR",
                                                           "CAST",
                                                           "CEIL",
                                                           "CEILING",
                                                           "CHARACTER_LENGTH",
                                                           "CHAR_LENGTH",
                                                           "COALESCE",
                                                           "CONCAT",
                                                           "CONCAT_WS",
                                                           "CONNECTION_ID",
                                                           "CONV",
                                                           "COUNT",
                                                           "CRC32",
                                                           "CURDATE",
                                                           "CURRENT_DATE",
                                                           "CURRENT_TIME",
                                                           "CURRENT_TIMESTAMP",
                                                           "CURRENT_USER",
                                                           "CURTIME",
                                                           "DATABASE",
                                                           "DATE",
                                                           "DATEDIFF",
                                                           "DATE_ADD",
                                                           "DATE_FORMAT",
                                                           "DATE_SUB",
                                                           "DAY",
                                                           "DAYOFMONTH",
                                                           "DAYOFWEEK",
                                                           "DAYOFYEAR",
                                                           "DENSE_RANK",
                                                           "ELT",
                                                           "EXP",
                                                           "EXTRACT",
                                                           "FIELD",
                                                           "FIND_IN_SET",
                                                           "FIRST_VALUE",
                                                           "FLOOR",
                                                           "FORMAT",
                                                           "FOUND_ROWS",
                                                           "FROM_UNIXTIME",
                                                           "GREATEST",
                                                           "GROUP_CONCAT",
                                                           "HEX",
                                                           "HOUR",
                                                           "IFNULL",
                                                           "INET_ATON",
                                                           "INET_NTOA",
                                                           "INSTR",
                                                           "IS_FREE_LOCK",
                                                           "IS_USED_LOCK",
                                                           "JSON_ARRAY",
                                                           "JSON_CONTAINS",
                                                           "JSON_EXTRACT",
                                                           "JSON_LENGTH",
                                                           "JSON_OBJECT",
                                                           "JSON_UNQUOTE",
                                                           "JSON_VALUE",
                                                           "LAG",
                                                           "LAST_DAY",
                                                           "LAST_INSERT_ID",
                                                           "LAST_VALUE",
                                                           "LCASE",
                                                           "LEAD",
                                                           "LEAST",
                                                           "LENGTH",
                                                           "LN",
                                                           "LOCATE",
                                                           "LOG",
                                                           "LOG10",
                                                           "LOG2",
                                                           "LOWER",
                                                           "LPAD",
                                                           "LTRIM",
                                                           "MAKEDATE",
                                                           "MAX",
                                                           "MD5",
                                                           "MIN",
                                                           "MINUTE",
                                                           "MONTH",
                                                           "NOW",
                                                           "NTH_VALUE",
                                                           "NTILE",
                                                           "NULLIF",
                                                           "OCT",
                                                           "ORD",
                                                           "PI",
                                                           "POSITION",
                                                           "POW",
                                                           "POWER",
                                                           "RAND",
                                                           "RANK",
                                                           "RELEASE_LOCK",
                                                           "REPEAT",
                                                           "REVERSE",
                                                           "ROUND",
                                                           "ROW_COUNT",
                                                           "ROW_NUMBER",
                                                           "RPAD",
                                                           "RTRIM",
                                                           "SCHEMA",
                                                           "SECOND",
                                                           "SHA1",
                                                           "SHA2",
                                                           "SIGN",
                                                           "SLEEP",
                                                           "SPACE",
                                                           "SQRT",
                                                           "STD",
                                                           "STDDEV",
                                                           "STRCMP",
                                                           "STR_TO_DATE",
                                                           "SUBDATE",
                                                           "SUBSTR",
                                                           "SUBSTRING",
                                                           "SUBSTRING_INDEX",
                                                           "SUM",
                                                           "SYSDATE",
                                                           "TIME",
                                                           "TIMEDIFF",
                                                           "TIMESTAMP",
                                                           "TIMESTAMPADD",
                                                           "TIMESTAMPDIFF",
                                                           "TRIM",
                                                           "UCASE",
                                                           "UNHEX",
                                                           "UNIX_TIMESTAMP",
                                                           "UPPER",
                                                           "USER",
                                                           "UTC_TIMESTAMP",
                                                           "UUID",
                                                           "UUID_SHORT",
                                                           "VARIANCE",
                                                           "VERSION",
                                                           "WEEK",
                                                           "YEAR"});

// Bytes from 0x80 up count as name bytes, so a UTF-8 name stays whole without being decoded. The
// cast is needed because a signed char would make those bytes negative. Digits count at the start
// too, so a plain number is read as a name and sorted out later in Consider.
bool IsNameByte(char c) {
  auto u = static_cast<unsigned char>(c);
  return u >= 0x80 || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         c == '_' || c == '$';
}

// The comparison is exact, so the caller passes the word in upper case and the tables must hold
// upper case entries. The tables need no particular order for this search.
template <std::size_t N>
bool Listed(const std::array<std::string_view, N>& words, std::string_view upper) {
  return std::find(words.begin(), words.end(), upper) != words.end();
}

// Changes ASCII letters only and does not depend on the locale; bytes of multibyte characters pass
// through unchanged.
std::string Upper(std::string_view word) {
  std::string out(word);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

// The name inside a quoted name, quotes included in `quoted` (the closing one may be missing).
std::string Unquoted(std::string_view quoted) {
  const char quote = quoted.front();
  std::string text;
  // Starts after the opening quote. For `a``b` the first inner backtick is skipped and the second
  // is added, which gives a`b; a quote in the last position is taken as the closing one.
  for (std::size_t i = 1; i < quoted.size(); ++i) {
    if (quoted[i] == quote) {
      if (i + 1 == quoted.size()) break;  // the closing quote
      ++i;                                // a doubled one
    }
    text += quoted[i];
  }
  return text;
}

// Without the cast, bytes from 0x80 up could be negative and would pass as blanks, which would
// split UTF-8 names.
bool BlankOrControl(char c) {
  return static_cast<unsigned char>(c) <= ' ' || c == '\x7f';
}

// The last name read, with what is needed to judge it once a parenthesis follows. The flags matter
// because the reserved and built-in tables apply only to a bare, unqualified name.
struct Name {
  std::string text;
  bool bare = false;       // written without quotes
  bool adjacent = true;    // nothing between it and what follows yet
  bool qualified = false;  // after "schema."
};

// Walks the statement from left to right, one token per step. It keeps a view of the statement and
// a reference to the caller's list, so both must outlive it, while the names it adds are copies.
// One object serves one walk, since the position is not set back.
class Scanner {
 public:
  Scanner(std::string_view s, Escapes escapes, std::vector<std::string>& out)
      : s_(s), escapes_(escapes), out_(out) {}

  void Run() {
    while (i_ < s_.size()) Step();
  }

 private:
  // Handles the token at i_ and must move i_ forward on each path, or Run would not end. The order
  // of the tests matters: comments are looked for before single punctuation characters, so that
  // the slash of an opener is not taken for an operator.
  void Step() {
    const std::size_t n = s_.size();
    char c = s_[i_];
    if (BlankOrControl(c)) {
      // A blank keeps the last name but marks the gap, so "f (1)" is still seen as a possible
      // call.
      Gap();
      ++i_;
      return;
    }
    if (Comment comment = CommentAt(s_, i_); comment.kind != CommentKind::kNone) {
      if (comment.kind == CommentKind::kExecutable) {
        // Its content runs as code: only the opener and the version are skipped.
        i_ += s_.compare(i_, 3, "/*!") == 0 ? 3 : 4;
        while (i_ < n && s_[i_] >= '0' && s_[i_] <= '9') ++i_;
      } else {
        i_ = comment.end;
      }
      Gap();
      return;
    }
    if (c == '*' && i_ + 1 < n && s_[i_ + 1] == '/') {  // the end of an executable comment
      i_ += 2;
      Gap();
      return;
    }
    if (IsQuote(c)) {
      // The escape rule decides where a string ends, and so which text after it is code. In '\',
      // f(' the whole is one string if the backslash escapes the quote; if it does not, the string
      // ends after the backslash and f( is a call.
      std::size_t end = QuotedEnd(s_, i_, escapes_);
      // A string is no name, so a parenthesis after it must not be matched with a name read
      // earlier.
      last_.reset();
      // A quoted name (never with escapes): its text with doubled quotes made single.
      if (c == '`' || (c == '"' && escapes_ == Escapes::kAnsiQuotes)) {
        // Not bare, so the word tables are not consulted: `count`(1) is listed although COUNT is a
        // built-in. The dot seen before the quote makes it qualified.
        last_ = Name{Unquoted(s_.substr(i_, end - i_)), false, true, after_dot_};
      }
      i_ = end;
      after_dot_ = false;
      return;
    }
    // The whole variable is consumed, dots included, so that "session" or "x" in @@session.x is
    // not taken for a function name.
    if (c == '@') {  // a variable: @a, @@session.x
      while (i_ < n && (s_[i_] == '@' || s_[i_] == '.' || IsNameByte(s_[i_]))) ++i_;
      last_.reset();
      after_dot_ = false;
      return;
    }
    if (IsNameByte(c)) {
      std::size_t begin = i_;
      while (i_ < n && IsNameByte(s_[i_])) ++i_;
      // Takes over the dot flag before it is cleared. In "db.f(1)" the name db is dropped at the
      // dot, then f is stored as qualified, and only "f" reaches the list, without its schema.
      last_ = Name{std::string(s_.substr(begin, i_ - begin)), true, true, after_dot_};
      after_dot_ = false;
      return;
    }
    // Only an opening parenthesis turns the last name into a candidate. Name and parenthesis are
    // then done with, so in "f(g(1))" first f and then g is considered, each once.
    if (c == '(' && last_) Consider(*last_);
    last_.reset();
    // Blanks and comments return earlier and leave this flag alone, so "db . f(1)" still counts as
    // qualified. Other punctuation clears it.
    after_dot_ = c == '.';
    ++i_;
  }

  // Called for whatever may stand between a name and its parenthesis without breaking the link.
  // Before the first name, or after punctuation, there is nothing to mark.
  void Gap() {
    if (last_) last_->adjacent = false;
  }

  // Adds the name unless it is surely no stored function. A quoted or qualified name skips the
  // checks below, because the quotes or the schema make even a reserved or built-in word an
  // ordinary name.
  void Consider(const Name& name) {
    // An empty pair of backticks gives an empty text.
    if (name.text.empty()) return;
    if (name.bare && !name.qualified) {
      // Digits alone, as in "10 (", are a number, while a name such as 2fa has a letter and goes
      // on to the tables.
      if (std::all_of(name.text.begin(), name.text.end(),
                      [](char ch) { return ch >= '0' && ch <= '9'; })) {
        return;  // a number
      }
      std::string upper = Upper(name.text);
      // Applies with or without a gap: neither "IN (1)" nor "IN(1)" is a call.
      if (Listed(kReserved, upper)) return;
      // "COUNT(1)" is dropped here, but "COUNT (1)" is kept, since the gap means the name may
      // refer to a stored function.
      if (name.adjacent && Listed(kBuiltIn, upper)) return;
    }
    // Names are compared as written, so "f(1) + F(2)" lists both f and F. The list is shared by
    // the passes, so this also drops what an earlier pass found, and names stay in the order they
    // were first found.
    if (std::find(out_.begin(), out_.end(), name.text) == out_.end()) out_.push_back(name.text);
  }

  std::string_view s_;
  Escapes escapes_;
  std::vector<std::string>& out_;
  std::size_t i_ = 0;
  // Empty when the latest token cannot be the name of a call, such as a string, a variable or an
  // operator.
  std::optional<Name> last_;
  // True from a dot until the next name, quoted text, variable or other punctuation.
  bool after_dot_ = false;
};

}  // namespace

// The server's SQL mode is not an input, so the statement is read under each of the three quoting
// rules and the results are joined. A name seen as code under just one of them is still listed. An
// empty statement gives an empty list.
std::vector<std::string> StoredFunctionCandidates(std::string_view statement) {
  std::vector<std::string> names;
  for (Escapes escapes : {Escapes::kBackslash, Escapes::kNone, Escapes::kAnsiQuotes}) {
    // Each pass needs a new Scanner, which starts at position 0 with no name remembered.
    Scanner(statement, escapes, names).Run();
  }
  return names;
}

}  // namespace pellory::sql_text
