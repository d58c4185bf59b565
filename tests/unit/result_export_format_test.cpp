// CSV fields and JSON values of result export files, and whole files from snapshot rows.
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "service/transfer/csv_format.h"
#include "service/transfer/json_format.h"
#include "service/transfer/result_file.h"
#include "service/transfer/result_rows.h"
#include "temp_dir.h"
#include "util/json_text.h"

namespace pellory::transfer {
namespace {

// The formatters append to their output, so these helpers start from an empty string to get one
// field alone.
std::string CsvField(std::string_view text) {
  std::string out;
  AppendCsvField(out, text);
  return out;
}

// `binary` says that the column has a binary type; by default the value counts as text.
std::string Csv(const ExportValue& value, bool binary = false) {
  std::string out;
  AppendCsvValue(out, value, binary);
  return out;
}

std::string JsonOf(const ExportValue& value, bool binary = false) {
  std::string out;
  AppendJsonValue(out, value, binary);
  return out;
}

TEST(CsvFormat, QuotesOnlyFieldsAReaderCouldMisread) {
  struct Case {
    const char* name;
    std::string text;
    std::string field;
  };
  // Quotes are needed for a comma, a double quote, a line break, white space at the start, or a
  // field that is exactly \. since some loaders take that for the end of the data. The white space
  // includes Unicode spaces, so the first character has to be decoded whole: the euro sign E2 82
  // AC shares its first byte with the line separator E2 80 A8 but is no space.
  const Case cases[] = {
      {"plain", "plain", "plain"},
      {"empty text stays unquoted", "", ""},
      {"comma", "a,b", "\"a,b\""},
      {"double quotes are doubled", "say \"hi\"", "\"say \"\"hi\"\"\""},
      {"line feed stays inside quotes", "line\nbreak", "\"line\nbreak\""},
      {"carriage return", "cr\rlf\r\n", "\"cr\rlf\r\n\""},
      {"leading space", " lead", "\" lead\""},
      {"leading tab", "\tlead", "\"\tlead\""},
      {"leading vertical tab", "\vx", "\"\vx\""},
      {"leading no-break space", "\xC2\xA0x", "\"\xC2\xA0x\""},
      {"leading ideographic space", "\xE3\x80\x80x", "\"\xE3\x80\x80x\""},
      {"leading line separator", "\xE2\x80\xA8x", "\"\xE2\x80\xA8x\""},
      {"trailing space stays unquoted", "trail ", "trail "},
      {"inner space stays unquoted", "a b", "a b"},
      {"leading euro sign is not a space",
       "\xE2\x82\xAC"
       "5",
       "\xE2\x82\xAC"
       "5"},
      {"backslash dot alone", "\\.", "\"\\.\""},
      {"backslash dot with more", "\\.x", "\\.x"},
      {"backslash alone", "\\", "\\"},
  };
  for (const auto& c : cases) EXPECT_EQ(CsvField(c.text), c.field) << c.name;
}

TEST(CsvFormat, ValuesByKind) {
  // The explicit length is needed because the text starts with a NUL, which would otherwise end it
  // at once.
  const std::string invalid("\x00\xFF", 2);
  struct Case {
    const char* name;
    ExportValue value;
    bool binary;
    std::string field;
  };
  // Bytes become 0x and hex when the column is binary or the text is not valid UTF-8. NULL and
  // empty text both give an empty field, so a reader of the CSV cannot tell them apart, while an
  // empty binary value still shows as 0x. Floats switch to an exponent from 1e6 up and below 1e-4.
  // The number beside a float is its width in bits: the float nearest 0.1 is 0.10000000149011612
  // as a double, and width 32 brings it back to 0.1.
  const Case cases[] = {
      {"NULL is an empty field", std::monostate{}, false, ""},
      {"empty text is an empty field", BytesValue{""}, false, ""},
      {"empty binary value", BytesValue{""}, true, "0x"},
      {"binary bytes in hex", BytesValue{invalid}, true, "0x00ff"},
      {"invalid UTF-8 in a text column in hex", BytesValue{invalid}, false, "0x00ff"},
      {"valid UTF-8 in a binary column still hex", BytesValue{"h\xC3\xA9"}, true, "0x68c3a9"},
      {"valid UTF-8 text", BytesValue{"h\xC3\xA9llo"}, false, "h\xC3\xA9llo"},
      {"text with a comma is quoted", BytesValue{"a,b"}, false, "\"a,b\""},
      {"negative integer", std::int64_t{-5}, false, "-5"},
      {"2^53 + 1 keeps its digits", std::int64_t{9007199254740993}, false, "9007199254740993"},
      {"largest unsigned", std::uint64_t{18446744073709551615u}, false, "18446744073709551615"},
      {"float 3", FloatValue{3, 64}, false, "3"},
      {"float 1e6", FloatValue{1e6, 64}, false, "1e+06"},
      {"float 1234567", FloatValue{1234567, 64}, false, "1.234567e+06"},
      {"float 123456.5", FloatValue{123456.5, 64}, false, "123456.5"},
      {"float 0.0001", FloatValue{0.0001, 64}, false, "0.0001"},
      {"float 1e-5", FloatValue{1e-5, 64}, false, "1e-05"},
      {"negative float", FloatValue{-2.5, 64}, false, "-2.5"},
      {"single precision 0.1", FloatValue{static_cast<float>(0.1), 32}, false, "0.1"},
      {"double 0.1", FloatValue{0.1, 64}, false, "0.1"},
      {"date-time text", DateTimeValue{"2024-01-02 03:04:05.12"}, false, "2024-01-02 03:04:05.12"},
      {"true", BoolValue{true}, false, "true"},
      {"false", BoolValue{false}, false, "false"},
  };
  for (const auto& c : cases) EXPECT_EQ(Csv(c.value, c.binary), c.field) << c.name;
}

TEST(CsvFormat, SnapshotValuesAreJsonValues) {
  struct Case {
    const char* name;
    Json value;
    std::string field;
  };
  // A snapshot number becomes a float whatever its form, so 1234567 gets an exponent here, while
  // an int64 value keeps its digits. Integers too large for a double have to arrive as text. An
  // object is first dumped with its keys sorted, then quoted like other text, which doubles its
  // inner quotes.
  const Case cases[] = {
      {"null", nullptr, ""},
      {"every number is floating point", 1234567, "1.234567e+06"},
      {"small integer", 42, "42"},
      {"fraction", 0.5, "0.5"},
      {"large integer sent as text stays text", "9007199254740993", "9007199254740993"},
      {"text with a leading space", " x", "\" x\""},
      {"true", true, "true"},
      {"an object in its JSON form, quoted", Json{{"b", 1}, {"a", "x"}},
       R"("{""a"":""x"",""b"":1}")"},
  };
  for (const auto& c : cases) EXPECT_EQ(Csv(SnapshotValue(c.value)), c.field) << c.name;
}

TEST(JsonFormat, StringEscapes) {
  struct Case {
    const char* name;
    std::string text;
    std::string json;
  };
  // The characters <, > and & are escaped so that the JSON can stand inside HTML, and U+2028 and
  // U+2029 because older JavaScript did not allow them in string literals. The ellipsis E2 80 A6
  // shares two bytes with them and must stay, so the third byte decides. The last case puts eight
  // plain letters before each of the first two escapes, so a special character must also be found
  // after a longer plain run.
  const Case cases[] = {
      {"plain", "abc", R"("abc")"},
      {"quote and backslash", "a\"b\\c", R"("a\"b\\c")"},
      {"html characters", "<a href=\"x\">&</a>",
       R"("\u003ca href=\"x\"\u003e\u0026\u003c/a\u003e")"},
      {"line and paragraph separators",
       "a\xE2\x80\xA8"
       "b\xE2\x80\xA9"
       "c",
       R"("a\u2028b\u2029c")"},
      {"short escapes", "\b\f\n\r\t", R"("\b\f\n\r\t")"},
      {"other controls", std::string("\x00\x01\x1f", 3), R"("\u0000\u0001\u001f")"},
      {"DEL stays", "\x7f", "\"\x7f\""},
      {"other characters starting with E2 stay", "\xE2\x82\xAC\xE2\x80\xA6",
       "\"\xE2\x82\xAC\xE2\x80\xA6\""},
      {"astral characters stay", "\xF0\x9F\x98\x80", "\"\xF0\x9F\x98\x80\""},
      {"html characters after a plain word", "abcdefgh<ijklmnop>&",
       R"("abcdefgh\u003cijklmnop\u003e\u0026")"},
  };
  for (const auto& c : cases) {
    std::string out;
    AppendJsonString(out, c.text, JsonStringStyle::kHtmlSafe);
    EXPECT_EQ(out, c.json) << c.name;
  }
}

TEST(JsonFormat, ValuesByKind) {
  // These two bytes, 00 FF, are AP8= in base64: the bits 000000 001111 111100 give A, P and 8, and
  // one = fills the group.
  const std::string invalid("\x00\xFF", 2);
  struct Case {
    const char* name;
    ExportValue value;
    bool binary;
    std::string json;
  };
  // JavaScript reads numbers as doubles, which are exact for whole numbers only up to 2^53 - 1 =
  // 9007199254740991; 2^53 + 1 would be read back as 2^53. Integers beyond that limit on either
  // side of zero are therefore written as strings. Floats follow JavaScript's own notation, plain
  // from 1e-6 to below 1e21 and with an unpadded exponent outside, so 1e-7 here and not the
  // two-digit form of the CSV.
  const Case cases[] = {
      {"NULL", std::monostate{}, false, "null"},
      {"binary bytes", BytesValue{invalid}, true, R"({"$binary":"AP8=","$encoding":"base64"})"},
      {"invalid UTF-8 in a text column", BytesValue{invalid}, false,
       R"({"$binary":"AP8=","$encoding":"base64"})"},
      {"valid UTF-8 in a binary column", BytesValue{"h\xC3\xA9llo"}, true,
       R"({"$binary":"aMOpbGxv","$encoding":"base64"})"},
      {"empty binary value", BytesValue{""}, true, R"({"$binary":"","$encoding":"base64"})"},
      {"valid UTF-8 text", BytesValue{"h\xC3\xA9llo"}, false, "\"h\xC3\xA9llo\""},
      {"empty text", BytesValue{""}, false, R"("")"},
      {"2^53 - 1 is a number", std::int64_t{9007199254740991}, false, "9007199254740991"},
      {"2^53 is a string", std::int64_t{9007199254740992}, false, R"("9007199254740992")"},
      {"2^53 + 1 is a string", std::int64_t{9007199254740993}, false, R"("9007199254740993")"},
      {"-(2^53 - 1) is a number", std::int64_t{-9007199254740991}, false, "-9007199254740991"},
      {"-2^53 is a string", std::int64_t{-9007199254740992}, false, R"("-9007199254740992")"},
      {"unsigned 2^53 - 1", std::uint64_t{9007199254740991}, false, "9007199254740991"},
      {"unsigned 2^64 - 1", std::uint64_t{18446744073709551615u}, false,
       R"("18446744073709551615")"},
      {"float 1e6 in plain notation", FloatValue{1e6, 64}, false, "1000000"},
      {"float 1e20", FloatValue{1e20, 64}, false, "100000000000000000000"},
      {"float 1e21", FloatValue{1e21, 64}, false, "1e+21"},
      {"float 1e-6", FloatValue{1e-6, 64}, false, "0.000001"},
      {"float 1e-7", FloatValue{1e-7, 64}, false, "1e-7"},
      {"float 1.5e-10", FloatValue{1.5e-10, 64}, false, "1.5e-10"},
      {"float 0.1", FloatValue{0.1, 64}, false, "0.1"},
      {"single precision 0.1", FloatValue{static_cast<float>(0.1), 32}, false, "0.1"},
      {"negative float", FloatValue{-2.5, 64}, false, "-2.5"},
      {"date-time", DateTimeValue{"0000-00-00 00:00:00"}, false, R"("0000-00-00 00:00:00")"},
      {"true", BoolValue{true}, false, "true"},
      {"false", BoolValue{false}, false, "false"},
  };
  for (const auto& c : cases) EXPECT_EQ(JsonOf(c.value, c.binary), c.json) << c.name;
}

TEST(JsonFormat, SnapshotValues) {
  // The number is a float here as well, but JSON keeps it plain where CSV writes 1.234567e+06.
  EXPECT_EQ(JsonOf(SnapshotValue(Json(1234567))), "1234567");
  EXPECT_EQ(JsonOf(SnapshotValue(Json(0.25))), "0.25");
  EXPECT_EQ(JsonOf(SnapshotValue(Json("<b>"))), R"("\u003cb\u003e")");
  EXPECT_EQ(JsonOf(SnapshotValue(Json(nullptr))), "null");
  EXPECT_EQ(JsonOf(SnapshotValue(Json(false))), "false");
  // Bytes the page sent that are not UTF-8 (they cross the bridge as \udcXX).
  EXPECT_EQ(JsonOf(SnapshotValue(Json(std::string("\xFF", 1)))),
            R"({"$binary":"/w==","$encoding":"base64"})");
  EXPECT_EQ(JsonOf(SnapshotValue(Json{{"b", {1, "&"}}, {"a", nullptr}})),
            R"({"a":null,"b":[1,"\u0026"]})");
}

TEST(JsonFormat, RowKeysInByteOrderLaterDuplicateWins) {
  struct Case {
    const char* name;
    std::vector<std::string> names;
    std::vector<ExportValue> row;
    std::string json;
  };
  // Each value has to follow its column when the keys are sorted: names b, a with values 1, 2 give
  // a:2 before b:1. Bytes are compared as unsigned, so B (42) comes before _ (5F), a (61) and é
  // (C3). For x, y, x with 1, 2, 3 the last x wins and the key is written once.
  const Case cases[] = {
      {"b, a gives a first", {"b", "a"}, {std::int64_t{1}, std::int64_t{2}}, R"({"a":2,"b":1})"},
      {"duplicate names: the later column wins",
       {"x", "y", "x"},
       {std::int64_t{1}, std::int64_t{2}, std::int64_t{3}},
       R"({"x":3,"y":2})"},
      {"byte order, not letter order",
       {"a", "\xC3\xA9", "_", "B"},
       {std::int64_t{1}, std::int64_t{2}, std::int64_t{3}, std::int64_t{4}},
       "{\"B\":4,\"_\":3,\"a\":1,\"\xC3\xA9\":2}"},
      {"keys are escaped", {"<k>"}, {BytesValue{"v"}}, R"({"\u003ck\u003e":"v"})"},
      {"no columns", {}, {}, "{}"},
  };
  for (const auto& c : cases) {
    std::string out;
    // The flags mark binary columns, one for each value; none is set here.
    JsonRowWriter(c.names).Append(out, c.row, std::vector<bool>(c.row.size(), false));
    EXPECT_EQ(out, c.json) << c.name;
  }
}

TEST(ResultFormat, NameInAnyCaseWithSpaces) {
  EXPECT_EQ(ParseResultFormat("csv"), ResultFormat::kCsv);
  EXPECT_EQ(ParseResultFormat(" JSON "), ResultFormat::kJson);
  EXPECT_EQ(ParseResultFormat("\tCsV\n"), ResultFormat::kCsv);
  EXPECT_EQ(ParseResultFormat("xml"), std::nullopt);
  EXPECT_EQ(ParseResultFormat(""), std::nullopt);
  // Spaces are dropped only at the ends, so one inside the name makes it unknown.
  EXPECT_EQ(ParseResultFormat("js on"), std::nullopt);
}

// Whole files from snapshot rows, through the atomic writer.
class SnapshotFile : public ::testing::Test {
 protected:
  // Takes the path of a real export: open the snapshot, stream its rows through the atomic writer,
  // then read the finished file back. An error from opening the rows returns before a file is
  // started. Each call uses the same path, so a second one replaces the first file.
  Result<std::string> Write(const ResultExportRequest& request, ResultFormat format,
                            std::vector<std::int64_t>* progress = nullptr) {
    auto rows = OpenSnapshotRows(request);
    if (!rows.ok()) return rows.error();
    const std::string path = (dir_.path() / "out").string();
    // Starts at a count no export can have, so the check below passes only if WriteResultRows sets
    // it, even for zero rows.
    std::int64_t written = -1;
    Status status = WriteExportFile({}, path, [&](ExportSink& sink) {
      return WriteResultRows({}, **rows, format, sink, written, [&](std::int64_t n) {
        if (progress) progress->push_back(n);
      });
    });
    if (!status.ok()) return status.error();
    EXPECT_EQ(written, static_cast<std::int64_t>(request.rows.size()));
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

  testing::TempDir dir_;
};

TEST_F(SnapshotFile, NoRows) {
  ResultExportRequest request;
  request.columns = {"id", "name, full"};
  // Without rows the CSV still has its header line, whose second name is quoted for its comma,
  // while the JSON is an empty array that shows no column names.
  EXPECT_EQ(*Write(request, ResultFormat::kCsv), "id,\"name, full\"\n");
  EXPECT_EQ(*Write(request, ResultFormat::kJson), "[]");
}

TEST_F(SnapshotFile, RowsInBothFormats) {
  ResultExportRequest request;
  request.columns = {"b", "a"};
  // The second row pairs NULL with empty text, which come out alike in CSV but as null and "" in
  // JSON.
  request.rows = {{Json(1), Json("x,y")}, {Json(nullptr), Json("")}, {Json(true), Json(1e6)}};
  std::vector<std::int64_t> progress;
  EXPECT_EQ(*Write(request, ResultFormat::kCsv, &progress),
            "b,a\n"
            "1,\"x,y\"\n"
            ",\n"
            "true,1e+06\n");
  // Three rows bring a single report, the one with 0; the final total comes back through
  // `written`, which Write checks.
  EXPECT_EQ(progress, std::vector<std::int64_t>{0});
  EXPECT_EQ(*Write(request, ResultFormat::kJson),
            R"([{"a":"x,y","b":1},{"a":"","b":null},{"a":1000000,"b":true}])");
}

TEST_F(SnapshotFile, ShapeErrors) {
  ResultExportRequest no_columns;
  EXPECT_EQ(Write(no_columns, ResultFormat::kCsv).error().message, "invalid result snapshot");

  ResultExportRequest with_selection;
  with_selection.columns = {"a"};
  // The columns are valid here, so it is the selection alone that gets the snapshot refused.
  with_selection.selection = {{0, "token"}};
  EXPECT_EQ(Write(with_selection, ResultFormat::kCsv).error().message, "invalid result snapshot");

  ResultExportRequest short_row;
  short_row.columns = {"a", "b"};
  // The first row fits and the second is one value short, so looking at the first row alone would
  // miss it.
  short_row.rows = {{Json(1), Json(2)}, {Json(1)}};
  EXPECT_EQ(Write(short_row, ResultFormat::kJson).error().message,
            "snapshot columns do not match row values");
}

TEST(BinaryTypeNames, OnlyBinaryTypes) {
  for (const char* name : {"BIT", "BLOB", "BINARY", "VECTOR", "GEOMETRY", "LONGBLOB", "TINYBLOB",
                           "VARBINARY", "MEDIUMBLOB"}) {
    EXPECT_TRUE(IsBinaryTypeName(name)) << name;
  }
  // Names are matched exactly and in upper case: "blob" is not taken for BLOB, and an empty name
  // counts as not binary.
  for (const char* name :
       {"TEXT", "VARCHAR", "CHAR", "JSON", "DECIMAL", "ENUM", "SET", "", "blob"}) {
    EXPECT_FALSE(IsBinaryTypeName(name)) << name;
  }
}

}  // namespace
}  // namespace pellory::transfer
