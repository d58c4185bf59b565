/*
 * Turns one raw column value into its display form while feeding the row hash. RenderCell branches
 * on the raw kind: numbers and date-times are parsed and hashed in a normalised text, and the rest
 * are hashed as their original bytes before any cut or repair. The token therefore also covers
 * data that the display leaves out. One hasher takes the cells of a row in order, and Finish then
 * closes that row.
 */
#include "values/cell_value.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include <fmt/format.h>

#include "util/utf8_text.h"
#include "values/raw_value.h"

namespace pellory::values {
namespace {

// Collation id 63 marks byte columns in the result metadata. It is what separates BLOB from TEXT,
// which share a type code.
constexpr unsigned kBinaryCharset = 63;
constexpr std::int64_t kMaxSafeInteger = 9007199254740991;  // 2^53 - 1

const char* Signed(const mysql::ColumnInfo& c, const char* plain, const char* with_unsigned) {
  return c.is_unsigned ? with_unsigned : plain;
}

const char* ByCharset(const mysql::ColumnInfo& c, const char* binary, const char* text) {
  return c.charset == kBinaryCharset ? binary : text;
}

Json IntegerDisplay(std::int64_t v) {
  // Beyond this range a double no longer holds every integer, so a reader that uses doubles would
  // round. 9007199254740993 goes out as a string instead.
  if (v >= -kMaxSafeInteger && v <= kMaxSafeInteger) return v;
  return std::to_string(v);
}

Json UnsignedDisplay(std::uint64_t v) {
  if (v <= static_cast<std::uint64_t>(kMaxSafeInteger)) return v;
  return std::to_string(v);
}

}  // namespace

std::string ColumnTypeName(const mysql::ColumnInfo& c) {
  switch (static_cast<int>(c.type)) {
    case MYSQL_TYPE_BIT:
      return "BIT";
    case MYSQL_TYPE_BLOB:
      return ByCharset(c, "BLOB", "TEXT");
    case MYSQL_TYPE_DATE:
      return "DATE";
    case MYSQL_TYPE_DATETIME:
      return "DATETIME";
    case MYSQL_TYPE_DECIMAL:
      return "DECIMAL";
    case MYSQL_TYPE_DOUBLE:
      return "DOUBLE";
    case MYSQL_TYPE_ENUM:
      return "ENUM";
    case MYSQL_TYPE_FLOAT:
      return "FLOAT";
    case MYSQL_TYPE_GEOMETRY:
      return "GEOMETRY";
    case MYSQL_TYPE_INT24:
      return Signed(c, "MEDIUMINT", "UNSIGNED MEDIUMINT");
    case MYSQL_TYPE_JSON:
      return "JSON";
    case MYSQL_TYPE_LONG:
      return Signed(c, "INT", "UNSIGNED INT");
    case MYSQL_TYPE_LONG_BLOB:
      return ByCharset(c, "LONGBLOB", "LONGTEXT");
    case MYSQL_TYPE_LONGLONG:
      return Signed(c, "BIGINT", "UNSIGNED BIGINT");
    case MYSQL_TYPE_MEDIUM_BLOB:
      return ByCharset(c, "MEDIUMBLOB", "MEDIUMTEXT");
    case MYSQL_TYPE_NEWDATE:
      return "DATE";
    case MYSQL_TYPE_NEWDECIMAL:
      return "DECIMAL";
    case MYSQL_TYPE_NULL:
      return "NULL";
    case MYSQL_TYPE_SET:
      return "SET";
    case MYSQL_TYPE_SHORT:
      return Signed(c, "SMALLINT", "UNSIGNED SMALLINT");
    case MYSQL_TYPE_STRING:
      // In result sets the server reports ENUM and SET columns as strings, so the flags must be
      // looked at before the charset.
      if ((c.flags & ENUM_FLAG) != 0) return "ENUM";
      if ((c.flags & SET_FLAG) != 0) return "SET";
      return ByCharset(c, "BINARY", "CHAR");
    case MYSQL_TYPE_TIME:
      return "TIME";
    case MYSQL_TYPE_TIMESTAMP:
      return "TIMESTAMP";
    case MYSQL_TYPE_TINY:
      return Signed(c, "TINYINT", "UNSIGNED TINYINT");
    case MYSQL_TYPE_TINY_BLOB:
      return ByCharset(c, "TINYBLOB", "TINYTEXT");
    case MYSQL_TYPE_VARCHAR:
    case MYSQL_TYPE_VAR_STRING:
      return ByCharset(c, "VARBINARY", "VARCHAR");
    case MYSQL_TYPE_YEAR:
      return "YEAR";
    case 242:
      return "VECTOR";  // MySQL 9's VECTOR; the header predates it
    default:
      return "";
  }
}

RowTokenHasher::RowTokenHasher() : ctx_(EVP_MD_CTX_new()) {}

void RowTokenHasher::Add(char kind, std::string_view bytes) {
  // Finish clears ready_, so the first Add of the next row starts a new digest on the same
  // context.
  if (!ready_) {
    ready_ = ctx_ && EVP_DigestInit_ex(ctx_.get(), EVP_sha256(), nullptr) == 1;
  }
  // The length keeps value boundaries in the hash: "ab", "c" feeds b2:abb1:c, while "a", "bc"
  // feeds b1:ab2:bc.
  std::string head = fmt::format("{}{}:", kind, bytes.size());
  EVP_DigestUpdate(ctx_.get(), head.data(), head.size());
  EVP_DigestUpdate(ctx_.get(), bytes.data(), bytes.size());
}

Result<std::string> RowTokenHasher::Finish() {
  // A row without values has made no Add call, so the digest is started here and covers empty
  // input.
  if (!ready_) {
    ready_ = ctx_ && EVP_DigestInit_ex(ctx_.get(), EVP_sha256(), nullptr) == 1;
  }
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  bool ok = ready_ && EVP_DigestFinal_ex(ctx_.get(), digest, &size) == 1;
  // Cleared on failure as well, so the next row begins with a fresh initialisation.
  ready_ = false;
  if (!ok) return Error{"row token: SHA-256 failed"};
  std::string hex;
  hex.reserve(size * 2);
  for (unsigned i = 0; i < size; ++i) fmt::format_to(std::back_inserter(hex), "{:02x}", digest[i]);
  return hex;
}

std::string FloatJsonText(double value, int bits) {
  double magnitude = std::fabs(value);
  bool exponent = false;
  if (magnitude != 0) {
    if (bits == 32) {
      // The bounds are tested at the width that is printed, since rounding to float can carry a
      // value across one.
      float f = static_cast<float>(magnitude);
      exponent = f < 1e-6f || f >= 1e21f;
    } else {
      exponent = magnitude < 1e-6 || magnitude >= 1e21;
    }
  }
  char buf[400];
  auto format = exponent ? std::chars_format::scientific : std::chars_format::fixed;
  auto done = bits == 32 ? std::to_chars(buf, buf + sizeof buf, static_cast<float>(value), format)
                         : std::to_chars(buf, buf + sizeof buf, value, format);
  std::string text(buf, done.ptr);
  // One-digit negative exponents without the padding zero: 1e-7, not 1e-07.
  std::size_t n = text.size();
  // For "1e-07" n is 5, so the three tests look at indexes 1, 2 and 3, and erasing index 3 leaves
  // "1e-7". In "1e-10" index 3 is '1', so nothing is removed.
  if (exponent && n >= 4 && text[n - 4] == 'e' && text[n - 3] == '-' && text[n - 2] == '0') {
    text.erase(n - 2, 1);
  }
  return text;
}

std::string TruncatedText(std::string_view bytes) {
  // An invalid byte ends the prefix too, so bytes that begin with FF show only the ellipsis and
  // the size.
  std::size_t keep = ValidUtf8PrefixLength(bytes, kCellByteLimit);
  return fmt::format("{}\xE2\x80\xA6 [{} bytes]", bytes.substr(0, keep), bytes.size());
}

Result<Cell> RenderCell(const mysql::ColumnInfo& column, std::optional<std::string_view> raw,
                        bool full_cells, RowTokenHasher& token) {
  RawKind kind = KindOf(column);
  if (!raw || kind == RawKind::kNull) {
    // NULL feeds j4:null while the string "null" feeds b4:null, so the two give different tokens.
    token.Add('j', "null");
    return Cell{nullptr};
  }
  std::string_view text = *raw;
  switch (kind) {
    case RawKind::kSigned: {
      auto v = ParseInteger<std::int64_t>(text, column);
      if (!v.ok()) return v.error();
      // The token takes the full decimal text whichever JSON type IntegerDisplay chooses. Parsing
      // drops zero padding, so 0000000042 feeds j2:42.
      token.Add('j', std::to_string(*v));
      return Cell{IntegerDisplay(*v)};
    }
    case RawKind::kUnsigned: {
      auto v = ParseInteger<std::uint64_t>(text, column);
      if (!v.ok()) return v.error();
      token.Add('j', std::to_string(*v));
      return Cell{UnsignedDisplay(*v)};
    }
    case RawKind::kFloat32:
    case RawKind::kFloat64: {
      auto v = ParseFloat(text, column);
      if (!v.ok()) return v.error();
      std::string json = FloatJsonText(*v, kind == RawKind::kFloat32 ? 32 : 64);
      token.Add('j', json);
      // The number the page reads is the one the JSON text spells.
      return Cell{std::strtod(json.c_str(), nullptr)};
    }
    case RawKind::kDateTime: {
      auto shown = DateTimeText(text, column);
      if (!shown.ok()) return shown.error();
      token.Add('s', *shown);
      return Cell{*shown};
    }
    default:
      break;
  }
  token.Add('b', text);
  Cell cell;
  // Checked on the whole value, so a bad byte beyond the cut still sets the flag.
  cell.invalid_utf8 = !IsValidUtf8(text);
  // A value of exactly 8192 bytes is still shown whole.
  if (!full_cells && text.size() > kCellByteLimit) {
    cell.display = TruncatedText(text);
    cell.truncated = true;
  } else {
    cell.display = cell.invalid_utf8 ? ReplaceInvalidUtf8(text) : std::string(text);
  }
  return cell;
}

}  // namespace pellory::values
