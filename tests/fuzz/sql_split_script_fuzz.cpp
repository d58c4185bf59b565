// Invariants of reading a script as the mariadb client does, for any input and every quote
// mode: statements are non-empty and trimmed, their lines rise and stay within the text, and
// the reader ends.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "service/sql_text/sql_split_script.h"
#include "util/trim.h"

namespace {

using namespace pellory::sql_text;

void Require(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "script reader invariant broken: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::size_t lines = 1;
  for (char c : text) lines += c == '\n';
  for (int mode = 0; mode < 4; ++mode) {
    const ScriptModes modes{(mode & 1) != 0, (mode & 2) != 0};
    ScriptReader reader(text);
    std::size_t last_line = 0, count = 0;
    while (auto statement = reader.Next(modes)) {
      Require(!statement->text.empty(), "empty statement");
      Require(pellory::TrimSpace(statement->text) == statement->text, "statement not trimmed");
      Require(statement->line >= last_line && statement->line <= lines, "line out of order");
      Require(++count <= size, "more statements than bytes");
      last_line = statement->line;
    }
    Require(!reader.Next(modes), "statements after the end");
  }
  return 0;
}
