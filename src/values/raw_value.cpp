/*
 * Reads text-protocol values strictly: leftover characters or a wrong layout give an error that
 * names the column. The date-time path checks fixed positions and then copies the server's digits
 * instead of formatting the parsed numbers. Float text is built from the scientific output of
 * to_chars, whose digits are laid out again around the decimal exponent. The Append functions
 * write into a caller's string, and the string-returning ones wrap them.
 */
#include "values/raw_value.h"

#include <cmath>
#include <cstdlib>

namespace pellory::values {
namespace {

bool ReadDigits(std::string_view text, std::size_t at, std::size_t count, int& out) {
  // Short text fails here, before an index could run past its end.
  if (at + count > text.size()) return false;
  out = 0;
  for (std::size_t i = at; i < at + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    out = out * 10 + (text[i] - '0');
  }
  return true;
}

}  // namespace

RawKind KindOf(const mysql::ColumnInfo& c) {
  switch (c.type) {
    case MYSQL_TYPE_NULL:
      return RawKind::kNull;
    // Unsigned columns of these widths fit as well: the largest INT UNSIGNED, 4294967295, is far
    // inside the int64 range. Only BIGINT needs a kind of its own for unsigned values.
    case MYSQL_TYPE_TINY:
    case MYSQL_TYPE_SHORT:
    case MYSQL_TYPE_INT24:
    case MYSQL_TYPE_LONG:
    case MYSQL_TYPE_YEAR:
      return RawKind::kSigned;
    case MYSQL_TYPE_LONGLONG:
      return c.is_unsigned ? RawKind::kUnsigned : RawKind::kSigned;
    case MYSQL_TYPE_FLOAT:
      return RawKind::kFloat32;
    case MYSQL_TYPE_DOUBLE:
      return RawKind::kFloat64;
    case MYSQL_TYPE_DATE:
    case MYSQL_TYPE_NEWDATE:
    case MYSQL_TYPE_DATETIME:
    case MYSQL_TYPE_TIMESTAMP:
      return RawKind::kDateTime;
    default:
      return RawKind::kBytes;
  }
}

Result<double> ParseFloat(std::string_view text, const mysql::ColumnInfo& column) {
  double value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first character it cannot use, so the end test is what rejects
  // "12abc". Empty text already fails through ec.
  if (ec != std::errc() || end != text.data() + text.size()) {
    return Error{fmt::format("column {}: cannot read \"{}\" as a number", column.name, text)};
  }
  return value;
}

Status AppendDateTimeText(std::string& out, std::string_view text,
                          const mysql::ColumnInfo& column) {
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, ignored = 0;
  std::string_view fraction;
  bool ok = ReadDigits(text, 0, 4, y) && text.size() >= 10 && text[4] == '-' &&
            ReadDigits(text, 5, 2, mo) && text[7] == '-' && ReadDigits(text, 8, 2, d);
  if (ok && text.size() > 10) {
    ok = text.size() >= 19 && text[10] == ' ' && ReadDigits(text, 11, 2, h) && text[13] == ':' &&
         ReadDigits(text, 14, 2, mi) && text[16] == ':' && ReadDigits(text, 17, 2, s);
    if (ok && text.size() > 19) {
      // At most six digits follow the point: 19 + 1 + 6 gives the limit of 26 characters.
      fraction = text.substr(20);
      ok =
          text[19] == '.' && text.size() <= 26 && ReadDigits(fraction, 0, fraction.size(), ignored);
    }
  }
  if (!ok) {
    // Nothing has been appended yet, so a failed read leaves the caller's string as it was.
    return Error{fmt::format("column {}: cannot read \"{}\" as a date-time", column.name, text)};
  }
  while (!fraction.empty() && fraction.back() == '0') fraction.remove_suffix(1);
  // Trailing zeros are gone by now, so a fraction of .000000 still counts as midnight. 0001-01-01
  // 00:00:01 is not the zero value and keeps its own text.
  bool zero = (y == 0 && mo == 0 && d == 0) || (y == 1 && mo == 1 && d == 1);
  if (zero && h == 0 && mi == 0 && s == 0 && fraction.empty()) {
    out += "0000-00-00 00:00:00";
    return Ok();
  }
  // The fields were read at their fixed widths, so the server's digits are already the layout.
  if (text.size() == 10) {
    out += text;
    out += " 00:00:00";
  } else {
    out += text.substr(0, 19);
  }
  if (!fraction.empty()) {
    out += '.';
    out += fraction;
  }
  return Ok();
}

Result<std::string> DateTimeText(std::string_view text, const mysql::ColumnInfo& column) {
  std::string out;
  if (Status appended = AppendDateTimeText(out, text, column); !appended.ok()) {
    return appended.error();
  }
  return out;
}

void AppendShortestGeneralText(std::string& out, double value, int bits) {
  // NaN and infinity have no exponent in to_chars output, so they must leave before the search for
  // 'e'.
  if (std::isnan(value)) {
    out += "nan";
    return;
  }
  if (std::isinf(value)) {
    out += value < 0 ? "-inf" : "+inf";
    return;
  }
  char buf[64];
  auto done = bits == 32
                  ? std::to_chars(buf, buf + sizeof buf, static_cast<float>(value),
                                  std::chars_format::scientific)
                  : std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
  std::string_view sci(buf, static_cast<std::size_t>(done.ptr - buf));
  const std::size_t e = sci.find('e');
  std::string_view mantissa = sci.substr(0, e);
  int exponent = 0;
  // from_chars accepts a minus sign but no plus, so for "1e+06" the start moves one further.
  std::from_chars(sci.data() + e + 1 + (sci[e + 1] == '+' ? 1 : 0), sci.data() + sci.size(),
                  exponent);
  if (mantissa.starts_with('-')) {
    out += '-';
    mantissa.remove_prefix(1);
  }
  // The significant digits without the point: "d" or "d.ddd".
  char digits[32];
  std::size_t count = 0;
  for (char c : mantissa) {
    if (c != '.') digits[count++] = c;
  }
  if (exponent < -4 || exponent > 5) {
    out += digits[0];
    if (count > 1) {
      out += '.';
      out.append(digits + 1, count - 1);
    }
    out += exponent < 0 ? "e-" : "e+";
    int magnitude = exponent < 0 ? -exponent : exponent;
    if (magnitude < 10) out += '0';
    out += std::to_string(magnitude);
    return;
  }
  if (exponent < 0) {
    out += "0.";
    // 0.00012 has the digits 12 and exponent -4, so 4 - 1 = 3 zeros follow the point.
    out.append(static_cast<std::size_t>(-exponent - 1), '0');
    out.append(digits, count);
    return;
  }
  // The number of digits before the point. 1200 has digits 12 and exponent 3, so whole is 4 and
  // two zeros are added; 12.5 has digits 125 and exponent 1, so the point goes after the second
  // digit.
  const std::size_t whole = static_cast<std::size_t>(exponent) + 1;
  if (whole >= count) {
    out.append(digits, count);
    out.append(whole - count, '0');
  } else {
    out.append(digits, whole);
    out += '.';
    out.append(digits + whole, count - whole);
  }
}

std::string ShortestGeneralText(double value, int bits) {
  std::string out;
  AppendShortestGeneralText(out, value, bits);
  return out;
}

}  // namespace pellory::values
