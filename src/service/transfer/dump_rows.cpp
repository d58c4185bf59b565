/*
 * Reads a query's rows through a prepared statement and writes the column values as SQL literals.
 * Prepare maps each result column to a Kind and ties a Slot to it through a MYSQL_BIND; Execute
 * starts the statement, Next fills the slots with one row, and AppendLiteral turns a slot into
 * text. The calls must come in that order, since a slot holds only the current row and the next
 * fetch overwrites it. A column that KindFor cannot place makes Prepare give up on the whole
 * query, not just on that column.
 */
#include "service/transfer/dump_rows.h"

#include <charconv>
#include <cstring>
#include <optional>

#include <fmt/format.h>

#include "service/transfer/dump_script.h"
#include "values/raw_value.h"

namespace pellory::transfer {
namespace {

// Starting size of each byte buffer; Next enlarges a buffer when a longer value arrives, so this
// is no limit on the value.
constexpr std::size_t kFirstBytes = 256;

using Kind = BinaryRows::Kind;

// Gives nullopt where the stored value alone does not yield the text form. A ZEROFILL number is
// such a case: its text carries leading zeros that a plain integer or double no longer has.
std::optional<Kind> KindFor(const MYSQL_FIELD& field) {
  const bool zerofill = (field.flags & ZEROFILL_FLAG) != 0;
  switch (field.type) {
    // YEAR is decided without looking at the zerofill flag, because AppendLiteral pads it to four
    // digits itself.
    case MYSQL_TYPE_YEAR:
      return Kind::kYear;
    case MYSQL_TYPE_TINY:
    case MYSQL_TYPE_SHORT:
    case MYSQL_TYPE_INT24:
    case MYSQL_TYPE_LONG:
    case MYSQL_TYPE_LONGLONG:
      if (zerofill) return std::nullopt;
      return (field.flags & UNSIGNED_FLAG) != 0 ? Kind::kUnsigned : Kind::kSigned;
    case MYSQL_TYPE_FLOAT:
      return zerofill ? std::nullopt : std::optional(Kind::kFloat);
    case MYSQL_TYPE_DOUBLE:
      return zerofill ? std::nullopt : std::optional(Kind::kDouble);
    // DATE shares the date-time form, so its literal carries a time of 00:00:00.
    case MYSQL_TYPE_DATE:
    case MYSQL_TYPE_DATETIME:
    case MYSQL_TYPE_TIMESTAMP:
      return Kind::kDateTime;
    case MYSQL_TYPE_NEWDECIMAL:
      return zerofill ? std::nullopt : std::optional(Kind::kBytes);
    case MYSQL_TYPE_BIT:
    case MYSQL_TYPE_ENUM:
    case MYSQL_TYPE_SET:
    case MYSQL_TYPE_TINY_BLOB:
    case MYSQL_TYPE_MEDIUM_BLOB:
    case MYSQL_TYPE_LONG_BLOB:
    case MYSQL_TYPE_BLOB:
    case MYSQL_TYPE_VAR_STRING:
    case MYSQL_TYPE_STRING:
    case MYSQL_TYPE_VARCHAR:
    case MYSQL_TYPE_GEOMETRY:
    case MYSQL_TYPE_JSON:
      return Kind::kBytes;
    default:
      return std::nullopt;
  }
}

// Pads on the left but never cuts: 7 at width 2 gives "07", and 2024 at width 2 would still give
// "2024".
void AppendDigits(std::string& out, int value, int width) {
  char buffer[16];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  for (int pad = width - static_cast<int>(end - buffer); pad > 0; --pad) out += '0';
  out.append(buffer, end);
}

// As the text form's literal: "YYYY-MM-DD HH:MM:SS[.f]" without trailing zeros in the fraction;
// the zero date, and 0001-01-01 which the text path cannot tell from it, as zeros.
void AppendDateTime(std::string& out, const MYSQL_TIME& t) {
  const bool zero_day =
      (t.year == 0 && t.month == 0 && t.day == 0) || (t.year == 1 && t.month == 1 && t.day == 1);
  // The time must be zero as well: 0001-01-01 10:00:00 takes the normal path below and keeps its
  // date.
  if (zero_day && t.hour == 0 && t.minute == 0 && t.second == 0 && t.second_part == 0) {
    out += "0000-00-00 00:00:00";
    return;
  }
  AppendDigits(out, static_cast<int>(t.year), 4);
  out += '-';
  AppendDigits(out, static_cast<int>(t.month), 2);
  out += '-';
  AppendDigits(out, static_cast<int>(t.day), 2);
  out += ' ';
  AppendDigits(out, static_cast<int>(t.hour), 2);
  out += ':';
  AppendDigits(out, static_cast<int>(t.minute), 2);
  out += ':';
  AppendDigits(out, static_cast<int>(t.second), 2);
  if (t.second_part != 0) {
    char fraction[7];
    unsigned long part = t.second_part;
    // Fills six digits from the right, so leading zeros survive: 5000 microseconds become
    // "005000", and the trim below leaves ".005". As the part is not zero, at least one digit
    // remains after the point.
    for (int i = 5; i >= 0; --i) {
      fraction[i] = static_cast<char>('0' + part % 10);
      part /= 10;
    }
    int digits = 6;
    while (digits > 0 && fraction[digits - 1] == '0') --digits;
    out += '.';
    out.append(fraction, static_cast<std::size_t>(digits));
  }
}

Error StatementError(MYSQL_STMT* statement) {
  return Error{mysql_stmt_error(statement)};
}

}  // namespace

Result<std::unique_ptr<BinaryRows>> BinaryRows::Prepare(mysql::Connection& connection,
                                                        const std::string& sql) {
  MYSQL_STMT* statement = mysql_stmt_init(connection.native_handle());
  if (statement == nullptr) return Error{mysql_error(connection.native_handle())};
  // From here `rows` owns the statement, so each early return below closes it through the
  // destructor, after the error text has been read from it.
  std::unique_ptr<BinaryRows> rows(new BinaryRows(statement));
  if (mysql_stmt_prepare(statement, sql.data(), sql.size()) != 0) return StatementError(statement);
  mysql::ResultHandle meta(mysql_stmt_result_metadata(statement));
  if (!meta) return StatementError(statement);
  const unsigned count = mysql_num_fields(meta.get());
  const MYSQL_FIELD* fields = mysql_fetch_fields(meta.get());
  // Both vectors get their full size before the first Bind, which stores addresses of slot
  // members. Resizing either one later would leave those pointers dangling.
  rows->slots_.resize(count);
  rows->binds_.resize(count);
  for (unsigned i = 0; i < count; ++i) {
    const MYSQL_FIELD& f = fields[i];
    auto kind = KindFor(f);
    // Dropping `rows` here closes the prepared statement, so the caller can go on to query the
    // same connection.
    if (!kind) return std::unique_ptr<BinaryRows>();
    rows->columns_.push_back(mysql::ColumnInfo{std::string(f.name, f.name_length), f.type,
                                               (f.flags & UNSIGNED_FLAG) != 0, f.charsetnr,
                                               f.flags});
    rows->slots_[i].kind = *kind;
    if (*kind == Kind::kBytes) rows->slots_[i].bytes.resize(kFirstBytes);
    rows->Bind(i);
  }
  return rows;
}

// Closing needs the connection the statement was made on, so this object must be destroyed while
// that connection is still held.
BinaryRows::~BinaryRows() {
  mysql_stmt_close(statement_);
}

// Called once per column by Prepare, and again by Next after a byte buffer has grown, since its
// address and size may then have changed. `length` receives the value's full length even when the
// buffer was too short, and Next relies on that to notice a cut value.
void BinaryRows::Bind(std::size_t index) {
  Slot& slot = slots_[index];
  MYSQL_BIND& bind = binds_[index];
  std::memset(&bind, 0, sizeof bind);
  bind.is_null = &slot.is_null;
  bind.length = &slot.length;
  bind.error = &slot.error;
  switch (slot.kind) {
    case Kind::kSigned:
    case Kind::kUnsigned:
    case Kind::kYear:
      // The client library widens the smaller integer types into this one 64-bit field. The sign
      // flag must match the column, or large unsigned values would be converted wrongly.
      bind.buffer_type = MYSQL_TYPE_LONGLONG;
      bind.buffer = &slot.integer;
      bind.is_unsigned = slot.kind == Kind::kUnsigned;
      break;
    case Kind::kFloat:
      bind.buffer_type = MYSQL_TYPE_FLOAT;
      bind.buffer = &slot.single;
      break;
    case Kind::kDouble:
      bind.buffer_type = MYSQL_TYPE_DOUBLE;
      bind.buffer = &slot.real;
      break;
    case Kind::kDateTime:
      bind.buffer_type = MYSQL_TYPE_DATETIME;
      bind.buffer = &slot.time;
      break;
    case Kind::kBytes:
      bind.buffer_type = MYSQL_TYPE_BLOB;
      bind.buffer = slot.bytes.data();
      bind.buffer_length = static_cast<unsigned long>(slot.bytes.size());
      break;
  }
}

// The result is not stored on the client, so rows stream from the server and the connection stays
// busy until the last one is read or the statement is closed.
Status BinaryRows::Execute() {
  if (mysql_stmt_execute(statement_) != 0) return StatementError(statement_);
  if (mysql_stmt_bind_result(statement_, binds_.data()) != 0) return StatementError(statement_);
  return Ok();
}

Result<bool> BinaryRows::Next() {
  const int fetched = mysql_stmt_fetch(statement_);
  if (fetched == MYSQL_NO_DATA) return false;
  // Other results, including the one for truncated data, go on to the loop below, which fetches
  // the cut values again.
  if (fetched == 1) return StatementError(statement_);
  // A value longer than its buffer is read again whole, and the buffer kept for later rows.
  bool grown = false;
  for (std::size_t i = 0; i < slots_.size(); ++i) {
    Slot& slot = slots_[i];
    // NULL is skipped first because its length means nothing. With a 256-byte buffer, a value of
    // 300 bytes is resized and fetched again from offset 0, while a later one of 280 fits as it
    // is.
    if (slot.kind != Kind::kBytes || slot.is_null || slot.length <= slot.bytes.size()) continue;
    slot.bytes.resize(slot.length);
    Bind(i);
    if (mysql_stmt_fetch_column(statement_, &binds_[i], static_cast<unsigned>(i), 0) != 0) {
      return StatementError(statement_);
    }
    grown = true;
  }
  // The statement still works with the bindings it was last given, so it must learn the new
  // buffers before the next fetch writes into the old addresses.
  if (grown && mysql_stmt_bind_result(statement_, binds_.data()) != 0) {
    return StatementError(statement_);
  }
  return true;
}

Status BinaryRows::AppendLiteral(std::string& out, std::size_t index) const {
  const Slot& slot = slots_[index];
  if (slot.is_null) {
    out += "NULL";
    return Ok();
  }
  switch (slot.kind) {
    case Kind::kSigned: {
      fmt::format_int digits(slot.integer);
      out.append(digits.data(), digits.size());
      break;
    }
    case Kind::kUnsigned: {
      // The slot keeps the 64 bits in a signed field, so the cast restores the value: bits that
      // read as -1 are written as 18446744073709551615.
      fmt::format_int digits(static_cast<unsigned long long>(slot.integer));
      out.append(digits.data(), digits.size());
      break;
    }
    case Kind::kYear:
      AppendDigits(out, static_cast<int>(slot.integer), 4);
      break;
    case Kind::kFloat:
      // Single and double precision stay apart, with 32 and 64 as in AppendDumpValueLiteral, so
      // that a FLOAT is not written with the extra digits of its double.
      values::AppendShortestGeneralText(out, slot.single, 32);
      break;
    case Kind::kDouble:
      values::AppendShortestGeneralText(out, slot.real, 64);
      break;
    case Kind::kDateTime:
      out += '\'';
      AppendDateTime(out, slot.time);
      out += '\'';
      break;
    case Kind::kBytes:
      // The length comes from the slot, not from the buffer: after a long value the buffer stays
      // large, and its tail holds bytes of earlier rows.
      AppendDumpStringLiteral(out, std::string_view(slot.bytes.data(), slot.length));
      break;
  }
  return Ok();
}

}  // namespace pellory::transfer
