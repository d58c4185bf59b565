#include "service/sql_text/sql_split.h"

#include "util/trim.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace pellory::sql_text {
namespace {

using Statements = std::vector<std::string>;
using namespace std::string_literals;

TEST(SqlSplit, SplitsAtSemicolonsOutsideQuotesAndComments) {
  struct Case {
    std::string text;
    Statements expected;
  };
  const Case cases[] = {
      {"SELECT 1; SELECT 2;", {"SELECT 1", "SELECT 2"}},
      {"SELECT 1;;SELECT 2", {"SELECT 1", "SELECT 2"}},
      // Semicolons inside quotes of all three kinds.
      {"SELECT 'a;b'; SELECT 2", {"SELECT 'a;b'", "SELECT 2"}},
      {"SELECT \"a;b\"; SELECT 2", {"SELECT \"a;b\"", "SELECT 2"}},
      {"SELECT `a;b` FROM t; SELECT 2", {"SELECT `a;b` FROM t", "SELECT 2"}},
      {"SELECT 'a''b;c'; SELECT 2", {"SELECT 'a''b;c'", "SELECT 2"}},
      {"SELECT \"it's; ok\"; SELECT `x'y`; SELECT 'q\"`;'",
       {"SELECT \"it's; ok\"", "SELECT `x'y`", "SELECT 'q\"`;'"}},
      // A backslash escapes inside single and double quotes, not inside backticks.
      {"SELECT 'It\\'s; fine'; SELECT 2", {"SELECT 'It\\'s; fine'", "SELECT 2"}},
      {"SELECT \"a\\\";b\"; SELECT 2", {"SELECT \"a\\\";b\"", "SELECT 2"}},
      {"SELECT `a\\`; SELECT 2", {"SELECT `a\\`", "SELECT 2"}},
      {"SELECT \\'; SELECT 2", {"SELECT \\'; SELECT 2"}},
      // "--" opens a comment only before a blank, a control character or the end, as the server
      // (and the write guard) read it.
      {"SELECT 1 -- c; d\nSELECT 2; SELECT 3", {"SELECT 1 -- c; d\nSELECT 2", "SELECT 3"}},
      {"SELECT 1 --\tc; d\n; SELECT 3", {"SELECT 1 --\tc; d", "SELECT 3"}},
      {"SELECT 1 --\r; d\n; SELECT 3", {"SELECT 1 --\r; d", "SELECT 3"}},
      {"SELECT 1 --\n; SELECT 3", {"SELECT 1 --", "SELECT 3"}},
      {"SELECT 1 --\0; d\n;x"s, {"SELECT 1 --\0; d"s, "x"}},
      {"SELECT 1 --", {"SELECT 1 --"}},
      {"SELECT 1 --\x01; d\n; SELECT 3", {"SELECT 1 --\x01; d", "SELECT 3"}},
      {"SELECT 1 --\x7f; d\n; SELECT 3", {"SELECT 1 --\x7f; d", "SELECT 3"}},
      {"SELECT 5--1; SELECT 2", {"SELECT 5--1", "SELECT 2"}},
      {"SELECT 1 # c; d\n; SELECT 2", {"SELECT 1 # c; d", "SELECT 2"}},
      {"SELECT '#'; SELECT 2", {"SELECT '#'", "SELECT 2"}},
      {"SELECT '-- '; SELECT 2", {"SELECT '-- '", "SELECT 2"}},
      // Block comments, executable ones included, stay in the statement.
      {"SELECT /* a; b */ 1; SELECT 2", {"SELECT /* a; b */ 1", "SELECT 2"}},
      {"/*!40101 SET NAMES utf8 */; SELECT 1", {"/*!40101 SET NAMES utf8 */", "SELECT 1"}},
      {"/*/ ; */ x; y", {"/*/ ; */ x", "y"}},
      {"/* ' */ SELECT 1; SELECT 2", {"/* ' */ SELECT 1", "SELECT 2"}},
      // A trailing comment is a statement of its own.
      {"SELECT 1;\n-- trailing note", {"SELECT 1", "-- trailing note"}},
      {"-- a\n-- b", {"-- a\n-- b"}},
      // Unclosed quotes and comments run to the end.
      {"SELECT 'abc; def", {"SELECT 'abc; def"}},
      {"SELECT /* x; y", {"SELECT /* x; y"}},
      {"SELECT `x; y", {"SELECT `x; y"}},
      // Empty pieces are dropped.
      {"", {}},
      {" \t\r\n", {}},
      {";;  ; \n;", {}},
      // DELIMITER gets no special treatment.
      {"DELIMITER $$\nCREATE PROCEDURE p() BEGIN SELECT 1; END$$\nDELIMITER ;",
       {"DELIMITER $$\nCREATE PROCEDURE p() BEGIN SELECT 1", "END$$\nDELIMITER"}},
      // Unicode white space is trimmed; other non-ASCII bytes are kept.
      {"\u00A0SELECT 1\u3000; \u2028SELECT 2\u0085;\u2009\u202F", {"SELECT 1", "SELECT 2"}},
      {"SELECT 'é;';é ", {"SELECT 'é;'", "é"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SplitSQLStatements(c.text), c.expected) << c.text;
  }
}

TEST(SqlSplit, ViewsPointIntoTheText) {
  const std::string text = "  SELECT 1 ;\n-- x\nSELECT 'a;b'";
  auto views = SplitSQLStatementViews(text);
  ASSERT_EQ(views.size(), 2u);
  EXPECT_EQ(views[0].data(), text.data() + 2);
  EXPECT_EQ(views[0], "SELECT 1");
  EXPECT_EQ(views[1].data(), text.data() + 13);
  EXPECT_EQ(views[1], "-- x\nSELECT 'a;b'");
}

TEST(SqlSplit, TrimsUnicodeWhiteSpaceOnly) {
  struct Case {
    std::string text;
    std::string trimmed;
    std::string left_trimmed;
  };
  const Case cases[] = {
      {" \t\v\f\r\nx y\n", "x y", "x y\n"},
      {"\u0085\u00A0\u1680x\u2000\u200A\u2028\u2029\u202F\u205F\u3000", "x",
       "x\u2000\u200A\u2028\u2029\u202F\u205F\u3000"},
      // Zero-width space, BOM, U+200B and a lone lead byte are not white space.
      {"\u200Bx\uFEFF", "\u200Bx\uFEFF", "\u200Bx\uFEFF"},
      {"\xC2x\xE2\x80", "\xC2x\xE2\x80", "\xC2x\xE2\x80"},
      {"\u00A0", "", ""},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TrimSpace(c.text), c.trimmed) << c.text;
    EXPECT_EQ(TrimLeftSpace(c.text), c.left_trimmed) << c.text;
  }
}

}  // namespace
}  // namespace pellory::sql_text
