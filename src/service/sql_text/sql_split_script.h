#pragma once
// Reads an SQL script file the way the `mariadb` command-line client reads it in batch mode, so
// that a file imports exactly as `mariadb < file` runs it: `DELIMITER` lines change the
// statement end, bodies of routines and triggers stay whole, executable comments (/*!…*/,
// /*M!…*/) stay in the statement for the server to decide on, plain comments are dropped, and a
// last statement without a delimiter still counts.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace pellory::sql_text {

// The session's sql_mode bits that change how the client reads a backslash inside quotes; they
// follow the server status of the connection the script runs on.
struct ScriptModes {
  bool ansi_quotes = false;           // a backslash inside "…" is itself
  bool no_backslash_escapes = false;  // a backslash inside any quotes is itself
};

struct ScriptStatement {
  std::string text;          // what the client sends: plain comments removed, trimmed
  std::size_t line = 0;      // line of the file (from 1) where the statement begins
  bool use_command = false;  // came from the client's own `use NAME` command (no delimiter)
  bool semicolon = false;    // ended by the default delimiter ";"
};

class ScriptReader {
 public:
  explicit ScriptReader(std::string_view script) : script_(script) {}

  // The next statement, read under `modes`; none at the end of the script.
  std::optional<ScriptStatement> Next(ScriptModes modes = {});

  // Lines of the script read so far.
  std::size_t line() const { return line_; }

 private:
  // Reads on in the current line; true when a statement ended (it is then in `out`).
  bool ReadInLine(ScriptModes modes, std::optional<ScriptStatement>& out);
  // A client command line (`delimiter X`, `use NAME`) at the start of a statement.
  bool ClientCommand(std::string_view line, std::optional<ScriptStatement>& out);
  // A backslash command (\g, \d x, \-, …) outside quotes, the letter at the position; true
  // when it ended a statement.
  bool ClientShortCommand(std::string_view line, ScriptModes modes,
                          std::optional<ScriptStatement>& out);
  ScriptStatement UseStatement(std::string_view name) const;
  void Append(char c);
  void AppendRun(std::string_view run);
  // Where the bytes from the current position on stop being plain copies.
  std::size_t PlainRun(std::string_view line, ScriptModes modes) const;
  bool Finish(std::optional<ScriptStatement>& out, bool semicolon);

  std::string_view script_;
  std::size_t offset_ = 0;  // start of the next line
  std::size_t line_ = 0;
  std::string delimiter_ = ";";
  std::string buffer_;  // the statement read so far
  std::size_t buffer_line_ = 0;
  char in_string_ = 0;
  bool ml_comment_ = false;
  bool quit_ = false;  // a \q ended the script
  // The line being read: the position in it, and what lives only for one line.
  std::string_view current_;
  std::size_t pos_ = 0;
  bool in_line_ = false;
  bool need_space_ = false;
  bool ss_comment_ = false;
  std::size_t line_segment_ = 0;  // where this line's text starts in buffer_
};

}  // namespace pellory::sql_text
