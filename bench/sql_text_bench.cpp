// Throughput of the write guard and the server-side splitter over generated 10 MB scripts: a
// mixed script, a script of reads only (the guard must test every statement) and one huge
// statement full of literals and comments.

#include <benchmark/benchmark.h>

#include <cstddef>
#include <random>
#include <string>

#include <fmt/format.h>

#include "service/sql_text/sql_split.h"
#include "service/sql_text/sql_split_script.h"
#include "service/sql_text/write_sql.h"

namespace pellory::sql_text {
namespace {

// Generates SQL texts of at least 10 MiB and measures how many bytes per second the splitters, the
// write guard and the script reader get through. Each text is built on first use and then kept,
// and most benchmarks receive the function that returns it rather than the text, so building it
// happens before the timed loop. Every benchmark reports iterations times script size as its
// bytes.
constexpr std::size_t kScriptBytes = 10 * 1024 * 1024;

// The semicolons inside literals, quoted names and comments do not end a statement, and words such
// as drop, CREATE and updated_at appear in plain reads. The pattern with the # comment ends in a
// newline because Script() appends a semicolon, which would otherwise fall inside the comment.
const char* const kReads[] = {
    "SELECT id, name, updated_at FROM orders WHERE note = 'drop; it' AND id > {}",
    "-- report {}\nSELECT COUNT(*) FROM `order;items` /* a; b */ WHERE created_by = \"x\"",
    "SHOW CREATE TABLE t{}",
    "DESCRIBE customers_{}",
    "WITH x AS (SELECT {} AS n) SELECT * FROM x # trailing; note\n",
    "SELECT 'It\\'s; fine', 'caf\xC3\xA9 {}' FROM dual",
};
// The SET NAMES pattern has no placeholder; fmt ignores the unused argument.
const char* const kWrites[] = {
    "INSERT INTO t (a, b) VALUES ({}, 'x;y')",
    "UPDATE t SET a = a + 1 WHERE id = {}",
    "/*!40101 SET NAMES utf8mb4 */",
    "DELETE FROM t WHERE id = {}",
};

// The fixed seed gives the same script on every run, so results can be compared. With writes on,
// about one statement in three is a write. Size is checked before each statement, so the last one
// may pass the limit; the extra 256 bytes reserved hold it without a reallocation.
std::string Script(bool with_writes) {
  std::mt19937 rng(42);
  std::string out;
  out.reserve(kScriptBytes + 256);
  for (int i = 0; out.size() < kScriptBytes; ++i) {
    bool write = with_writes && rng() % 3 == 0;
    const char* pattern =
        write ? kWrites[rng() % std::size(kWrites)] : kReads[rng() % std::size(kReads)];
    out += fmt::format(fmt::runtime(pattern), i);
    out += ";\n";
  }
  return out;
}

// One statement: a read whose WHERE holds many literals, quoted names and comments.
std::string HugeStatement() {
  std::string out = "SELECT * FROM t WHERE 1 = 1";
  for (int i = 0; out.size() < kScriptBytes; ++i) {
    // For i = 0 this adds a comparison of `col0` with 'v;0''x', a block comment, a line comment
    // and a comparison with "q0". The newline after the line comment is needed, or the second OR
    // would be commented out.
    out += fmt::format(" OR `col{}` = 'v;{}''x' /* c{} */ -- n\n OR name = \"q{}\"", i, i, i, i);
  }
  return out;
}

// The static is built on the first call and lives until the program ends, so references and views
// into it stay valid across benchmarks.
const std::string& Mixed() {
  static const std::string text = Script(true);
  return text;
}
const std::string& ReadsOnly() {
  static const std::string text = Script(false);
  return text;
}
const std::string& Huge() {
  static const std::string text = HugeStatement();
  return text;
}

void BM_Split(benchmark::State& state, const std::string& (*text)()) {
  const std::string& script = text();
  for (auto _ : state) {
    auto statements = SplitSQLStatements(script);
    benchmark::DoNotOptimize(statements.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * script.size()));
}

void BM_SplitViews(benchmark::State& state, const std::string& (*text)()) {
  const std::string& script = text();
  for (auto _ : state) {
    auto statements = SplitSQLStatementViews(script);
    benchmark::DoNotOptimize(statements.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * script.size()));
}

// The label shows the guard's last verdict. Both registered texts are meant to read as "read"; a
// "write" label would mean the guard could stop early, while the byte count still covers the whole
// text.
void BM_Guard(benchmark::State& state, const std::string& (*text)()) {
  const std::string& script = text();
  bool write = false;
  for (auto _ : state) {
    write = IsWriteSQL(script);
    benchmark::DoNotOptimize(write);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * script.size()));
  state.SetLabel(write ? "write" : "read");
}

// The import's reading of a script as the mariadb client reads it.
void BM_ReadScript(benchmark::State& state, const std::string& (*text)()) {
  const std::string& script = text();
  for (auto _ : state) {
    // A new reader for each iteration, since Next() uses up the one it is called on.
    ScriptReader reader(script);
    std::size_t count = 0;
    while (auto statement = reader.Next()) count += statement->text.size();
    benchmark::DoNotOptimize(count);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * script.size()));
}

// Rows of extended INSERTs, as mariadb-dump writes them: long lines of quoted values.
std::string ExtendedInserts() {
  std::string out;
  while (out.size() < kScriptBytes) {
    out += "INSERT INTO `t` VALUES ";
    for (int i = 0; i < 2000; ++i) {
      // In the raw string the backslashes reach the SQL as they stand. Row 13 becomes
      // ,(13,'name-13','t\'\\n t\'\\n',NULL,'2024-01-01 00:00:03'); only row 0 has no leading
      // comma.
      out += fmt::format(R"({}({},'name-{}','t\'\\n t\'\\n',NULL,'2024-01-01 00:00:0{}'))",
                         i == 0 ? "" : ",", i, i, i % 10);
    }
    out += ";\n";
  }
  return out;
}
const std::string& Extended() {
  static const std::string text = ExtendedInserts();
  return text;
}

// The guard over every statement of a mixed script (it stops at the first write of a text).
void BM_GuardEachStatement(benchmark::State& state) {
  const std::string& script = Mixed();
  // Split once outside the loop, so only the guard's calls are timed. Each verdict adds 0 or 1 to
  // the count.
  auto statements = SplitSQLStatementViews(script);
  for (auto _ : state) {
    std::size_t writes = 0;
    for (std::string_view statement : statements) writes += IsWriteSQLStatement(statement);
    benchmark::DoNotOptimize(writes);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * script.size()));
}

// The second argument becomes part of the reported name, as in BM_Split/mixed, and the third is
// the function handed to the benchmark as text.
BENCHMARK_CAPTURE(BM_Split, mixed, Mixed)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Split, huge_statement, Huge)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SplitViews, mixed, Mixed)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Guard, reads_only, ReadsOnly)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Guard, huge_statement, Huge)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReadScript, mixed, Mixed)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReadScript, extended_inserts, Extended)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GuardEachStatement)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace pellory::sql_text

BENCHMARK_MAIN();
