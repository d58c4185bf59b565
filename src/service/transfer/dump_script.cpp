/*
 * Builds the text of a SQL dump and streams table rows into it. The dump's connection goes through
 * PrepareDumpConnection first; the script is then DumpHeader, one WriteTableBlock per table and
 * DumpFooter, with the header's session settings matching how the values were read.
 * WriteTableBlock reads the table's definition and its generated columns, writes the heading, and
 * lets StreamRows choose between BinaryRows and TextRows. Both feed the same WriteInserts loop,
 * which hands finished lines to the caller's `write`. A stop request or a failure midway abandons
 * the running statement, so the lease may not be usable afterwards.
 */
#include "service/transfer/dump_script.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <set>
#include <vector>

#include <fmt/format.h>

#include "mysql/cancel.h"
#include "service/transfer/dump_rows.h"
#include "util/clock_text.h"
#include "util/trim.h"
#include "values/raw_value.h"

namespace pellory::transfer {
namespace {

constexpr auto kProgressInterval = std::chrono::milliseconds(250);

std::string Upper(std::string_view text) {
  std::string out(text);
  // The cast matters: toupper is undefined for negative values, which a plain char can hold for
  // bytes above 127.
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

Result<std::string> ReadCreateStatement(mysql::Connection& connection, const std::string& table) {
  auto stream = connection.Query("SHOW CREATE TABLE " + QuoteIdentifier(table));
  if (!stream.ok()) return stream.error();
  // A view is turned away here, because the server answers SHOW CREATE TABLE for one with four
  // columns instead of two.
  if (stream->columns().size() != 2) {
    return Error{fmt::format("expected 2 columns, got {}", stream->columns().size())};
  }
  std::optional<std::string> create;
  // Keeps the first row but reads on until the end, so that the result is drained before the
  // connection's next query.
  for (;;) {
    auto next = stream->Next();
    if (!next.ok()) return next.error();
    if (!*next) break;
    if (!create) create = std::string(stream->value(1).value_or(""));
  }
  if (!create) return Error{"no create statement returned"};
  return *create;
}

Result<std::set<std::string>> ReadGeneratedColumns(mysql::Connection& connection,
                                                   const std::string& table) {
  auto stream = connection.Query("SHOW FULL COLUMNS FROM " + QuoteIdentifier(table));
  if (!stream.ok()) return stream.error();
  // The two columns are found by name, so their position in the server's answer does not matter.
  std::optional<std::size_t> field, extra;
  for (std::size_t i = 0; i < stream->columns().size(); ++i) {
    if (stream->columns()[i].name == "Field") field = i;
    if (stream->columns()[i].name == "Extra") extra = i;
  }
  if (!field || !extra) return Error{"missing Field or Extra column"};
  std::set<std::string> generated;
  for (;;) {
    auto next = stream->Next();
    if (!next.ok()) return next.error();
    if (!*next) break;
    std::string kind = Upper(stream->value(*extra).value_or(""));
    // The full phrases are needed: MySQL also reports DEFAULT_GENERATED for an ordinary column
    // with an expression default, and the values of such a column must be dumped.
    if (kind.find("VIRTUAL GENERATED") != std::string::npos ||
        kind.find("STORED GENERATED") != std::string::npos) {
      generated.insert(std::string(stream->value(*field).value_or("")));
    }
  }
  return generated;
}

// The rows of the text protocol, as the binary reader offers them.
class TextRows {
 public:
  // Keeps only a reference, so the stream must outlive this object.
  explicit TextRows(mysql::ResultStream& stream) : stream_(stream) {}
  const std::vector<mysql::ColumnInfo>& columns() const { return stream_.columns(); }
  Result<bool> Next() { return stream_.Next(); }
  Status AppendLiteral(std::string& out, std::size_t index) const {
    return AppendDumpValueLiteral(out, stream_.columns()[index], stream_.value(index));
  }

 private:
  mysql::ResultStream& stream_;
};

// One INSERT per row of `rows`; `abandon` ends the statement when the loop stops early.
template <typename Rows, typename Abandon>
TableBlockOutcome WriteInserts(std::stop_token stop, Rows& rows, const std::string& table,
                               const std::set<std::string>& generated, const WriteText& write,
                               const TableProgress& progress, Abandon&& abandon) {
  // `Rows` needs columns(), Next() and AppendLiteral(). After `abandon` has run, `rows` may
  // already be destroyed, so each path that calls it must return without touching `rows` again.
  TableBlockOutcome outcome;
  std::vector<std::size_t> exported;
  std::vector<std::string> names;
  for (std::size_t i = 0; i < rows.columns().size(); ++i) {
    const std::string& name = rows.columns()[i].name;
    // The server refuses explicit values for generated columns, so they are left out of the name
    // list and of the values. `exported` keeps the result positions: with the second of three
    // columns generated it holds 0 and 2, and the names line up with it.
    if (generated.contains(name)) continue;
    exported.push_back(i);
    names.push_back(QuoteIdentifier(name));
  }
  const std::string prefix =
      fmt::format("INSERT INTO {} ({}) VALUES (", QuoteIdentifier(table), fmt::join(names, ", "));
  // The clock starts now, so a table finished within the first interval reports no progress; its
  // count comes back only in the outcome.
  auto last_report = std::chrono::steady_clock::now();
  std::string line;
  for (;;) {
    if (stop.stop_requested()) {
      abandon();
      outcome.status = mysql::CancelledError();
      return outcome;
    }
    auto next = rows.Next();
    if (!next.ok()) {
      outcome.status = next.error();
      return outcome;
    }
    if (!*next) break;
    // Each row starts again from the prefix, and the string keeps its capacity, which spares an
    // allocation for most rows.
    line = prefix;
    for (std::size_t k = 0; k < exported.size(); ++k) {
      if (k > 0) line += ", ";
      // The line reaches `write` only once it is complete, so a value that cannot be converted
      // leaves no half statement in the script.
      Status literal = rows.AppendLiteral(line, exported[k]);
      if (!literal.ok()) {
        abandon();
        outcome.status =
            Error{fmt::format("failed to scan table {}: {}", table, literal.error().message)};
        return outcome;
      }
    }
    line += ");\n";
    if (Status written = write(line); !written.ok()) {
      abandon();
      outcome.status = written;
      return outcome;
    }
    // Counted after the write succeeded, so on a failure the outcome holds the number of rows that
    // were handed over.
    ++outcome.rows;
    auto now = std::chrono::steady_clock::now();
    if (progress && now - last_report >= kProgressInterval) {
      progress(outcome.rows);
      last_report = now;
    }
  }
  return outcome;
}

TableBlockOutcome StreamRows(std::stop_token stop, mysql::Lease& lease, const std::string& table,
                             const std::set<std::string>& generated, const WriteText& write,
                             const TableProgress& progress) {
  const std::string select = "SELECT * FROM " + QuoteIdentifier(table);
  auto failed = [&](const Error& error) {
    return TableBlockOutcome{
        0, Error{fmt::format("failed to export table {}: {}", table, error.message)}};
  };
  auto binary = BinaryRows::Prepare(*lease, select);
  // The stop request is looked at before the result, here and after the other server calls, so
  // that a call failing while a stop is pending is reported as a cancellation and not as a server
  // error.
  if (stop.stop_requested()) return {0, mysql::CancelledError()};
  if (!binary.ok()) return failed(binary.error());
  // A null pointer without an error means that some column has no binary reading; the text query
  // further down then serves the whole table.
  if (*binary) {
    std::unique_ptr<BinaryRows> rows = std::move(*binary);
    Status executed = rows->Execute();
    if (stop.stop_requested()) return {0, mysql::CancelledError()};
    if (!executed.ok()) return failed(executed.error());
    return WriteInserts(stop, *rows, table, generated, write, progress, [&] {
      // Kill first, so that closing the statement does not read the rest of the rows.
      (void)lease.pool().KillQuery(lease->thread_id());
      // The statement is closed while the lease still holds its connection, and the lease is
      // discarded last because the kill above needs its pool and thread id. Discarding keeps a
      // connection with a killed query from being used again.
      rows.reset();
      lease.Discard();
    });
  }

  // The text path runs the same SELECT as an ordinary query, and its literals come from
  // AppendDumpValueLiteral.
  auto stream = lease->Query(select);
  if (stop.stop_requested()) {
    if (stream.ok()) mysql::AbandonStatement(lease, *stream);  // never read the rest
    return {0, mysql::CancelledError()};
  }
  if (!stream.ok()) return failed(stream.error());
  TextRows rows(*stream);
  return WriteInserts(stop, rows, table, generated, write, progress,
                      [&] { mysql::AbandonStatement(lease, *stream); });
}

}  // namespace

std::string QuoteIdentifier(std::string_view name) {
  std::string out = "`";
  for (char c : name) {
    // Doubling keeps an inner backquote part of the name: a`b becomes `a``b`.
    if (c == '`') out += '`';
    out += c;
  }
  out += '`';
  return out;
}

// The two-byte escape of each byte that needs one, or nullptr; a table keeps the scan of long
// plain runs tight, which is most of the work of a dump.
constexpr std::array<const char*, 256> MakeEscapes() {
  // The backslash forms are read back correctly only without NO_BACKSLASH_ESCAPES; DumpHeader sets
  // a SQL_MODE that does not contain it. Each entry must be exactly two characters, since
  // AppendDumpStringLiteral copies two without measuring.
  std::array<const char*, 256> escapes{};
  escapes[static_cast<unsigned char>('\\')] = "\\\\";
  escapes[0] = "\\0";
  escapes[static_cast<unsigned char>('\'')] = "''";
  escapes[static_cast<unsigned char>('\n')] = "\\n";
  escapes[static_cast<unsigned char>('\r')] = "\\r";
  escapes[0x1a] = "\\Z";
  return escapes;
}
constexpr std::array<const char*, 256> kEscapes = MakeEscapes();

// Copies plain stretches in one go and stops only at bytes with an escape. For it's, the loop
// appends "it" and then two quotes, sets `run` to 3, and the last append adds "s", giving 'it''s'.
// An empty value gives just the two quotes.
void AppendDumpStringLiteral(std::string& out, std::string_view bytes) {
  out += '\'';
  const char* data = bytes.data();
  const std::size_t size = bytes.size();
  std::size_t run = 0;  // start of the bytes not yet copied
  for (std::size_t i = 0; i < size; ++i) {
    const char* escaped = kEscapes[static_cast<unsigned char>(data[i])];
    if (escaped == nullptr) continue;
    out.append(data + run, i - run);
    out.append(escaped, 2);
    run = i + 1;
  }
  out.append(data + run, size - run);
  out += '\'';
}

std::string DumpStringLiteral(std::string_view bytes) {
  std::string out;
  // Room for the quotes and the unescaped bytes; each escape adds one more byte and may make the
  // string grow.
  out.reserve(bytes.size() + 2);
  AppendDumpStringLiteral(out, bytes);
  return out;
}

// Works on the server's text, where an absent `raw` is SQL NULL. On an error `out` may already
// hold part of the literal, such as the opening quote of a date-time, so the caller must throw the
// text away, as DumpValueLiteral and WriteInserts do.
Status AppendDumpValueLiteral(std::string& out, const mysql::ColumnInfo& column,
                              std::optional<std::string_view> raw) {
  values::RawKind kind = values::KindOf(column);
  if (!raw || kind == values::RawKind::kNull) {
    out += "NULL";
    return Ok();
  }
  switch (kind) {
    case values::RawKind::kSigned: {
      // The server's decimal text is the literal; it is only checked.
      auto v = values::ParseInteger<std::int64_t>(*raw, column);
      if (!v.ok()) return v.error();
      out += *raw;
      return Ok();
    }
    case values::RawKind::kUnsigned: {
      auto v = values::ParseInteger<std::uint64_t>(*raw, column);
      if (!v.ok()) return v.error();
      out += *raw;
      return Ok();
    }
    case values::RawKind::kFloat32:
    case values::RawKind::kFloat64: {
      // Unlike integers, floats are parsed and written anew, through the same formatter that
      // BinaryRows uses, so both row readers give the same form.
      auto v = values::ParseFloat(*raw, column);
      if (!v.ok()) return v.error();
      values::AppendShortestGeneralText(out, *v, kind == values::RawKind::kFloat32 ? 32 : 64);
      return Ok();
    }
    case values::RawKind::kDateTime: {
      out += '\'';
      if (Status text = values::AppendDateTimeText(out, *raw, column); !text.ok()) return text;
      out += '\'';
      return Ok();
    }
    default:
      // Kinds without a case above are written as quoted strings from their raw bytes.
      AppendDumpStringLiteral(out, *raw);
      return Ok();
  }
}

Result<std::string> DumpValueLiteral(const mysql::ColumnInfo& column,
                                     std::optional<std::string_view> raw) {
  std::string out;
  if (Status appended = AppendDumpValueLiteral(out, column, raw); !appended.ok()) {
    return appended.error();
  }
  return out;
}

std::string CommentSafe(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  for (char c : name) {
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else {
      out += c;
    }
  }
  return out;
}

Result<DatabaseDefaults> ReadDatabaseDefaults(mysql::Connection& connection,
                                              const std::string& database) {
  auto stream = connection.Query(
      "SELECT DEFAULT_CHARACTER_SET_NAME, DEFAULT_COLLATION_NAME FROM information_schema.SCHEMATA "
      "WHERE SCHEMA_NAME = " +
      connection.Quote(database));
  if (!stream.ok()) return stream.error();
  DatabaseDefaults defaults;
  for (;;) {
    auto next = stream->Next();
    if (!next.ok()) return next.error();
    if (!*next) break;
    // Without a matching row, or with NULL in it, the fields stay empty and DumpHeader leaves out
    // the matching clause.
    defaults.charset = stream->value(0).value_or("");
    defaults.collation = stream->value(1).value_or("");
  }
  return defaults;
}

std::string DumpHeader(std::string_view database, std::time_t exported_at,
                       const DatabaseDefaults& defaults) {
  std::string create = "CREATE DATABASE IF NOT EXISTS " + QuoteIdentifier(database);
  if (!defaults.charset.empty()) create += " CHARACTER SET " + defaults.charset;
  if (!defaults.collation.empty()) create += " COLLATE " + defaults.collation;
  // The old settings are saved in one statement before any of them changes. With the key checks
  // off, tables can be loaded before the ones they refer to. NO_AUTO_VALUE_ON_ZERO keeps a stored
  // 0 in an AUTO_INCREMENT column from turning into a new number. The zone must be the one
  // PrepareDumpConnection sets, or reloaded TIMESTAMPs would shift.
  return fmt::format(
      "-- Pellory database export\n"
      "-- Database: {}\n"
      "-- Exported at: {}\n"
      "\n"
      "SET @OLD_CHARACTER_SET_CLIENT=@@CHARACTER_SET_CLIENT, "
      "@OLD_CHARACTER_SET_RESULTS=@@CHARACTER_SET_RESULTS, "
      "@OLD_COLLATION_CONNECTION=@@COLLATION_CONNECTION, @OLD_TIME_ZONE=@@TIME_ZONE, "
      "@OLD_FOREIGN_KEY_CHECKS=@@FOREIGN_KEY_CHECKS, @OLD_UNIQUE_CHECKS=@@UNIQUE_CHECKS, "
      "@OLD_SQL_MODE=@@SQL_MODE;\n"
      "SET NAMES utf8mb4;\n"
      "SET FOREIGN_KEY_CHECKS=0;\n"
      "SET UNIQUE_CHECKS=0;\n"
      "SET SQL_MODE='NO_AUTO_VALUE_ON_ZERO';\n"
      "-- TIMESTAMP values are written in UTC.\n"
      "SET TIME_ZONE='+00:00';\n"
      "{};\n"
      "USE {};\n"
      "\n",
      CommentSafe(database), Rfc3339LocalTime(exported_at), create, QuoteIdentifier(database));
}

// The saved values are user variables, which live only as long as the session, so header and
// footer must run in the same one. Setting COLLATION_CONNECTION also sets the connection's
// character set, which SET NAMES had changed too.
std::string DumpFooter() {
  return "SET TIME_ZONE=@OLD_TIME_ZONE;\n"
         "SET SQL_MODE=@OLD_SQL_MODE;\n"
         "SET UNIQUE_CHECKS=@OLD_UNIQUE_CHECKS;\n"
         "SET FOREIGN_KEY_CHECKS=@OLD_FOREIGN_KEY_CHECKS;\n"
         "SET CHARACTER_SET_CLIENT=@OLD_CHARACTER_SET_CLIENT;\n"
         "SET CHARACTER_SET_RESULTS=@OLD_CHARACTER_SET_RESULTS;\n"
         "SET COLLATION_CONNECTION=@OLD_COLLATION_CONNECTION;\n";
}

// Must run before WriteTableBlock on the same connection. An empty sql_mode rules out ANSI_QUOTES,
// under which definitions would show names in double quotes that the reload's mode reads as
// strings.
Status PrepareDumpConnection(mysql::Connection& connection) {
  auto set = connection.Execute("SET time_zone='+00:00', sql_mode='', sql_quote_show_create=1");
  if (!set.ok()) return set.error();
  return Ok();
}

TableBlockOutcome WriteTableBlock(std::stop_token stop, mysql::Lease& lease, std::string_view name,
                                  const WriteText& write, const TableProgress& progress) {
  const std::string table(TrimSpace(name));
  if (table.empty()) return {};
  if (stop.stop_requested()) return {0, mysql::CancelledError()};
  auto create = ReadCreateStatement(*lease, table);
  if (stop.stop_requested()) return {0, mysql::CancelledError()};
  if (!create.ok()) {
    return {0, Error{fmt::format("failed to read schema for table {}: {}", table,
                                 create.error().message)}};
  }
  auto generated = ReadGeneratedColumns(*lease, table);
  if (stop.stop_requested()) return {0, mysql::CancelledError()};
  if (!generated.ok()) {
    return {0, Error{fmt::format("failed to read columns for table {}: {}", table,
                                 generated.error().message)}};
  }
  // The heading is put together only after both reads have succeeded, so a table whose definition
  // cannot be read adds nothing to the script, not even its DROP TABLE.
  std::string head;
  head += kDumpSeparator;
  head += fmt::format("-- Table structure for {}\n", CommentSafe(table));
  head += kDumpSeparator;
  head += fmt::format("DROP TABLE IF EXISTS {};\n", QuoteIdentifier(table));
  head += *create + ";\n\n";
  head += kDumpSeparator;
  head += fmt::format("-- Records of {}\n", CommentSafe(table));
  head += kDumpSeparator;
  if (Status written = write(head); !written.ok()) return {0, written};
  TableBlockOutcome rows = StreamRows(stop, lease, table, *generated, write, progress);
  // The outcome is passed on as it is, with the rows written before the failure.
  if (!rows.status.ok()) return rows;
  // The blank line closes the block; if writing it fails, the outcome carries that error beside
  // the full row count.
  rows.status = write("\n");
  return rows;
}

}  // namespace pellory::transfer
