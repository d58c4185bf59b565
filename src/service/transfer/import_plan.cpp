/*
 * Sorts script statements by their first words, without parsing SQL in full. LeadingWords cuts the
 * start of a statement into bare words, quoted names and single punctuation characters, and the
 * three public functions match keywords by position in that list. Nothing is kept between calls,
 * so each answer depends on the arguments alone.
 */
#include "service/transfer/import_plan.h"

#include <cctype>
#include <vector>

namespace pellory::transfer {
namespace {

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// The cast matters: std::isalnum is undefined for negative char values. Bytes from 0x80 up count
// as word bytes, so a UTF-8 name stays one word.
bool IsWordByte(char c) {
  auto u = static_cast<unsigned char>(c);
  return std::isalnum(u) != 0 || c == '_' || c == '$' || u >= 0x80;
}

struct Word {
  std::string text;  // upper-cased when bare, the name itself when quoted
  bool quoted = false;
  std::string raw;  // a bare word as written
};

// The first `limit` words, reading executable comment markers as blanks.
std::vector<Word> LeadingWords(std::string_view s, std::size_t limit, bool ansi_quotes) {
  std::vector<Word> words;
  std::size_t i = 0;
  while (i < s.size() && words.size() < limit) {
    char c = s[i];
    if (IsSpace(c)) {
      ++i;
    } else if (s.substr(i, 3) == "/*!" || s.substr(i, 4) == "/*M!") {
      i += s[i + 2] == 'M' ? 4 : 3;
      while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])) != 0) ++i;
    } else if (s.substr(i, 2) == "*/") {
      i += 2;
    } else if (c == '`' || (c == '"' && ansi_quotes)) {
      Word word{"", true, ""};
      for (++i; i < s.size(); ++i) {
        // A doubled quote stands for one quote character, so `a``b` gives the name a`b.
        if (s[i] == c) {
          if (i + 1 < s.size() && s[i + 1] == c) {
            word.text.push_back(c);
            ++i;
            continue;
          }
          ++i;
          break;
        }
        word.text.push_back(s[i]);
      }
      words.push_back(std::move(word));
    } else if (IsWordByte(c)) {
      Word word;
      for (; i < s.size() && IsWordByte(s[i]); ++i) {
        word.raw.push_back(s[i]);
        word.text.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(s[i]))));
      }
      words.push_back(std::move(word));
    } else {
      // Punctuation becomes a word of its own, so "@@autocommit" splits into "@", "@" and
      // AUTOCOMMIT.
      words.push_back(Word{std::string(1, c), false, std::string(1, c)});
      ++i;
    }
  }
  return words;
}

// False past the end, so callers can probe positions without checking the size. A quoted word is a
// name and matches no keyword.
bool Is(const std::vector<Word>& words, std::size_t i, std::string_view keyword) {
  return i < words.size() && !words[i].quoted && words[i].text == keyword;
}

}  // namespace

std::optional<std::string> DatabaseNamed(std::string_view statement, bool ansi_quotes) {
  // Eight words reach the name in the longest form: CREATE OR REPLACE DATABASE IF NOT EXISTS name.
  std::vector<Word> w = LeadingWords(statement, 8, ansi_quotes);
  auto name = [&](std::size_t i) -> std::optional<std::string> {
    if (i >= w.size()) return std::nullopt;
    // Quoted is tested first because a quoted name may be empty; a bare word has at least one
    // byte.
    if (!w[i].quoted && !IsWordByte(w[i].text[0])) return std::nullopt;
    return w[i].quoted ? w[i].text : w[i].raw;
  };
  if (Is(w, 0, "USE")) return name(1);
  std::size_t i = 1;
  if (Is(w, 0, "CREATE")) {
    if (Is(w, 1, "OR") && Is(w, 2, "REPLACE")) i = 3;
    if (!Is(w, i, "DATABASE") && !Is(w, i, "SCHEMA")) return std::nullopt;
    ++i;
    if (Is(w, i, "IF") && Is(w, i + 1, "NOT") && Is(w, i + 2, "EXISTS")) i += 3;
    return name(i);
  }
  if (Is(w, 0, "DROP")) {
    if (!Is(w, 1, "DATABASE") && !Is(w, 1, "SCHEMA")) return std::nullopt;
    i = Is(w, 2, "IF") && Is(w, 3, "EXISTS") ? 4 : 2;
    return name(i);
  }
  if (Is(w, 0, "ALTER") && (Is(w, 1, "DATABASE") || Is(w, 1, "SCHEMA"))) {
    // Without a name it alters the current database.
    for (std::string_view option :
         {"DEFAULT", "CHARACTER", "CHARSET", "COLLATE", "COMMENT", "UPGRADE", "READ"}) {
      // A quoted `comment` fails this test and is taken as the name.
      if (Is(w, 2, option)) return std::nullopt;
    }
    return name(2);
  }
  return std::nullopt;
}

bool ControlsTransactions(std::string_view statement) {
  std::vector<Word> w = LeadingWords(statement, 6, false);
  if (w.empty()) return false;
  if (Is(w, 0, "START") && Is(w, 1, "TRANSACTION")) return true;
  // BEGIN alone (or BEGIN WORK) opens a transaction; BEGIN NOT ATOMIC is a compound statement.
  if (Is(w, 0, "BEGIN")) return w.size() == 1 || Is(w, 1, "WORK") || Is(w, 1, ";");
  for (std::string_view keyword : {"COMMIT", "ROLLBACK", "SAVEPOINT", "RELEASE", "XA"}) {
    if (Is(w, 0, keyword)) return true;
  }
  if (!Is(w, 0, "SET")) return false;
  // An assignment can stand anywhere in a SET list, as in SET NAMES utf8, autocommit=0, so more
  // words are read.
  std::vector<Word> all = LeadingWords(statement, 64, false);
  for (const Word& word : all) {
    if (!word.quoted && word.text == "AUTOCOMMIT") return true;
  }
  return false;
}

bool Batchable(std::string_view statement) {
  std::vector<Word> w = LeadingWords(statement, 1, false);
  if (!Is(w, 0, "INSERT") && !Is(w, 0, "REPLACE")) return false;
  return statement.find("/*") == std::string_view::npos;
}

}  // namespace pellory::transfer
