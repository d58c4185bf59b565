// Pieces of the dump script that need no server: identifiers, literals, float text, header.
#include <cstdlib>
#include <ctime>

#include <gtest/gtest.h>

#include "service/transfer/dump_script.h"
#include "values/raw_value.h"

namespace pellory::transfer {
namespace {

// The fixed name "c" is why the expected errors below start with "column c:".
mysql::ColumnInfo Column(enum_field_types type, bool is_unsigned = false) {
  mysql::ColumnInfo c;
  c.name = "c";
  c.type = type;
  c.is_unsigned = is_unsigned;
  return c;
}

TEST(DumpLiteral, QuoteIdentifierDoublesBackquotes) {
  EXPECT_EQ(QuoteIdentifier("users"), "`users`");
  EXPECT_EQ(QuoteIdentifier("we`ird"), "`we``ird`");
  // Each of the two backquotes is doubled and one is added at either end, which makes six.
  EXPECT_EQ(QuoteIdentifier("``"), "``````");
}

// A real line break would end the "--" comment, and the rest of the name would run as SQL. It is
// written as a backslash and a letter instead.
TEST(DumpLiteral, CommentNamesCannotStartALine) {
  EXPECT_EQ(CommentSafe("plain `name`"), "plain `name`");
  EXPECT_EQ(CommentSafe("a\nDROP TABLE x;"), "a\\nDROP TABLE x;");
  EXPECT_EQ(CommentSafe("a\r\nb"), "a\\r\\nb");
}

// The last case shows the single pass: a backslash and a quote become two backslashes and two
// quotes, and nothing added is escaped again. The case with a zero byte gives its length, or the
// string would stop there.
TEST(DumpLiteral, StringEscapesEachByteOnce) {
  struct Case {
    std::string bytes;
    std::string literal;
  } cases[] = {
      {"It's", "'It''s'"},
      {"a\\b", "'a\\\\b'"},
      {std::string("a\0b", 3), "'a\\0b'"},
      {"line\nnext\rend", "'line\\nnext\\rend'"},
      {"\x1a", "'\\Z'"},
      {"tab\there \"quoted\"", "'tab\there \"quoted\"'"},
      {"\xff\xfe", "'\xff\xfe'"},  // invalid UTF-8 stays as bytes
      {"", "''"},
      {"\\'", "'\\\\'''"},
  };
  for (const auto& c : cases) EXPECT_EQ(DumpStringLiteral(c.bytes), c.literal) << c.bytes;
}

// Integers and floats are written bare, while decimals are quoted and keep their scale, as in
// '12.50'. Dates gain a midnight time, and a fraction loses its trailing zeros: .120000 becomes
// .12 and .000000 disappears. Year 1, January 1 at midnight is written as the zero date.
TEST(DumpLiteral, ValuesByColumnType) {
  struct Case {
    mysql::ColumnInfo column;
    std::optional<std::string> raw;
    std::string literal;
  } cases[] = {
      {Column(MYSQL_TYPE_LONG), std::nullopt, "NULL"},
      {Column(MYSQL_TYPE_LONG), "0", "0"},
      {Column(MYSQL_TYPE_TINY), "-5", "-5"},
      {Column(MYSQL_TYPE_LONGLONG, true), "18446744073709551615", "18446744073709551615"},
      {Column(MYSQL_TYPE_YEAR), "2024", "2024"},
      {Column(MYSQL_TYPE_DOUBLE), "1000000", "1e+06"},
      {Column(MYSQL_TYPE_DOUBLE), "0.1", "0.1"},
      {Column(MYSQL_TYPE_FLOAT), "0.1", "0.1"},  // shortest at single precision
      {Column(MYSQL_TYPE_FLOAT), "3.40282e38", "3.40282e+38"},
      {Column(MYSQL_TYPE_NEWDECIMAL), "12.50", "'12.50'"},
      {Column(MYSQL_TYPE_VAR_STRING), "It's", "'It''s'"},
      {Column(MYSQL_TYPE_DATETIME), "0000-00-00 00:00:00", "'0000-00-00 00:00:00'"},
      {Column(MYSQL_TYPE_DATETIME), "0001-01-01 00:00:00", "'0000-00-00 00:00:00'"},
      {Column(MYSQL_TYPE_DATETIME), "2024-01-02 03:04:05.120000", "'2024-01-02 03:04:05.12'"},
      {Column(MYSQL_TYPE_TIMESTAMP), "2024-01-02 03:04:05.000000", "'2024-01-02 03:04:05'"},
      {Column(MYSQL_TYPE_DATE), "2024-02-29", "'2024-02-29 00:00:00'"},
      {Column(MYSQL_TYPE_DATE), "0000-00-00", "'0000-00-00 00:00:00'"},
      {Column(MYSQL_TYPE_DATETIME), "0000-00-00 00:00:00.000100", "'0000-00-00 00:00:00.0001'"},
      {Column(MYSQL_TYPE_TIME), "-838:59:59", "'-838:59:59'"},
      {Column(MYSQL_TYPE_BIT), std::string("\x01\x00", 2), "'\x01\\0'"},
  };
  for (const auto& c : cases) {
    auto literal = DumpValueLiteral(c.column, c.raw);
    ASSERT_TRUE(literal.ok()) << literal.error().message;
    EXPECT_EQ(*literal, c.literal) << c.raw.value_or("NULL");
  }
  // Text that does not fit the column's type is an error and is not passed on: a letter after the
  // digits, missing seconds, a T between date and time, or seven digits of fraction where six are
  // the limit.
  struct Bad {
    mysql::ColumnInfo column;
    std::string raw;
    const char* error;
  } bad_cases[] = {
      {Column(MYSQL_TYPE_LONG), "12x", "column c: cannot read \"12x\" as an integer"},
      {Column(MYSQL_TYPE_DATETIME), "2024-01-02 03:04",
       "column c: cannot read \"2024-01-02 03:04\" as a date-time"},
      {Column(MYSQL_TYPE_DATETIME), "2024-01-02T03:04:05",
       "column c: cannot read \"2024-01-02T03:04:05\" as a date-time"},
      {Column(MYSQL_TYPE_DATETIME), "2024-01-02 03:04:05.1234567",
       "column c: cannot read \"2024-01-02 03:04:05.1234567\" as a date-time"},
  };
  for (const auto& c : bad_cases) {
    auto bad = DumpValueLiteral(c.column, c.raw);
    ASSERT_FALSE(bad.ok()) << c.raw;
    EXPECT_EQ(bad.error().message, c.error);
  }
}

// The text has the fewest digits that read back as the same number at the given width. The float
// nearest 0.1 has a longer decimal value as a double, but at 32 bits "0.1" is enough. The switch
// to an exponent shows on both sides: 100000 and 0.0001 stay plain, while 1000000 and 0.00001 do
// not.
TEST(DumpLiteral, ShortestGeneralText) {
  struct Case {
    double value;
    int bits;
    const char* text;
  } cases[] = {
      {3, 64, "3"},
      {0.0001, 64, "0.0001"},
      {0.00001, 64, "1e-05"},
      {100000, 64, "100000"},
      {1000000, 64, "1e+06"},
      {1234567, 64, "1.234567e+06"},
      {-2.5, 64, "-2.5"},
      {0, 64, "0"},
      {123.456, 64, "123.456"},
      {0.000123, 64, "0.000123"},
      {1.5e300, 64, "1.5e+300"},
      {5e-324, 64, "5e-324"},
      {0.1, 32, "0.1"},
      {16777216, 32, "1.6777216e+07"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(values::ShortestGeneralText(c.value, c.bits), c.text) << c.value;
  }
}

TEST(DumpLiteral, HeaderAndFooter) {
  const char* old = std::getenv("TZ");
  // Kept as a copy because the setenv call below may invalidate the pointer.
  std::string saved = old ? old : "";
  // The header prints the export time in local time, so the zone is fixed to get the Z form.
  setenv("TZ", "UTC", 1);
  tzset();
  // The comment line shows the name as it is, while the two SQL lines double its backquote. EXPECT
  // carries on after a mismatch, so the zone is still restored below.
  EXPECT_EQ(DumpHeader("shop`s", 1797307728),
            "-- Pellory database export\n"
            "-- Database: shop`s\n"
            "-- Exported at: 2026-12-15T04:08:48Z\n"
            "\n"
            "SET FOREIGN_KEY_CHECKS=0;\n"
            "CREATE DATABASE IF NOT EXISTS `shop``s`;\n"
            "USE `shop``s`;\n"
            "\n");
  // Turns the foreign key checks back on that the header turned off.
  EXPECT_EQ(DumpFooter(), "SET FOREIGN_KEY_CHECKS=1;\n");
  if (old) {
    setenv("TZ", saved.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  // Without this the C library could go on using UTC in later tests.
  tzset();
}

}  // namespace
}  // namespace pellory::transfer
