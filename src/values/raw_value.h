#pragma once
// Reading one text-protocol value by its column type: which kind of value it is, and its
// integer, floating or date-time reading. Shared by cell rendering and the file exports.

#include <charconv>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "mysql/result_stream.h"
#include "util/result.h"

namespace pellory::values {

enum class RawKind { kNull, kSigned, kUnsigned, kFloat32, kFloat64, kDateTime, kBytes };

RawKind KindOf(const mysql::ColumnInfo& column);

template <typename T>
Result<T> ParseInteger(std::string_view text, const mysql::ColumnInfo& column) {
  T value{};
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) {
    return Error{fmt::format("column {}: cannot read \"{}\" as an integer", column.name, text)};
  }
  return value;
}

Result<double> ParseFloat(std::string_view text, const mysql::ColumnInfo& column);

// "YYYY-MM-DD HH:MM:SS[.f]": fraction without trailing zeros, the zero value (also
// 0001-01-01 00:00:00, which the client library cannot tell apart) as "0000-00-00 00:00:00".
Result<std::string> DateTimeText(std::string_view text, const mysql::ColumnInfo& column);
Status AppendDateTimeText(std::string& out, std::string_view text, const mysql::ColumnInfo& column);

// The shortest digits that read back as the same value at `bits` (32 or 64) precision, in
// plain notation for decimal exponents -4..5, else as d.ddde±XX: 1e+06, 1.234567e+06, 1e-05.
std::string ShortestGeneralText(double value, int bits);
void AppendShortestGeneralText(std::string& out, double value, int bits);

}  // namespace pellory::values
