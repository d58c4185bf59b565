// The contract's two halves: the JSON each record field list writes and reads (the wire rules
// and error texts the page relies on), and the TypeScript the generator derives from the same
// declarations.
#include <gtest/gtest.h>

#include "app/background_tasks.h"
#include "contract_text.h"
#include "service/db/query_result.h"
#include "service/records/connection_config.h"
#include "service/transfer/transfer_records.h"
#include "service/update/update_types.h"
#include "test_service.h"

namespace pellory {
namespace {

// The expected strings list keys in sorted order, because the JSON object sorts them, not in the
// order the record declares them. Comparing the whole dump means a key that is added, dropped or
// renamed fails here.
TEST(RecordJson, WritesEveryKeyButEmptyOptionalOnes) {
  // Left at its defaults, this record shows which keys are always written (empty text, 0, false,
  // [] or {}) and, compared with `full`, which are left out while empty, such as rowTokens and
  // sourceQuery.
  QueryResult empty;
  QueryResult full;
  full.rawValuesRequired = true;
  full.rowTokens = {"t1"};
  full.columnTypeNames = {"INT"};
  full.sourceQuery = "SELECT 1";
  full.sourceDatabase = "db";
  full.sourceConnectionId = "c_db";
  full.columns = {"1"};
  full.columnTypes = {{"1", "INT"}};
  // Cells are Json values, so the number and the null must reach the wire as [1,null] rather than
  // as text.
  full.rows = {{Json(1), Json(nullptr)}};
  full.time = 7;
  UpdateInfo info;
  info.signature = "sig";
  DownloadProgress progress;
  progress.percent = 12.5;

  struct Case {
    Json value;
    const char* wire;
  };
  // The ExportProgressEvent case passes an empty fourth field, and its wire text has just three
  // keys. DownloadProgress, by contrast, writes its empty strings and starts with the status
  // "idle".
  const Case cases[] = {
      {Json(empty),
       R"({"columnTypes":{},"columns":[],"error":"","isExec":false,"rows":[],"rowsAffected":0,)"
       R"("rowsTruncated":false,"time":0,"warning":""})"},
      {Json(full),
       R"({"columnTypeNames":["INT"],"columnTypes":{"1":"INT"},"columns":["1"],"error":"",)"
       R"("isExec":false,"rawValuesRequired":true,"rowTokens":["t1"],"rows":[[1,null]],)"
       R"("rowsAffected":0,"rowsTruncated":false,"sourceConnectionId":"c_db",)"
       R"("sourceDatabase":"db","sourceQuery":"SELECT 1","time":7,"warning":""})"},
      {Json(info), R"({"changelog":"","changelogs":{},"currentVersion":"","downloadURL":"",)"
                   R"("latestVersion":"","platform":"","publishedAt":"","releasePageURL":"",)"
                   R"("signature":"sig","updateAvailable":false})"},
      {Json(progress), R"({"downloaded":0,"filePath":"","percent":12.5,"speed":0,"speedText":"",)"
                       R"("status":"idle","total":0,"version":""})"},
      {Json(ExportProgressEvent{"e1", "done", 3, ""}),
       R"({"exportId":"e1","phase":"done","rowsExported":3})"},
      {Json(SavedSqlLibraryRecord{}), R"({"files":[],"folders":[]})"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.value.dump(), c.wire);
}

TEST(RecordJson, ReadsLooselyAndNamesTheKeyOfAWrongType) {
  // A null for useSnapshot reads as false, and keys that are absent, such as "query", raise no
  // error. Rows may differ in length: the first has two cells, the second none.
  auto request = Json::parse(R"({"connectionId":"c","useSnapshot":null,"rows":[[1,"a"],[]],
      "selection":[{"index":2,"token":"t"}],"columns":["x"]})")
                     .get<ResultExportRequest>();
  EXPECT_EQ(request.connectionId, "c");
  EXPECT_FALSE(request.useSnapshot);
  EXPECT_EQ(Json(request.rows[0]).dump(), R"([1,"a"])");
  EXPECT_TRUE(request.rows[1].empty());
  // ASSERT stops the test here, since indexing an empty selection below would be undefined.
  ASSERT_EQ(request.selection.size(), 1u);
  EXPECT_EQ(request.selection[0].index, 2);
  EXPECT_EQ(request.columns, std::vector<std::string>{"x"});

  // For a plain array the message names the key but gives the type of the bad element: [1] in
  // "columns" reports number. An element that should be a record is reported under the record's
  // name instead. 1.5 is refused for "index" because the key takes integers, though the message
  // can only call it a number.
  const std::pair<const char*, const char*> wrong[] = {
      {R"([])", "ResultExportRequest must be an object, but is array"},
      {R"({"useSnapshot":"yes"})", R"(key "useSnapshot" must be a boolean, but is string)"},
      {R"({"columns":[1]})", R"(key "columns" must be an array of strings, but is number)"},
      {R"({"rows":["x"]})", R"(key "rows" must be an array of arrays, but is string)"},
      {R"({"rows":{}})", R"(key "rows" must be an array, but is object)"},
      {R"({"selection":[3]})", "ResultExportSelection must be an object, but is number"},
      {R"({"selection":[{"index":1.5}]})", R"(key "index" must be an integer, but is number)"},
      {R"({"query":7})", R"(key "query" must be a string, but is number)"},
  };
  for (const auto& [text, message] : wrong) {
    try {
      (void)Json::parse(text).get<ResultExportRequest>();
      // Reached only when the parse did not throw, so wrong input that is read quietly also fails
      // the test.
      ADD_FAILURE() << text << " was accepted";
    } catch (const Json::exception& e) {
      // what() carries the JSON library's own prefix, so the comparison is made on what
      // JsonErrorText returns.
      EXPECT_EQ(JsonErrorText(e.what()), message) << text;
    }
  }
}

TEST(ContractTypes, NamesRecordsOnceWithTheirOptionalKeys) {
  contract::TsTypes types;
  // Result and vector are unwrapped to the record inside. Asking for the name also declares that
  // record and the records its fields use, which the declarations below rely on.
  EXPECT_EQ(types.Name<Result<std::vector<SavedSqlLibraryRecord>>>(), "SavedSqlLibraryRecord[]");
  EXPECT_EQ(types.Name<SavedSqlFolderRecord>(), "SavedSqlFolderRecord");
  // The extra parentheses keep the macro from splitting the type at its comma. In the TypeScript,
  // (number | null)[] needs its own, or [] would bind to null alone.
  EXPECT_EQ((types.Name<std::map<std::string, std::vector<std::optional<double>>>>()),
            "Record<string, (number | null)[]>");
  EXPECT_EQ(types.Name<Status>(), "void");
  EXPECT_EQ(types.Name<Json>(), "unknown");

  const auto& declared = types.declarations();
  // Three, although SavedSqlFolderRecord was named twice: once through the library's folders and
  // once directly. The outer record comes first, then its field types in field order.
  ASSERT_EQ(declared.size(), 3u);
  EXPECT_EQ(declared[0].first, "SavedSqlLibraryRecord");
  EXPECT_EQ(declared[1].first, "SavedSqlFolderRecord");
  EXPECT_EQ(declared[2].first, "SavedSqlFileRecord");
  // Interfaces keep the order in which the fields are declared, folders before files, unlike the
  // sorted keys of the JSON.
  EXPECT_EQ(declared[0].second,
            "export interface SavedSqlLibraryRecord {\n  folders: SavedSqlFolderRecord[];\n"
            "  files: SavedSqlFileRecord[];\n}");
  // The question mark marks a key that may be missing from the JSON; orderIndex is always written
  // and has none.
  EXPECT_NE(declared[1].second.find("  parentFolderId?: string;\n"), std::string::npos);
  EXPECT_NE(declared[1].second.find("  orderIndex: number;\n"), std::string::npos);
}

TEST(ContractText, OneTypedLinePerMethodAndTheEventMap) {
  MethodTable table;
  // A null service is enough, as the table is only described here and no method is called.
  testing::RegisterTestService(table, nullptr);
  contract::TsTypes types;
  // Runs before ContractText because describing the events adds ExportProgressEvent to `types`,
  // and the last expected line looks for that interface in the text.
  std::vector<contract::EventEntry> events =
      contract::DescribeEvents(types, std::make_tuple(kExportProgressEvent, kTimeEvent));
  std::string text = contract::ContractText(table, "services", types, events);

  // Each piece is searched for on its own, so the order between pieces is not checked.
  // 'export-progress' is quoted because its hyphen rules it out as a bare key, while time needs no
  // quotes.
  for (const char* line : {
           "  TestService: {\n    Echo: method<[value: unknown], unknown>(['value']),\n",
           "    Sleep: method<[ms: number], boolean>(['ms'], { cancellable: true }),\n",
           "    Fail: method<[message: string], void>(['message'], { returnsNothing: true }),\n",
           "    Add: method<[a: number, b: number], number>(['a', 'b']),\n",
           "    Touch: method<[], number>([]),\n",
           "  'export-progress': ExportProgressEvent;\n  time: string;\n",
           "export interface ExportProgressEvent {\n",
       }) {
    EXPECT_NE(text.find(line), std::string::npos) << line << "\nnot in:\n" << text;
  }
}

}  // namespace
}  // namespace pellory
