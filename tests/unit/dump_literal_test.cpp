// Pieces of the dump script that need no server: identifiers, literals, float text, header,
// definition blocks and the order of views.
#include <cstdlib>
#include <ctime>

#include <gtest/gtest.h>

#include "service/transfer/dump_objects.h"
#include "service/transfer/dump_script.h"
#include "values/raw_value.h"

namespace pellory::transfer {
namespace {

// Sets only the name, type and sign that the cases below vary or rely on. The fixed name is why
// each expected error text starts with "column c:".
mysql::ColumnInfo Column(enum_field_types type, bool is_unsigned = false) {
  mysql::ColumnInfo c;
  c.name = "c";
  c.type = type;
  c.is_unsigned = is_unsigned;
  return c;
}

// Two backquotes as input become four, and the enclosing pair makes six.
TEST(DumpLiteral, QuoteIdentifierDoublesBackquotes) {
  EXPECT_EQ(QuoteIdentifier("users"), "`users`");
  EXPECT_EQ(QuoteIdentifier("we`ird"), "`we``ird`");
  EXPECT_EQ(QuoteIdentifier("``"), "``````");
}

// A "-- " comment ends at the newline, so a raw one inside a name would leave the rest of the name
// on a line of its own, to be run as SQL. It is written as a backslash and a letter instead.
// Backquotes stay single, since nothing in a comment is quoted.
TEST(DumpLiteral, CommentNamesCannotStartALine) {
  EXPECT_EQ(CommentSafe("plain `name`"), "plain `name`");
  EXPECT_EQ(CommentSafe("a\nDROP TABLE x;"), "a\\nDROP TABLE x;");
  EXPECT_EQ(CommentSafe("a\r\nb"), "a\\r\\nb");
}

// Escaping by one replacement after another could escape a backslash that an earlier step had
// added. The input of a backslash and a quote shows the rule: the backslash is doubled, the quote
// is doubled, and four characters stand between the outer quotes. Tabs and double quotes pass
// through unchanged.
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

// The column type picks the form: integers, years and floats are bare, while decimals, text,
// dates, times and bits are quoted. Trailing zeros of a fraction go, so .120000 becomes .12,
// .000100 becomes .0001 and .000000 disappears with its point. A DATE gains a midnight time, and
// midnight of 0001-01-01 is written as the zero date. BIT bytes go through the string escapes, so
// the byte pair 01 00 ends in a backslash and a 0.
TEST(DumpLiteral, ValuesByColumnType) {
  struct Case {
    mysql::ColumnInfo column;
    // nullopt is SQL NULL, which keeps it apart from an empty string.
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
  // Text that does not fit its column's form must stop with an error that names the column, not
  // reach the script as a literal. The date-times fail for missing seconds, for a T in place of
  // the space, and for seven fraction digits where microseconds have six.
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

// The text has the fewest digits that still read back as the same number. Exponents start below
// 0.0001 and from 1000000 up, so 100000 stays plain while 1234567 becomes 1.234567e+06. An
// exponent has at least two digits.
TEST(DumpLiteral, ShortestGeneralText) {
  struct Case {
    double value;
    // The precision the text must survive. A single-precision 0.1 widened to double would need
    // 0.10000000149011612 at 64 bits, but 0.1 is enough at 32.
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
  // The value is copied because setenv may invalidate the pointer from getenv; after that, the
  // pointer only tells whether TZ was set. The checks that follow are EXPECT and not ASSERT, so a
  // failed one still reaches the code that puts TZ back.
  const char* old = std::getenv("TZ");
  std::string saved = old ? old : "";
  setenv("TZ", "UTC", 1);
  tzset();
  // Old values are saved before anything changes, or the footer would restore the dump's own
  // settings. SET NAMES changes three variables at once, hence three saved ones. With
  // NO_AUTO_VALUE_ON_ZERO a stored 0 in an AUTO_INCREMENT column loads as 0 instead of drawing a
  // new number, and without foreign key checks the tables can load in any order.
  const std::string settings =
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
      "SET TIME_ZONE='+00:00';\n";
  struct Case {
    // Empty defaults drop both the CHARACTER SET and COLLATE clauses, leaving the choice to the
    // server that loads the file.
    DatabaseDefaults defaults;
    std::string create;
  } cases[] = {
      {{"utf8mb4", "utf8mb4_unicode_ci"},
       "CREATE DATABASE IF NOT EXISTS `shop``s` CHARACTER SET utf8mb4 COLLATE "
       "utf8mb4_unicode_ci;\n"},
      {{}, "CREATE DATABASE IF NOT EXISTS `shop``s`;\n"},
  };
  for (const Case& c : cases) {
    // The same name appears in two forms: as it is in the comment line, and with its backquote
    // doubled in the statements.
    EXPECT_EQ(DumpHeader("shop`s", 1797307728, c.defaults),
              "-- Pellory database export\n"
              "-- Database: shop`s\n"
              "-- Exported at: 2026-12-15T04:08:48Z\n"
              "\n" +
                  settings + c.create +
                  "USE `shop``s`;\n"
                  "\n");
  }
  // Every setting goes back to what the session had before the file ran.
  EXPECT_EQ(DumpFooter(),
            "SET TIME_ZONE=@OLD_TIME_ZONE;\n"
            "SET SQL_MODE=@OLD_SQL_MODE;\n"
            "SET UNIQUE_CHECKS=@OLD_UNIQUE_CHECKS;\n"
            "SET FOREIGN_KEY_CHECKS=@OLD_FOREIGN_KEY_CHECKS;\n"
            "SET CHARACTER_SET_CLIENT=@OLD_CHARACTER_SET_CLIENT;\n"
            "SET CHARACTER_SET_RESULTS=@OLD_CHARACTER_SET_RESULTS;\n"
            "SET COLLATION_CONNECTION=@OLD_COLLATION_CONNECTION;\n");
  // A TZ that was not set is removed again, since writing back the saved text would leave it set
  // but empty.
  if (old) {
    setenv("TZ", saved.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
}

TEST(DumpObjects, BlocksCarryTheirSettingsAndADelimiterTheTextLacks) {
  // The definition must be parsed under the character set, collation and SQL mode it was made
  // with. ANSI_QUOTES, for one, turns double-quoted text from a string into an identifier.
  const std::string head =
      "-- ----------------------------\n-- Trigger structure for tr\n"
      "-- ----------------------------\nDROP TRIGGER IF EXISTS `tr`;\n"
      "SET character_set_client='utf8mb3';\nSET character_set_results='utf8mb3';\n"
      "SET collation_connection='utf8mb3_general_ci';\nSET SQL_MODE='ANSI_QUOTES';\n";
  // Puts back the values from the dump header, so one object's settings do not reach the blocks
  // after it.
  const std::string tail = "SET SQL_MODE='NO_AUTO_VALUE_ON_ZERO';\nSET NAMES utf8mb4;\n\n";
  // A definition with no semicolon inside ends in a plain one and needs no DELIMITER. Otherwise
  // the delimiter must not occur in the text, even inside a string, or the client would cut the
  // statement there. The last text holds ;; and $$ and // and @@ and ;;; so it gets four
  // semicolons.
  struct Case {
    std::string create;
    std::string body;  // between the settings and the tail
  } cases[] = {
      {"CREATE TRIGGER tr BEFORE INSERT ON t FOR EACH ROW SET NEW.a = 1",
       "CREATE TRIGGER tr BEFORE INSERT ON t FOR EACH ROW SET NEW.a = 1;\n"},
      {"CREATE TRIGGER tr AFTER INSERT ON t FOR EACH ROW BEGIN SET @a = 1; SET @b = 2; END",
       "DELIMITER ;;\nCREATE TRIGGER tr AFTER INSERT ON t FOR EACH ROW BEGIN SET @a = 1; SET @b = "
       "2; END;;\nDELIMITER ;\n"},
      {"CREATE TRIGGER tr AFTER INSERT ON t FOR EACH ROW SET @a = ';;'",
       "DELIMITER $$\nCREATE TRIGGER tr AFTER INSERT ON t FOR EACH ROW SET @a = ';;'$$\n"
       "DELIMITER ;\n"},
      {"BEGIN ';;' '$$' '//' '@@' ';;;' END",
       "DELIMITER ;;;;\nBEGIN ';;' '$$' '//' '@@' ';;;' END;;;;\nDELIMITER ;\n"},
  };
  for (const Case& c : cases) {
    // The fields go by position: kind, name, definition, SQL mode, time zone, character set,
    // collation.
    ObjectDefinition trigger{"Trigger",           "tr", c.create, "ANSI_QUOTES", "", "utf8mb3",
                             "utf8mb3_general_ci"};
    EXPECT_EQ(ObjectBlock(trigger), head + c.body + tail) << c.create;
  }

  // An event is made in its own zone; a view keeps no sql_mode.
  ObjectDefinition event{"Event",
                         "e",
                         "CREATE EVENT e ON SCHEDULE EVERY 1 DAY DO DO 1",
                         "",
                         "+05:00",
                         "utf8mb4",
                         "utf8mb4_general_ci"};
  // An empty SQL mode is still written out for an event, so the header's mode does not apply to
  // it. The zone returns to +00:00 afterwards because the script's TIMESTAMP values are in UTC.
  EXPECT_NE(ObjectBlock(event).find("SET SQL_MODE='';\nSET TIME_ZONE='+05:00';\nCREATE EVENT e ON "
                                    "SCHEDULE EVERY 1 DAY DO DO 1;\nSET TIME_ZONE='+00:00';\n"),
            std::string::npos)
      << ObjectBlock(event);
  ObjectDefinition view{
      "View", "v", "CREATE VIEW `v` AS select 1 AS `a`", "", "", "utf8mb4", "utf8mb4_general_ci"};
  // Searching the whole block shows that the closing reset of the mode is left out too.
  EXPECT_EQ(ObjectBlock(view).find("SQL_MODE"), std::string::npos);
  // A definition the user may not see is named, not dropped.
  ObjectDefinition hidden{"Procedure", "p", "", "", "", "", ""};
  // The full comparison also proves that no DROP is written, so loading the file leaves an
  // existing procedure of that name in place.
  EXPECT_EQ(ObjectBlock(hidden),
            "-- ----------------------------\n-- Procedure structure for p\n"
            "-- ----------------------------\n"
            "-- Its definition is hidden from this user, so it is not in this file.\n\n");
}

// A view can be created only once the views it reads exist. Here a reads c and c reads b, which
// gives b, c, a; unrelated views keep their order. Names are looked for in the definition's text,
// so a backquoted name inside a string counts as a dependency as well. In the cycle case r depends
// on nothing and comes first, then p and q follow as given.
TEST(DumpObjects, ViewsFollowTheViewsTheySelectFrom) {
  auto view = [](std::string name, std::string create) {
    return ObjectDefinition{"View", std::move(name), std::move(create), "", "", "", ""};
  };
  struct Case {
    std::vector<ObjectDefinition> views;
    std::vector<std::string> order;
  } cases[] = {
      {{view("a", "VIEW `a` AS select * from `c`"), view("b", "VIEW `b` AS select 1"),
        view("c", "VIEW `c` AS select * from `b`")},
       {"b", "c", "a"}},
      {{view("x", "VIEW `x` AS select 1"), view("y", "VIEW `y` AS select 2")}, {"x", "y"}},
      // A cycle (only possible by names inside strings) keeps the given order.
      {{view("p", "VIEW `p` AS select '`q`'"), view("q", "VIEW `q` AS select '`p`'"),
        view("r", "VIEW `r` AS select 1")},
       {"r", "p", "q"}},
  };
  for (Case& c : cases) {
    std::vector<std::string> names;
    for (const ObjectDefinition& v : OrderViews(c.views)) names.push_back(v.name);
    EXPECT_EQ(names, c.order);
  }
}
}  // namespace
}  // namespace pellory::transfer
