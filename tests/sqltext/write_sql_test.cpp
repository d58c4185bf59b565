/*
 * Checks the code that decides from SQL text alone whether a statement may write, and the helpers
 * around that decision. Each test walks a table of texts, calls one or more functions on every row
 * and prints the text when a result differs, so one bad row does not hide the others. The tables
 * cover whole texts, single statements, the blanking of comments and literals, word searches,
 * session state, possible stored functions and the wording of refusals. A theme shared by several
 * tables is that quotes and backslashes can be read in more than one way, and the cautious answer
 * must win.
 */
#include "service/sql_text/write_sql.h"

#include "service/sql_text/function_calls.h"

#include <string>

#include <gtest/gtest.h>

namespace pellory::sql_text {
namespace {

// The expected answer for one text. The session state test reuses the struct, and there `write`
// means that the text may leave state behind on the connection.
struct GuardCase {
  std::string text;
  bool write;
};

// A read needs both a known first word and no dangerous word outside names, literals and comments.
// Text with nothing but blanks or comments is no write, yet a lone ";" is one.
TEST(WriteSql, ClassifiesTexts) {
  // Two rows show why both backslash readings are needed. In 'a\' INTO OUTFILE '/tmp/y' -- ' a
  // plain backslash lets the literal end after it, so INTO OUTFILE is code; an escaping one hides
  // it in the literal. In 'a\'' INTO OUTFILE … it is the other way round: the escaping reading
  // ends the literal before INTO, while the plain one sees a doubled quote and reads on.
  const GuardCase cases[] = {
      // Reads.
      {"SELECT * FROM t WHERE note = 'drop it'", false},
      {"SELECT updated_at, created_by FROM t", false},
      {"SELECT `drop`, \"delete\" FROM t /* update */ # insert", false},
      {"SHOW CREATE TABLE t", false},
      {"show\n\t create table t", false},
      {"SHOW TABLES", false},
      {"DESC t", false},
      {"DESCRIBE t", false},
      {"desc t", false},
      {"EXPLAIN SELECT 1", false},
      {"WITH x AS (SELECT 1) SELECT * FROM x", false},
      {"FROM t", false},
      {"SELECT(1)", false},
      {"SELECT", false},
      {"SELECT 5--1", false},
      {"-- note\nSELECT 1", false},
      {"/* c */ SELECT 1; SHOW TABLES;", false},
      {"SELECT 1 INTO @x", false},
      {"SELECT 1 /* unclosed ; drop", false},
      // Nothing to run.
      {"", false},
      {" \n\t", false},
      {"-- only a comment", false},
      {"/* only a comment */", false},
      {"# note\n-- another", false},
      // Dangerous words after a read prefix.
      {"SELECT REPLACE(name, 'a', 'b') FROM t", true},
      {"SELECT * FROM t FOR UPDATE", true},
      {"EXPLAIN DELETE FROM t", true},
      {"WITH x AS (SELECT 1) DELETE FROM t", true},
      {"SHOW(CREATE TABLE t)", true},
      {"SELECT 1 # c\nUNION SELECT 1 FROM t; DROP TABLE t", true},
      // Executable comments, anywhere.
      {"/*!40101 SET NAMES utf8 */", true},
      {"/*M!100100 SET x = 1 */", true},
      {"SELECT /*!99999 1 */ 1", true},
      // Writing files.
      {"SELECT * INTO OUTFILE '/tmp/x' FROM t", true},
      {"SELECT 1 INTO/**/DUMPFILE 'x'", true},
      {"select 1 into\n outfile 'x'", true},
      // No read prefix.
      {"CALL p()", true},
      {"SET @a = 1", true},
      {"USE db", true},
      {"BEGIN", true},
      {"(SELECT 1)", true},
      {"VALUES ROW(1)", true},
      {"DESCRIBEX t", true},
      {"SHOWCREATE TABLE t", true},
      {"INSERT INTO t VALUES (1)", true},
      {";", true},
      {" ;; ", true},
      // Any write statement makes the text a write.
      {"SELECT 1; DROP TABLE t", true},
      {"DROP TABLE t; SELECT 1", true},
      {"SELECT 5--1; DELETE FROM t", true},
      {"SELECT 1 -- c;\n; DELETE FROM t", true},
      // A backslash may or may not escape (sql_mode): a write under either reading is a write.
      {"SELECT 'it\\'s drop'", true},
      {"SELECT 'it\\'s fine'", false},
      {"SELECT 'a\\'' INTO OUTFILE '/tmp/y' -- '", true},
      {"SELECT 'a\\'' INTO DUMPFILE '/tmp/y' -- '", true},
      {"SELECT \"a\\\"\" INTO OUTFILE '/tmp/y' -- \"", true},
      {"SELECT 'a\\' INTO OUTFILE '/tmp/y' -- '", true},
      {"SELECT 'a\\'' UNION SELECT 1 FROM t; DROP TABLE t -- '", true},
      // Under ANSI_QUOTES "…" is a name, where a backslash is itself, while '…' still escapes.
      {"SELECT 1 AS \"\\\", 'abc\\' , ' INTO OUTFILE '/tmp/x'", true},
      {"SELECT 1 AS \"\\\", 'abc\\' , ' UNION SELECT 1 FROM t; DROP TABLE t", true},
      {"SELECT \"a\\\" FROM t\"", false},
      // "--" without a blank after it is no comment to the server.
      {"SELECT 1--1 INTO OUTFILE '/tmp/x'", true},
      {"SELECT 1 --\tINTO OUTFILE 'x'", false},
      {"SELECT 1 --\x01INTO OUTFILE 'x'", false},
      {"SELECT 1 --", false},
      {"SELECT 1 --\x7f'\nINTO OUTFILE '/tmp/x'", true},
      // Cut into statements where the server sees a comment: the whole text counts.
      {"SELECT 1 --\v; SELECT '\nINTO OUTFILE '/tmp/x'", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsWriteSQL(c.text), c.write) << c.text;
  }
}

// The text is judged as one statement and is not split at semicolons, so callers must cut it
// first. A SHOW CREATE start outweighs later dangerous words: "SHOW CREATE TABLE x; DROP TABLE t"
// is expected to pass here, while the same DROP after SELECT 1 is a write.
TEST(WriteSql, ClassifiesSingleStatements) {
  const GuardCase cases[] = {
      {"SELECT 1", false},
      {"  \u00A0SELECT 1", false},
      {"-- x", false},
      {"", false},
      {"SELECT 1; DROP TABLE t", true},  // one statement as given: "drop" is a word of it
      {";", true},
      {"SHOW CREATEX", false},  // a plain SHOW without dangerous words
      {"SHOW CREATE TABLE x; DROP TABLE t", false},
      // Case mapping: ſ upper-cases to S, İ lower-cases to i.
      {"\u017Felect 1", false},
      {"SELECT \u0130NSERT", true},
      {"SELECT drop\u0130", false},
      {"SELECT drop\u00E9", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsWriteSQLStatement(c.text), c.write) << c.text;
  }
}

// A quoted piece becomes one space per character, quotes included, so 'é€' gives 4 spaces although
// it has 7 bytes. A comment becomes a single space, together with the line break that ends it, and
// one that runs to the end of the text leaves nothing.
TEST(WriteSql, StripsCommentsAndLiterals) {
  struct Case {
    std::string text;
    // Whether executable comments are reported; their text is blanked either way.
    bool detect;
    std::string stripped;
    bool executable;
    // Traced for 'it\'s': with kBackslash all 7 characters are one literal and give 7 spaces. With
    // kNone the literal ends after the backslash, giving 5 spaces, then a bare s, then 1 space for
    // the unclosed last quote.
    Escapes escapes = Escapes::kBackslash;
  };
  const Case cases[] = {
      {"SELECT 1", true, "SELECT 1", false},
      {"a -- c\nb", true, "a  b", false},
      {"a--c\nb", true, "a--c\nb", false},
      {"a--\x7f\nb", true, "a b", false},
      {"a--\x1f\nb", true, "a b", false},
      {"a--", true, "a", false},
      {"a#c", true, "a", false},
      {"a/* x */b", true, "a b", false},
      {"a/* x", true, "a", false},
      {"a/*/b*/c", true, "a c", false},
      {"'ab'", true, "    ", false},
      {"'a''b'", true, "     ", false},
      {"\"a\"\"b\"x", true, "     x", false},
      {"`x`.`y`", true, "   .   ", false},
      {"'é€'", true, "    ", false},
      {"'\xE2\x80'", true, "    ", false},  // invalid bytes count one each
      {"'it\\'s'", true, "       ", false},
      {"'it\\'s'", true, "     s ", false, Escapes::kNone},
      {"\"a\\\" 'b\\''x", true, "          x", false, Escapes::kAnsiQuotes},
      {"'\\\\'x'", true, "    x ", false},
      {"'a\\\xC3\xA9'x'", true, "     x ", false},  // the escaped character counts once
      {"`a\\`x`", true, "    x ", false},           // never an escape in a name
      {"'abc\\", true, "     ", false},
      {"'abc", true, "    ", false},
      {"'-- x' # 'y", true, "       ", false},
      {"/*!40101 SET x */", true, " ", true},
      {"/*!40101 SET x */", false, " ", false},
      {"SELECT /*M!100100 1 */", true, "SELECT  ", true},
      {"/*m!1 */ /* ! */ '/*!' -- /*!", true, "          ", false},
      {"/*!", true, "", true},
  };
  for (const auto& c : cases) {
    StrippedSQL got = StripSQLCommentsAndLiterals(c.text, c.detect, c.escapes);
    EXPECT_EQ(got.text, c.stripped) << c.text;
    EXPECT_EQ(got.executable_comment, c.executable) << c.text;
  }
}

// Letters, digits and underscores extend a word, so "drop_" and "drop1" do not match "drop".
// CREATE is itself a dangerous word, which is why SHOW CREATE has a test of its own. That test
// wants SHOW at the very start and blanks before CREATE: a leading space or a comment in between
// makes it false.
TEST(WriteSql, WordTests) {
  struct Case {
    std::string text;
    bool dangerous;
    bool show_create;
    bool has_select;
    bool into_outfile;
  };
  const Case cases[] = {
      {"select drop", true, false, true, false},
      {"SELECT x FROM t WHERE `update` = 'delete' -- alter", false, false, true, false},
      {"dropped _drop drop_ drop1 xselect", false, false, false, false},
      {"(Truncate)", true, false, false, false},
      {"SHOW  CREATE", true, true, false, false},
      {"SHOW\u00A0CREATE TABLE t", true, true, false, false},
      {"SHOW/**/CREATE", true, false, false, false},
      {"show create", true, true, false, false},
      {" SHOW CREATE", true, false, false, false},
      {"SHOW CREATE_", false, false, false, false},
      {"Select 1 InTo OutFile 'f'", false, false, true, true},
      {"select into x outfile", false, false, true, false},
      {"select into_outfile, intox outfile", false, false, true, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ContainsDangerousSQLKeyword(c.text), c.dangerous) << c.text;
    EXPECT_EQ(StartsWithShowCreate(c.text), c.show_create) << c.text;
    EXPECT_EQ(ContainsWord(c.text, "SELECT"), c.has_select) << c.text;
    EXPECT_EQ(ContainsKeywordSequence(c.text, "INTO", "OUTFILE"), c.into_outfile) << c.text;
  }
}

// True is the cautious answer. In 'a\' @b ' a plain backslash ends the literal early and leaves @b
// as a variable, so that reading decides.
TEST(WriteSql, SessionStateTheServerDoesNotReport) {
  const GuardCase cases[] = {
      {"SELECT @a := 1", true},
      {"SELECT 1 INTO @x", true},
      {"SELECT get_lock('x', 1)", true},
      {"SELECT @@version", true},  // cautious: a reused connection costs nothing here
      {"SELECT 1", false},
      {"SELECT '@a := 1', \"@\", `@` -- @a\n", false},
      {"SELECT 'it''s @x'", false},
      {"SELECT 'a\\' @b '", true},  // a variable when backslashes are plain
      {"SELECT `get_lock`, get_locks FROM t", false},
      {"SET session_track_state_change = OFF", true},
      {"SET STATEMENT session_track_system_variables = '' FOR SET sql_select_limit = 1", true},
      {"HANDLER t OPEN", true},
      {"handler t read first", true},
      {"SELECT LAST_INSERT_ID(42)", true},
      {"CALL p()", true},
      {"PREPARE s FROM 'SELECT 1'", true},
      {"EXECUTE IMMEDIATE 'SET sql_select_limit = 1'", true},
      {"SELECT 'CALL p()', `handler` FROM sessions", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MayKeepSessionState(c.text), c.write) << c.text;
  }
}

// Names come back in order of appearance, as written, without their qualifier or quotes: db.f(1),
// g (2) gives f and g, and `a``b` gives a`b. A name counts if any reading of the quotes shows it
// as a call: in 'a\' , p() -- ' only the plain backslash leaves p() outside the literal.
TEST(FunctionCalls, NamesThatMayBeStoredFunctions) {
  struct Case {
    std::string text;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {"SELECT f()", {"f"}},
      {"SELECT db.f(1), g (2) FROM t", {"f", "g"}},
      {"SELECT `my f`(1), `a``b` ()", {"my f", "a`b"}},
      // Built-ins right before "(" are the server's own; with a blank, COUNT may be stored.
      {"SELECT COUNT(*), concat(a, b), IFNULL(x, 0) FROM t", {}},
      {"SELECT count (*) FROM t", {"count"}},
      // After a qualifier any name, a keyword's too, is a stored function's.
      {"SELECT db.count(x), db.`in`(1), db . select (2)", {"count", "in", "select"}},
      // Reserved words are never function names; numbers and variables are no names.
      {"SELECT 1 FROM t WHERE a IN (1, 2) AND EXISTS (SELECT 1) OR x = ANY (SELECT 2)", {"ANY"}},
      {"SELECT @a (1), 5 (2)", {}},
      // Comments and literals hide nothing; executable comments are code.
      {"SELECT 'f()', \"g()\" -- h()\n/* i() */ # j()", {}},
      {"SELECT /*!50001 k() */ 1", {"k"}},
      {"SELECT 1--1 + m()", {"m"}},
      // Under ANSI_QUOTES "…" is a name; under NO_BACKSLASH_ESCAPES a backslash ends nothing.
      {"SELECT \"n\"(1)", {"n"}},
      {"SELECT 'a\\' , p() -- '", {"p"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(StoredFunctionCandidates(c.text), c.names) << c.text;
  }
}

// The connection name is trimmed, Unicode blanks included, before it goes into the message, and a
// name with nothing left becomes 'unknown'.
TEST(WriteSql, ReadOnlyRefusals) {
  struct Case {
    std::string text;
    std::string name;
    std::string error;  // empty: allowed
  };
  const Case cases[] = {
      {"SELECT 1", "prod", ""},
      {"-- nothing", "", ""},
      {"DELETE FROM t", "  prod db \n",
       "Read-only mode: connection 'prod db' has read-only protection enabled. Write operation "
       "(including stored procedure calls) blocked."},
      {"CALL p()", "",
       "Read-only mode: connection 'unknown' has read-only protection enabled. Write operation "
       "(including stored procedure calls) blocked."},
      {"SELECT 1; UPDATE t SET a = 1", " \t\u3000",
       "Read-only mode: connection 'unknown' has read-only protection enabled. Write operation "
       "(including stored procedure calls) blocked."},
  };
  for (const auto& c : cases) {
    Status status = CheckReadOnly(c.text, c.name);
    EXPECT_EQ(status.ok(), c.error.empty()) << c.text;
    // The error is read only after a refusal; a write that was wrongly allowed is already reported
    // by the check above.
    if (!status.ok()) {
      EXPECT_EQ(status.error().message, c.error) << c.text;
    }
  }
}

// Takes no SQL and gives a refusal for every row, naming the operation in place of "Write
// operation". The name "50% {x}" must come out unchanged, so it may be inserted into the message
// but never used as a format string.
TEST(WriteSql, ConnectionWritableRefusal) {
  struct Case {
    std::string name;
    std::string operation;
    std::string error;
  };
  const Case cases[] = {
      {"prod", "Import",
       "Read-only mode: connection 'prod' has read-only protection enabled. Import blocked."},
      {" 50% {x} ", "Import",
       "Read-only mode: connection '50% {x}' has read-only protection enabled. Import blocked."},
      {"\n", "Export",
       "Read-only mode: connection 'unknown' has read-only protection enabled. Export blocked."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CheckConnectionWritable(c.name, c.operation).message, c.error) << c.name;
  }
}

}  // namespace
}  // namespace pellory::sql_text
