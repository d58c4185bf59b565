// Splitter invariants for any input: statements are non-empty, trimmed pieces of the text in
// order; only white space and semicolons lie between them; a statement splits into itself; the
// copying form agrees with the views.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "service/sql_text/sql_split.h"
#include "util/trim.h"

namespace {

using namespace pellory::sql_text;
using pellory::SpaceLengthAt;
using pellory::TrimSpace;

// Splits arbitrary bytes and checks that the returned views, together with the separators around
// them, account for the whole text. The target walks the views with pos at the end of the previous
// one, so it examines each gap, each piece and the tail in turn, then compares the copying form
// with the views by index. A broken rule is named on stderr and aborts the process.
void Require(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "sql_split invariant broken: %s\n", what);
  std::abort();
}

// A white space character may take several bytes, so SpaceLengthAt gives the step, or 0 where none
// starts. Empty text passes, as in the gap before a statement at offset 0.
bool OnlySpaceAndSemicolons(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] == ';') {
      ++i;
    } else if (std::size_t len = SpaceLengthAt(text, i)) {
      i += len;
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto views = SplitSQLStatementViews(text);
  std::size_t pos = 0;
  for (std::string_view statement : views) {
    Require(!statement.empty(), "empty statement");
    // Has to come before the subtraction below: a piece that began before pos would make begin -
    // pos wrap around.
    Require(statement.data() >= text.data() + pos &&
                statement.data() + statement.size() <= text.data() + text.size(),
            "statement is not a later piece of the text");
    // For "a; b" the second view begins at 3 while pos is 1, so the gap examined is "; ".
    std::size_t begin = static_cast<std::size_t>(statement.data() - text.data());
    Require(OnlySpaceAndSemicolons(text.substr(pos, begin - pos)), "code between statements");
    Require(TrimSpace(statement) == statement, "statement not trimmed");
    auto again = SplitSQLStatementViews(statement);
    Require(again.size() == 1 && again[0] == statement, "statement does not split into itself");
    pos = begin + statement.size();
  }
  Require(OnlySpaceAndSemicolons(text.substr(pos)), "code after the last statement");

  auto copies = SplitSQLStatements(text);
  Require(copies.size() == views.size(), "copies and views differ in number");
  for (std::size_t i = 0; i < copies.size(); ++i) {
    Require(copies[i] == views[i], "copy differs from view");
  }
  return 0;
}
