// Write-guard invariants for any input: stripping leaves no quote or comment opener, never grows
// the text and is idempotent; a statement classifies the same inside a text as alone; a leading
// read statement changes nothing and a leading write always makes a write; the read-only check
// agrees with the classification.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "service/sql_text/sql_split.h"
#include "service/sql_text/write_sql.h"

namespace {

using namespace pellory::sql_text;

void Require(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "write_sql invariant broken: %s\n", what);
  std::abort();
}

void CheckStrip(std::string_view text) {
  StrippedSQL detected = StripSQLCommentsAndLiterals(text, true);
  StrippedSQL plain = StripSQLCommentsAndLiterals(text, false);
  Require(detected.text == plain.text, "detection changes the stripped text");
  Require(!plain.executable_comment, "executable comment reported without detection");
  Require(plain.text.size() <= text.size(), "stripping grew the text");
  std::string_view out = plain.text;
  Require(out.find_first_of("'\"`#") == std::string_view::npos, "quote or # left");
  Require(out.find("--") == std::string_view::npos, "line comment left");
  Require(out.find("/*") == std::string_view::npos, "block comment left");
  StrippedSQL twice = StripSQLCommentsAndLiterals(out, true);
  Require(twice.text == out && !twice.executable_comment, "stripping is not idempotent");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  CheckStrip(text);

  bool write = IsWriteSQL(text);
  Require(IsWriteSQL(text) == write, "classification is not deterministic");
  Require(CheckReadOnly(text, "c").ok() == !write, "read-only check disagrees");

  auto statements = SplitSQLStatementViews(text);
  if (!statements.empty()) {
    bool any = false;
    for (std::string_view statement : statements) any = any || IsWriteSQLStatement(statement);
    Require(any == write, "text and its statements disagree");
    Require(IsWriteSQL("SELECT 1;" + std::string(text)) == write, "a leading read changed it");
  }
  Require(IsWriteSQL("DROP TABLE t;" + std::string(text)), "a leading write was missed");
  (void)ContainsDangerousSQLKeyword(text);
  (void)StartsWithShowCreate(text);
  return 0;
}
