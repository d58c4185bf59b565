#include "service/sql_text/sql_split_script.h"

#include <algorithm>
#include <cctype>

#include "util/trim.h"

namespace pellory::sql_text {
namespace {

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Bytes the reader only copies when they stand outside quotes and comments.
bool IsPlain(char c) {
  switch (c) {
    case '\'':
    case '"':
    case '`':
    case '\\':
    case '#':
    case '-':
    case '/':
    case '*':
      return false;
    default:
      return true;
  }
}

char Lower(char c) {
  return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

bool StartsWithWord(std::string_view text, std::string_view word) {
  if (text.size() < word.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (Lower(text[i]) != word[i]) return false;
  }
  return text.size() == word.size() || IsSpace(text[word.size()]);
}

// The argument of a client command line: the word after the command, or a quoted text (a
// backslash or a doubled quote escapes the quote); an unquoted one ends at a space only.
std::string CommandArgument(std::string_view line, bool short_form = false) {
  std::size_t p = 0;
  while (p < line.size() && IsSpace(line[p])) ++p;
  if (short_form) {
    p += 2;  // the backslash and the command letter
  } else {
    while (p < line.size() && !IsSpace(line[p])) ++p;
  }
  while (p < line.size() && IsSpace(line[p])) ++p;
  char quote = 0;
  if (p < line.size() && (line[p] == '\'' || line[p] == '"' || line[p] == '`')) quote = line[p++];
  std::string arg;
  for (; p < line.size(); ++p) {
    char c = line[p];
    if (c == '\\' && p + 1 < line.size() && quote != '`') {
      arg.push_back(line[++p]);
    } else if (quote != 0 && c == quote && p + 1 < line.size() && line[p + 1] == quote) {
      arg.push_back(line[++p]);
    } else if (c == (quote != 0 ? quote : ' ')) {
      break;
    } else {
      arg.push_back(c);
    }
  }
  return arg;
}

}  // namespace

ScriptStatement ScriptReader::UseStatement(std::string_view name) const {
  std::string quoted = "`";
  for (char c : name) {
    quoted.push_back(c);
    if (c == '`') quoted.push_back('`');
  }
  quoted.push_back('`');
  return ScriptStatement{"USE " + quoted, line_, true, false};
}

void ScriptReader::Append(char c) {
  if (buffer_.empty()) buffer_line_ = line_;
  buffer_.push_back(c);
}

void ScriptReader::AppendRun(std::string_view run) {
  if (buffer_.empty()) buffer_line_ = line_;
  buffer_.append(run);
}

std::size_t ScriptReader::PlainRun(std::string_view line, ScriptModes modes) const {
  (void)modes;
  if (ml_comment_) return std::min(line.find_first_of("*/", pos_), line.size());
  if (in_string_ != 0) {
    const char stops[] = {in_string_, '\\', '\0'};
    return std::min(line.find_first_of(stops, pos_), line.size());
  }
  // Outside quotes, blanks matter at a statement's start and after a comment.
  if (buffer_.empty() || need_space_) return pos_;
  std::size_t end = pos_;
  while (end < line.size() && IsPlain(line[end]) && line[end] != delimiter_[0]) ++end;
  return end;
}

bool ScriptReader::Finish(std::optional<ScriptStatement>& out, bool semicolon) {
  std::string_view text = TrimSpace(buffer_);
  bool found = !text.empty();
  if (found) out = ScriptStatement{std::string(text), buffer_line_, false, semicolon};
  buffer_.clear();
  line_segment_ = 0;
  return found;
}

bool ScriptReader::ClientCommand(std::string_view line, std::optional<ScriptStatement>& out) {
  std::size_t start = 0;
  while (start < line.size() && IsSpace(line[start])) ++start;
  std::string_view rest = line.substr(start);
  bool delimiter_command = StartsWithWord(rest, "delimiter");
  // A line holding the delimiter (or \g) is a statement, unless it sets the delimiter.
  if (rest.find("\\g") != std::string_view::npos) return false;
  if (rest.find(delimiter_) != std::string_view::npos && !delimiter_command) return false;
  if (delimiter_command) {
    std::string arg = CommandArgument(rest);
    // The client refuses an empty delimiter or one with a backslash and keeps the old one.
    if (!arg.empty() && arg.find('\\') == std::string::npos) delimiter_ = arg;
    return true;
  }
  if (StartsWithWord(rest, "use")) {
    std::string name = CommandArgument(rest);
    if (!name.empty()) out = UseStatement(name);
    return true;
  }
  return false;
}

bool ScriptReader::ClientShortCommand(std::string_view line, ScriptModes modes,
                                      std::optional<ScriptStatement>& out) {
  (void)modes;
  const char command = line[pos_];
  // The client's one-letter commands; a backslash before any other byte stays as written.
  constexpr std::string_view kPlain = "?ceGghnpqst#-wW", kWithArgument = "rdPR.!TuC";
  if (kPlain.find(command) == std::string_view::npos &&
      kWithArgument.find(command) == std::string_view::npos) {
    Append('\\');
    Append(command);
    return false;
  }
  switch (command) {
    case 'g':  // go: ends the statement like the delimiter
    case 'G':
      if (Finish(out, false)) {
        ++pos_;
        return true;
      }
      return false;
    case 'c':  // clear: drops what was read of the statement
      buffer_.clear();
      line_segment_ = 0;
      return false;
    case 'q':  // quit: the client reads no further
      pos_ = line.size();
      offset_ = script_.size();
      buffer_.clear();
      quit_ = true;
      return false;
    case 'd':
    case 'u': {
      std::string arg = CommandArgument(line.substr(pos_ - 1), true);
      if (command == 'd' && !arg.empty() && arg.find('\\') == std::string::npos) delimiter_ = arg;
      if (command == 'u' && !arg.empty() && buffer_.empty()) out = UseStatement(arg);
      break;
    }
    default:
      break;
  }
  if (kWithArgument.find(command) != std::string_view::npos) {
    // The argument runs to the delimiter (which it takes along), or inside an executable
    // comment to the comment's end.
    if (ss_comment_) {
      std::size_t end = line.find("*/", pos_ + 1);
      pos_ = (end == std::string_view::npos ? line.size() : end) - 1;
    } else {
      std::size_t end = line.find(delimiter_, pos_ + 1);
      pos_ = end == std::string_view::npos ? line.size() - 1 : end + delimiter_.size() - 1;
    }
  }
  if (out) {
    ++pos_;
    return true;
  }
  return false;
}

bool ScriptReader::ReadInLine(ScriptModes modes, std::optional<ScriptStatement>& out) {
  const std::string_view line = current_;
  auto at = [&line](std::size_t i) { return i < line.size() ? line[i] : '\0'; };
  for (; pos_ < line.size(); ++pos_) {
    // Runs of bytes that only get copied (or, in a comment, dropped) go at once.
    if (std::size_t run = PlainRun(line, modes); run > pos_) {
      if (!ml_comment_) AppendRun(line.substr(pos_, run - pos_));
      pos_ = run;
      if (pos_ >= line.size()) break;
    }
    const char c = line[pos_];
    if (IsSpace(c) && buffer_.empty()) continue;
    if (!ml_comment_ && c == '\\' && in_string_ != '`' &&
        !(in_string_ == '"' && modes.ansi_quotes) &&
        !(in_string_ != 0 && modes.no_backslash_escapes)) {
      // A backslash at the end of a line is dropped, as the client's line reader does.
      if (pos_ + 1 >= line.size()) {
        pos_ = line.size();
        break;
      }
      const char next = line[++pos_];
      if (in_string_ != 0 || next == 'N') {
        Append('\\');
        Append(next);
        continue;
      }
      if (ClientShortCommand(line, modes, out)) return true;
      continue;
    }
    if (!ml_comment_ && in_string_ == 0 && line.substr(pos_, delimiter_.size()) == delimiter_) {
      pos_ += delimiter_.size();
      need_space_ = false;
      if (Finish(out, delimiter_ == ";")) return true;
      --pos_;  // the loop steps past the delimiter's last byte
      continue;
    }
    if (!ml_comment_ && in_string_ == 0 &&
        (c == '#' ||
         (c == '-' && at(pos_ + 1) == '-' && (pos_ + 2 >= line.size() || IsSpace(at(pos_ + 2)))))) {
      pos_ = line.size();  // a line comment: the rest of the line is dropped
      break;
    }
    if (in_string_ == 0 && c == '/' && at(pos_ + 1) == '*' &&
        !(at(pos_ + 2) == '!' || (at(pos_ + 2) == 'M' && at(pos_ + 3) == '!'))) {
      ++pos_;
      ml_comment_ = true;
      continue;
    }
    if (ml_comment_ && !ss_comment_ && c == '*' && at(pos_ + 1) == '/') {
      ++pos_;
      ml_comment_ = false;
      need_space_ = true;
      continue;
    }
    if (in_string_ == 0 && c == '/' && at(pos_ + 1) == '*' && at(pos_ + 2) == '!') {
      ss_comment_ = true;
    } else if (in_string_ == 0 && ss_comment_ && c == '*' && at(pos_ + 1) == '/') {
      ss_comment_ = false;
    }
    if (c == in_string_) {
      in_string_ = 0;
    } else if (!ml_comment_ && in_string_ == 0 && (c == '\'' || c == '"' || c == '`')) {
      in_string_ = c;
    }
    if (!ml_comment_) {
      if (need_space_ && !IsSpace(c)) Append(' ');
      need_space_ = false;
      Append(c);
    }
  }
  return false;
}

std::optional<ScriptStatement> ScriptReader::Next(ScriptModes modes) {
  std::optional<ScriptStatement> out;
  if (quit_) return std::nullopt;
  for (;;) {
    if (in_line_) {
      if (ReadInLine(modes, out)) return out;
      in_line_ = false;
      // The line break stays part of a statement, except after a `delimiter …` text that a
      // statement swallowed (the client's own rule for "…;DELIMITER x" lines).
      if (!buffer_.empty()) {
        std::string_view segment = std::string_view(buffer_).substr(line_segment_);
        if (!StartsWithWord(segment, "delimiter") || in_string_ != 0 || ml_comment_) {
          buffer_.push_back('\n');
        }
      }
    }
    if (offset_ >= script_.size() || quit_) {
      if (!quit_ && Finish(out, false)) return out;
      return std::nullopt;
    }
    std::size_t end = script_.find('\n', offset_);
    if (end == std::string_view::npos) end = script_.size();
    current_ = script_.substr(offset_, end - offset_);
    offset_ = end + 1;
    ++line_;
    pos_ = 0;
    need_space_ = false;
    ss_comment_ = false;
    line_segment_ = buffer_.size();
    if (buffer_.empty() && !ml_comment_ && in_string_ == 0 && ClientCommand(current_, out)) {
      if (out) return out;
      continue;
    }
    in_line_ = true;
  }
}

}  // namespace pellory::sql_text
