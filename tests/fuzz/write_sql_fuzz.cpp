// Write-guard invariants for any input: stripping leaves no quote, "#" or "/*" and never grows
// the text (a "--" may stay: before a replaced literal it is code to the server); a write
// statement makes its text a write; a leading read statement hides no write and a leading write
// always makes a write; the read-only check agrees with the classification.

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
  StrippedSQL verbatim = StripSQLCommentsAndLiterals(text, false, Escapes::kNone);
  Require(verbatim.text.size() <= text.size(), "stripping without escapes grew the text");
  Require(detected.text == plain.text, "detection changes the stripped text");
  Require(!plain.executable_comment, "executable comment reported without detection");
  Require(plain.text.size() <= text.size(), "stripping grew the text");
  std::string_view out = plain.text;
  Require(out.find_first_of("'\"`#") == std::string_view::npos, "quote or # left");
  Require(out.find("/*") == std::string_view::npos, "block comment left");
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
    Require(!any || write, "a write statement was missed");
    Require(!write || IsWriteSQL("SELECT 1;" + std::string(text)), "a leading read hid a write");
  }
  Require(IsWriteSQL("DROP TABLE t;" + std::string(text)), "a leading write was missed");
  (void)ContainsDangerousSQLKeyword(text);
  (void)StartsWithShowCreate(text);
  return 0;
}
