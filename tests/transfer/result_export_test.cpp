// Result export against the real server: every column type in CSV and JSON, snapshots, selected
// rows verified by their tokens, early stop, cancellation, the running-export map, events and
// the failures of the request checks.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "file_text.h"
#include "temp_dir.h"
#include "transfer_test_env.h"

namespace pellory::testing {
namespace {
namespace fs = std::filesystem;

// Export requests run against the real server and are judged by the exact file content, the
// returned result, the recorded events and the statements still running there. Rows come from one
// of three sources: a query run in full, a snapshot of rows already shown, or a query run again
// and filtered to selected rows whose tokens must match. The fixtures build on one another: the
// base one supplies requests and a scratch folder, and the derived ones add tables in SetUp. A
// failed or cancelled export must leave that folder as it was, so many tests check the folder as
// well as the error.
std::string Bin(const std::string& base64) {
  return R"({"$binary":")" + base64 + R"(","$encoding":"base64"})";
}

// Waits (bounded) until `statement` runs on the server `count` times.
void AwaitRunning(const std::string& statement, const std::string& count) {
  // Gives up silently after 600 times 20 ms, about 12 s. A caller that depends on the count has to
  // read it again afterwards.
  for (int i = 0; i < 600 && RunningCount(statement) != count; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

class ResultExport : public TransferTest {
 protected:
  // The export id is fixed, so two requests built here clash if they overlap, which the test for a
  // repeated id relies on. The default file name is the one that Out() reads.
  ResultExportRequest ServerRequest(const std::string& query, const std::string& format = "csv",
                                    const std::string& file = "out") {
    ResultExportRequest r;
    r.connectionId = config_.id;
    r.database = db_.name();
    r.query = query;
    r.filePath = (temp_.path() / file).string();
    r.format = format;
    r.exportId = "res-1";
    return r;
  }
  // The request is taken by value, so a test can export the same one again after changing a field.
  ExportFileResult Export(ResultExportRequest request, std::stop_token stop = {}) {
    return service_.ExportResultToFile(CallContext{stop}, std::move(request));
  }
  // What the page holds after running `query`: the request for its selected rows.
  ResultExportRequest SelectionOf(const std::string& query, std::vector<std::int64_t> indexes) {
    // The query runs at once and its tokens describe the rows as they are now. Tests that need
    // stale tokens must change the table after this call, not before it.
    QueryResult shown = service_.ExecuteQuery(CallContext{}, config_.id, query);
    EXPECT_EQ(shown.error, "");
    ResultExportRequest r = ServerRequest(query);
    r.columns = shown.columns;
    for (std::int64_t i : indexes) {
      // An index past the rows the page received has no token. It gets 64 filler characters, so
      // the request isn't turned away for an empty token and the export has to find out for itself
      // that the row is missing.
      r.selection.push_back({i, i < static_cast<std::int64_t>(shown.rowTokens.size())
                                    ? shown.rowTokens[static_cast<std::size_t>(i)]
                                    : std::string(64, 'f')});
    }
    return r;
  }
  std::string Out() { return Slurp(temp_.path() / "out"); }
  // This also notices a temporary file left next to the target, not just the target itself.
  bool FolderEmpty() { return fs::is_empty(temp_.path()); }

  TempDir temp_;
};

class ResultExportTypes : public ResultExport {
 protected:
  void SetUp() override {
    ResultExport::SetUp();
    // Both settings must be in force before the INSERT. The fixed zone decides how the TIMESTAMP
    // literal is stored, and the empty sql_mode lets the all-zero datetime in the third row
    // through, which a strict mode can reject.
    db_.Run("SET time_zone = '+00:00', sql_mode = ''");
    // The prefixes a_ to z_ make alphabetical order the same as column order. JSON output sorts
    // its keys, so the CSV and JSON expectations can list the fields in the same sequence.
    db_.Run(
        "CREATE TABLE types (a_id INT PRIMARY KEY, b_ti TINYINT, c_si SMALLINT, d_mi MEDIUMINT, "
        "e_i INT, f_bi BIGINT, g_ub BIGINT UNSIGNED, h_f FLOAT, i_d DOUBLE, j_m DECIMAL(6,2), "
        "k_y YEAR, l_date DATE, m_dt DATETIME(6), n_ts TIMESTAMP NULL, o_tm TIME, p_c CHAR(3), "
        "q_vc VARCHAR(20), r_tx TEXT, s_bn BINARY(2), t_vb VARBINARY(8), u_bl BLOB, v_bt BIT(8), "
        "w_e ENUM('x','y'), x_st SET('a','b'), y_j JSON, z_g GEOMETRY)");
    // One row of ordinary and extreme values, one with NULL in all columns but the key, and one of
    // zeros and empty values. 9007199254740993 is 2^53 + 1, which a double can't hold exactly,
    // while -9007199254740991 is still within the exact range.
    db_.Run(
        "INSERT INTO types VALUES "
        "(1, -5, 300, -8000000, 42, 9007199254740993, 18446744073709551615, 1.5, 1234567, 12.50, "
        "2024, '2024-03-05', '2024-01-02 03:04:05.120000', '2024-01-02 03:04:05', '-01:02:03', "
        "'a,b', 'say \"hi\"', ' <&>', 0x00FF, 'h\xC3\xA9', 'abc', b'101', 'y', 'a,b', "
        "'{\"k\": 1}', ST_GeomFromText('POINT(1 2)')), "
        "(2, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, "
        "NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL), "
        "(3, 0, 0, 0, 0, -9007199254740991, 0, 0.0001, 0.00001, 0, 1901, '0001-01-01', "
        "'0000-00-00 00:00:00', NULL, '00:00:00', '', '', '', 'AB', '', '', b'0', 'x', '', '[]', "
        "NULL)");
  }
  // The order is fixed because the tests compare the whole file as one text.
  static constexpr const char* kQuery = "SELECT * FROM types ORDER BY a_id";
};

TEST_F(ResultExportTypes, ServerCsvOfEveryType) {
  ExportFileResult result = Export(ServerRequest(kQuery, "csv"));
  ASSERT_EQ(result.error, "");
  EXPECT_EQ(result.rowsExported, 3);
  EXPECT_EQ(result.filePath, (temp_.path() / "out").string());
  // NULL and empty text both become an empty field, while an empty binary value becomes 0x and so
  // stays distinct from NULL. Binary and bit columns are written as hex, so b'101' gives 0x05.
  // Integers stay in plain digits and 1234567 in a DOUBLE column takes the exponent form. A field
  // is quoted when it holds a comma or a quote or starts with a space, and inner quotes are
  // doubled.
  EXPECT_EQ(Out(),
            "a_id,b_ti,c_si,d_mi,e_i,f_bi,g_ub,h_f,i_d,j_m,k_y,l_date,m_dt,n_ts,o_tm,p_c,q_vc,"
            "r_tx,s_bn,t_vb,u_bl,v_bt,w_e,x_st,y_j,z_g\n"
            "1,-5,300,-8000000,42,9007199254740993,18446744073709551615,1.5,1.234567e+06,12.50,"
            "2024,2024-03-05 00:00:00,2024-01-02 03:04:05.12,2024-01-02 03:04:05,-01:02:03,"
            "\"a,b\",\"say \"\"hi\"\"\",\" <&>\",0x00ff,0x68c3a9,0x616263,0x05,y,\"a,b\","
            "\"{\"\"k\"\": 1}\",0x000000000101000000000000000000f03f0000000000000040\n"
            "2,,,,,,,,,,,,,,,,,,,,,,,,,\n"
            "3,0,0,0,0,-9007199254740991,0,0.0001,1e-05,0.00,1901,0000-00-00 00:00:00,"
            "0000-00-00 00:00:00,,00:00:00,,,,0x4142,0x,0x,0x00,x,,[],\n");
}

TEST_F(ResultExportTypes, ServerJsonOfEveryType) {
  // The spaces and capitals are deliberate: the format name is accepted regardless of both.
  ExportFileResult result = Export(ServerRequest(kQuery, " JSON "));
  ASSERT_EQ(result.error, "");
  EXPECT_EQ(result.rowsExported, 3);
  // Integers beyond the exact range of a double are written as strings, so 9007199254740993 is
  // quoted and -9007199254740991 is not. DECIMAL and JSON columns are strings too, which keeps the
  // scale of 12.50. Binary values become an object with base64 content, for example the bytes 00
  // FF as AP8=, and the characters <, & and > are escaped. Unlike in CSV, NULL and empty text stay
  // distinct.
  EXPECT_EQ(Out(),
            R"([{"a_id":1,"b_ti":-5,"c_si":300,"d_mi":-8000000,"e_i":42,"f_bi":"9007199254740993",)"
            R"("g_ub":"18446744073709551615","h_f":1.5,"i_d":1234567,"j_m":"12.50","k_y":2024,)"
            R"("l_date":"2024-03-05 00:00:00","m_dt":"2024-01-02 03:04:05.12",)"
            R"("n_ts":"2024-01-02 03:04:05","o_tm":"-01:02:03","p_c":"a,b","q_vc":"say \"hi\"",)"
            R"("r_tx":" \u003c\u0026\u003e","s_bn":)" +
                Bin("AP8=") + R"(,"t_vb":)" + Bin("aMOp") + R"(,"u_bl":)" + Bin("YWJj") +
                R"(,"v_bt":)" + Bin("BQ==") +
                R"(,"w_e":"y","x_st":"a,b","y_j":"{\"k\": 1}","z_g":)" +
                Bin("AAAAAAEBAAAAAAAAAAAA8D8AAAAAAAAAQA==") +
                R"(},{"a_id":2,"b_ti":null,"c_si":null,"d_mi":null,"e_i":null,"f_bi":null,)"
                R"("g_ub":null,"h_f":null,"i_d":null,"j_m":null,"k_y":null,"l_date":null,)"
                R"("m_dt":null,"n_ts":null,"o_tm":null,"p_c":null,"q_vc":null,"r_tx":null,)"
                R"("s_bn":null,"t_vb":null,"u_bl":null,"v_bt":null,"w_e":null,"x_st":null,)"
                R"("y_j":null,"z_g":null},)"
                R"({"a_id":3,"b_ti":0,"c_si":0,"d_mi":0,"e_i":0,"f_bi":-9007199254740991,"g_ub":0,)"
                R"("h_f":0.0001,"i_d":0.00001,"j_m":"0.00","k_y":1901,)"
                R"("l_date":"0000-00-00 00:00:00","m_dt":"0000-00-00 00:00:00","n_ts":null,)"
                R"("o_tm":"00:00:00","p_c":"","q_vc":"","r_tx":"","s_bn":)" +
                Bin("QUI=") + R"(,"t_vb":)" + Bin("") + R"(,"u_bl":)" + Bin("") + R"(,"v_bt":)" +
                Bin("AA==") + R"(,"w_e":"x","x_st":"","y_j":"[]","z_g":null}])");
}

// The rows the page holds are display values: numbers take the floating format, and no column
// counts as binary.
TEST_F(ResultExportTypes, SnapshotOfDisplayedRows) {
  // The rows come from the query call that serves the page, so they already have the display form
  // that a snapshot works from.
  QueryResult shown = service_.ExecuteQuery(
      CallContext{}, config_.id,
      "SELECT a_id, d_mi, f_bi, i_d, j_m, l_date, q_vc, t_vb, w_e FROM types ORDER BY a_id");
  ASSERT_EQ(shown.error, "");
  ResultExportRequest request;
  request.useSnapshot = true;
  request.columns = shown.columns;
  request.rows = shown.rows;
  request.filePath = (temp_.path() / "out").string();
  request.exportId = "snap";
  // A snapshot runs nothing: no session or query needed.
  request.connectionId = "no such session";

  request.format = "CSV";
  ASSERT_EQ(Export(request).error, "");
  // The same data differs from the server export: -8000000 becomes -8e+06 because it is now just a
  // number, and the VARBINARY value appears as text and not as hex. 9007199254740993 keeps its
  // digits because the page holds it as a string.
  EXPECT_EQ(Out(),
            "a_id,d_mi,f_bi,i_d,j_m,l_date,q_vc,t_vb,w_e\n"
            "1,-8e+06,9007199254740993,1.234567e+06,12.50,2024-03-05 00:00:00,"
            "\"say \"\"hi\"\"\",h\xC3\xA9,y\n"
            "2,,,,,,,,\n"
            "3,0,-9.007199254740991e+15,1e-05,0.00,0000-00-00 00:00:00,,,x\n");

  // Only the format changes. The id can be used again because the first export has ended, and the
  // new output replaces the CSV file.
  request.format = "json";
  ASSERT_EQ(Export(request).error, "");
  // The VARBINARY value is plain text here too, without the base64 object that the server export
  // writes.
  EXPECT_EQ(Out(),
            R"([{"a_id":1,"d_mi":-8000000,"f_bi":"9007199254740993","i_d":1234567,"j_m":"12.50",)"
            R"("l_date":"2024-03-05 00:00:00","q_vc":"say \"hi\"","t_vb":"hé","w_e":"y"},)"
            R"({"a_id":2,"d_mi":null,"f_bi":null,"i_d":null,"j_m":null,"l_date":null,"q_vc":null,)"
            R"("t_vb":null,"w_e":null},)"
            R"({"a_id":3,"d_mi":0,"f_bi":-9007199254740991,"i_d":0.00001,"j_m":"0.00",)"
            R"("l_date":"0000-00-00 00:00:00","q_vc":"","t_vb":"","w_e":"x"}])");
}

TEST_F(ResultExport, EmptyResultAndQueryHelper) {
  db_.Run("CREATE TABLE t (b INT, a VARCHAR(3))");
  // The table has no rows yet, so the column names must come from the result's description and not
  // from a first row.
  ExportFileResult csv = service_.ExportQueryToFile(CallContext{}, config_.id, "SELECT * FROM t",
                                                    (temp_.path() / "out").string(), "csv", "q");
  ASSERT_EQ(csv.error, "");
  EXPECT_EQ(csv.rowsExported, 0);
  EXPECT_EQ(Out(), "b,a\n");
  ASSERT_EQ(Export(ServerRequest("SELECT * FROM t", "json")).error, "");
  EXPECT_EQ(Out(), "[]");

  db_.Run("INSERT INTO t VALUES (1, 'x'), (2, NULL)");
  // Two result columns are named b, but a JSON object holds one value per key. The last one is
  // kept, so the rows give 1 + 10 = 11 and 2 + 10 = 12.
  ASSERT_EQ(Export(ServerRequest("SELECT b, a, b + 10 AS b FROM t ORDER BY b", "json")).error, "");
  EXPECT_EQ(Out(), R"([{"a":"x","b":11},{"a":null,"b":12}])") << "a first; the later b wins";
}

class SelectedRows : public ResultExport {
 protected:
  void SetUp() override {
    ResultExport::SetUp();
    db_.Run("CREATE TABLE t (id INT PRIMARY KEY, name VARCHAR(10), body BLOB)");
    // Selection indexes count from 0 and ids from 1, so index 4 is the row with id 5. Its body of
    // 9000 characters is there to exceed what the page is shown.
    db_.Run(
        "INSERT INTO t VALUES (1, 'one', 0x00FF), (2, 'two', NULL), (3, 'three', ''), "
        "(4, 'four', 'x'), (5, 'five', REPEAT('z', 9000))");
  }
  static constexpr const char* kQuery = "SELECT id, name, body FROM t ORDER BY id";
};

TEST_F(SelectedRows, ExportsTheChosenRowsInResultOrder) {
  // The indexes are out of order on purpose. The file must follow the query's order, giving ids 1,
  // 3 and 5.
  ResultExportRequest request = SelectionOf(kQuery, {4, 0, 2});
  ExportFileResult result = Export(request);
  ASSERT_EQ(result.error, "");
  EXPECT_EQ(result.rowsExported, 3);
  // Row 5's body is longer than the page saw it; its token still matches the full value.
  std::string long_hex;
  // The letter z is the byte 0x7a, so 9000 of them make 18000 hex digits.
  for (int i = 0; i < 9000; ++i) long_hex += "7a";
  EXPECT_EQ(Out(), "id,name,body\n1,one,0x00ff\n3,three,0x\n5,five,0x" + long_hex + "\n");
}

TEST_F(SelectedRows, FailuresLeaveNoFile) {
  struct Case {
    const char* name;
    std::function<void(ResultExportRequest&)> change;
    std::string error;
  };
  // Each change spoils one thing in a valid selection of indexes 0 and 2. For the index past the
  // end, the five rows have indexes 0 to 4, so 5 is never reached and the error says missing.
  // Swapped tokens do meet their rows but don't match, so that error says changed.
  const Case cases[] = {
      {"negative index", [](auto& r) { r.selection[0].index = -1; },
       "invalid selected export rows"},
      {"same index twice", [](auto& r) { r.selection[1].index = r.selection[0].index; },
       "invalid selected export rows"},
      {"missing token", [](auto& r) { r.selection[1].token.clear(); },
       "selected result row identity is missing; refresh the result and try again"},
      {"columns renamed", [](auto& r) { r.columns[1] = "title"; },
       "selected result columns changed; refresh the result and try again"},
      {"column missing", [](auto& r) { r.columns.pop_back(); },
       "selected result columns changed; refresh the result and try again"},
      {"token of another row",
       [](auto& r) { std::swap(r.selection[0].token, r.selection[1].token); },
       "selected result rows changed; refresh the result and try again"},
      {"index past the end", [](auto& r) { r.selection[1].index = 5; },
       "selected result rows are missing; refresh the result and try again"},
  };
  for (const auto& c : cases) {
    // A fresh request is built for each case, so one case's damage can't carry over into the next.
    ResultExportRequest request = SelectionOf(kQuery, {0, 2});
    c.change(request);
    ExportFileResult result = Export(request);
    EXPECT_EQ(result.error, c.error) << c.name;
    EXPECT_TRUE(FolderEmpty()) << c.name;
    // The last event must carry the same text as the returned result, since the page can learn of
    // the failure from either.
    EXPECT_EQ(log_.Events().back()["message"], c.error) << c.name;
    EXPECT_EQ(log_.Phases().back(), "error") << c.name;
  }
}

TEST_F(SelectedRows, RowInsertedAtTheTop) {
  ResultExportRequest request = SelectionOf(kQuery, {0, 2});
  // The new row takes index 0 and moves the others down by one. The first wanted index now holds a
  // row with another token, so the export fails before it counts any row.
  db_.Run("INSERT INTO t VALUES (0, 'zero', NULL)");
  ExportFileResult result = Export(request);
  EXPECT_EQ(result.error, "selected result rows changed; refresh the result and try again");
  EXPECT_EQ(result.rowsExported, 0);
  EXPECT_TRUE(FolderEmpty());
}

TEST_F(SelectedRows, SecondRowChangedAfterTheFirstWasWritten) {
  // Index 3 is the row with id 4, the one updated next. Index 0 stays valid, so the failure comes
  // only after one row has been written.
  ResultExportRequest request = SelectionOf(kQuery, {0, 3});
  db_.Run("UPDATE t SET body = 'y' WHERE id = 4");
  const fs::path target = temp_.path() / "out";
  std::ofstream(target) << "previous";
  ExportFileResult result = Export(request);
  EXPECT_EQ(result.error, "selected result rows changed; refresh the result and try again");
  EXPECT_EQ(result.rowsExported, 1) << "row 0 reached the temporary file";
  EXPECT_EQ(Out(), "previous");
  // The single entry left is the old target, which shows that the temporary file was removed.
  EXPECT_EQ(std::distance(fs::directory_iterator(temp_.path()), fs::directory_iterator()), 1);
}

TEST_F(SelectedRows, QueryNowReturnsFewerRows) {
  // The result has five rows, so index 5 gets the filler token. The shorter query ends after index
  // 2, and the wanted row is reported as missing because no row ever came up to be compared with
  // it.
  ResultExportRequest request = SelectionOf(kQuery, {5});
  request.query = "SELECT id, name, body FROM t ORDER BY id LIMIT 3";
  EXPECT_EQ(Export(request).error,
            "selected result rows are missing; refresh the result and try again");
}

// Row 0 of a statement that, drained, would sit ten minutes in SLEEP at its last row: the
// export ends after row 0 and the statement is gone from the server at once.
TEST_F(ResultExport, SelectedExportStopsAfterTheLastWantedRow) {
  // The sleep is attached only to the last of 100000 rows. Reading the result to its end would
  // take ten minutes, while row 0 is available at once.
  const std::string query = "SELECT seq, IF(seq = 100000, SLEEP(600), 0) AS z FROM seq_1_to_100000";
  ResultExportRequest request = SelectionOf(query, {0});
  // SelectionOf has just run the same text. Waiting for it to disappear keeps that run from being
  // mistaken for the export's own statement in the check at the end.
  AwaitRunning(query, "0");
  ExportFileResult result = Export(request);
  ASSERT_EQ(result.error, "");
  EXPECT_EQ(result.rowsExported, 1);
  EXPECT_EQ(Out(), "seq,z\n1,0\n");
  AwaitRunning(query, "0");
  EXPECT_EQ(RunningCount(query), "0") << "the statement was stopped, not drained";
}

TEST_F(ResultExport, SameIdRefusedWhileRunningAndCancelById) {
  const std::string query = "SELECT SLEEP(60)";
  ExportFileResult first;
  // The result variable is declared before the thread, so it outlives it: if an assertion leaves
  // the test early, the jthread still joins before the variable is destroyed. The variable must
  // not be read until the join below.
  std::jthread running([&] { first = Export(ServerRequest(query, "csv", "first")); });
  // The second export must not start until the first one's statement is on the server, or the two
  // could race for the id.
  AwaitRunning(query, "1");
  ASSERT_EQ(RunningCount(query), "1");

  // Only the id is shared with the running export. The query and the file differ, so the refusal
  // can only come from the id.
  ExportFileResult second = Export(ServerRequest("SELECT 1", "csv", "second"));
  EXPECT_EQ(second.error, "Export is already running");
  EXPECT_EQ(second.filePath, (temp_.path() / "second").string());
  EXPECT_EQ(second.rowsExported, 0);
  EXPECT_EQ(second.timeMs, 0);
  EXPECT_EQ(log_.Phases(), std::vector<std::string>{"starting"}) << "no events for the refusal";
  EXPECT_EQ(RunningCount(query), "1") << "the first export goes on";

  EXPECT_FALSE(service_.CancelResultExport("other"));
  EXPECT_TRUE(service_.CancelResultExport("res-1"));
  running.join();
  EXPECT_EQ(first.error, "Export cancelled");
  EXPECT_EQ(first.rowsExported, 0);
  // The id is dropped once the export has ended, so cancelling it again finds nothing.
  EXPECT_FALSE(service_.CancelResultExport("res-1")) << "no longer running";
  EXPECT_EQ(log_.Phases(), (std::vector<std::string>{"starting", "cancelled"}));
  EXPECT_EQ(log_.Events().back()["message"], "Export cancelled");
  EXPECT_TRUE(FolderEmpty());
  AwaitRunning(query, "0");
  EXPECT_EQ(RunningCount(query), "0");

  // The id is free again.
  EXPECT_EQ(Export(ServerRequest("SELECT 1 AS one")).error, "");
  EXPECT_EQ(Out(), "one\n1\n");
}

TEST_F(ResultExport, CancelMidExportKeepsTheTarget) {
  // With fifty million rows the query can't end before the stop request takes effect, which the
  // upper bound on rowsExported below depends on.
  const std::string query = "SELECT seq, seq * 2 AS twice FROM seq_1_to_50000000";
  const fs::path target = temp_.path() / "out";
  std::ofstream(target) << "previous";
  std::stop_source call;
  // Cancel the call once rows are being written.
  log_.OnEvent([&call](const Json& e) {
    // The first exporting event reports 0 rows. The second condition skips it, so the stop comes
    // only when rows have been counted.
    if (e["phase"] == "exporting" && e["rowsExported"].get<std::int64_t>() > 0) {
      call.request_stop();
    }
  });
  ExportFileResult result = Export(ServerRequest(query), call.get_token());
  EXPECT_EQ(result.error, "Export cancelled");
  EXPECT_GT(result.rowsExported, 0);
  EXPECT_LT(result.rowsExported, 50000000);
  std::vector<std::string> phases = log_.Phases();
  // At least four events are due: starting, exporting with 0 rows, the exporting event that
  // triggers the stop, and cancelled. Further progress events may fall in between, so only the
  // ends and the second entry are pinned.
  ASSERT_GE(phases.size(), 4u);
  EXPECT_EQ(phases.front(), "starting");
  EXPECT_EQ(phases[1], "exporting");
  EXPECT_EQ(log_.Events()[1]["rowsExported"], 0);
  EXPECT_EQ(phases.back(), "cancelled");
  EXPECT_EQ(log_.Events().back()["rowsExported"], result.rowsExported);
  EXPECT_EQ(Out(), "previous");
  EXPECT_EQ(std::distance(fs::directory_iterator(temp_.path()), fs::directory_iterator()), 1)
      << "no temporary file left";
  AwaitRunning(query, "0");
  EXPECT_EQ(RunningCount(query), "0");
}

TEST_F(ResultExport, EventsOfASuccessfulExport) {
  db_.Run("CREATE TABLE t (id INT)");
  db_.Run("INSERT INTO t VALUES (1), (2), (3)");
  ExportFileResult result = Export(ServerRequest("SELECT id FROM t"));
  ASSERT_EQ(result.error, "");
  EXPECT_GE(result.timeMs, 0);
  std::vector<Json> events = log_.Events();
  // Three rows are too few to cause a progress event of their own, so the sequence is exact:
  // starting, exporting at 0 and done.
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0], Json::parse(R"({"exportId":"res-1","phase":"starting","rowsExported":0})"));
  EXPECT_EQ(events[1], Json::parse(R"({"exportId":"res-1","phase":"exporting","rowsExported":0})"));
  EXPECT_EQ(events[2], Json::parse(R"({"exportId":"res-1","phase":"done","rowsExported":3,)"
                                   R"("message":"Exported 3 rows"})"));
}

TEST_F(ResultExport, TargetPermissionsAndDestinationKinds) {
  const fs::path target = temp_.path() / "out";
  std::ofstream(target) << "previous";
  // The mode is set explicitly because the mode of a newly created file depends on the process
  // umask.
  ASSERT_EQ(::chmod(target.c_str(), 0640), 0);

  // The failing query comes first, while the old content is still there to be lost.
  EXPECT_NE(Export(ServerRequest("SELECT * FROM no_such_table")).error, "");
  EXPECT_EQ(Out(), "previous");

  ASSERT_EQ(Export(ServerRequest("SELECT 1 AS n")).error, "");
  EXPECT_EQ(Out(), "n\n1\n");
  struct stat info {};
  ASSERT_EQ(::stat(target.c_str(), &info), 0);
  // The mask removes the file type bits that st_mode also holds.
  EXPECT_EQ(info.st_mode & 0777, 0640u) << "the replaced file keeps its permission bits";

  ResultExportRequest onto_folder = ServerRequest("SELECT 1 AS n");
  onto_folder.filePath = temp_.path().string();
  EXPECT_EQ(Export(onto_folder).error, "export destination is not a regular file");
  EXPECT_EQ(log_.Phases().back(), "error");
  // The refused export left nothing in the folder beside the file written earlier.
  EXPECT_EQ(std::distance(fs::directory_iterator(temp_.path()), fs::directory_iterator()), 1);
}

TEST_F(ResultExport, RequestChecks) {
  db_.Run("CREATE TABLE t (id INT)");
  struct Case {
    const char* name;
    std::function<void(ResultExportRequest&)> change;
    std::string error;
  };
  // The two-statement case shows that the whole text is judged, not just its first statement. The
  // unknown table passes the request checks and fails on the server, whose message is passed on
  // without the "failed after" prefix that an import adds.
  const Case cases[] = {
      {"unsupported format", [](auto& r) { r.format = "xml"; }, "unsupported export format"},
      {"empty format", [](auto& r) { r.format = ""; }, "unsupported export format"},
      {"writing query", [](auto& r) { r.query = "DELETE FROM t"; },
       "only read queries can be exported"},
      {"blank query", [](auto& r) { r.query = " \n\t"; }, "only read queries can be exported"},
      {"read then write", [](auto& r) { r.query = "SELECT 1; DROP TABLE t"; },
       "only read queries can be exported"},
      {"no session", [](auto& r) { r.connectionId = "nope"; }, "not connected to any database"},
      {"other database", [](auto& r) { r.database = "other"; },
       "export source database changed; refresh the result and try again"},
      {"database differs in letter case", [this](auto& r) { r.database = "PELLORY" + db_.name(); },
       "export source database changed; refresh the result and try again"},
      {"server error as is", [](auto& r) { r.query = "SELECT * FROM no_such"; },
       "Table '" + db_.name() + ".no_such' doesn't exist"},
  };
  for (const auto& c : cases) {
    // Every case starts from a request that would succeed, so the one change made to it accounts
    // for the error.
    ResultExportRequest request = ServerRequest("SELECT id FROM t");
    c.change(request);
    ExportFileResult result = Export(request);
    EXPECT_EQ(result.error, c.error) << c.name;
    EXPECT_EQ(result.rowsExported, 0) << c.name;
    EXPECT_EQ(log_.Phases().back(), "error") << c.name;
    EXPECT_EQ(log_.Events().back()["message"], c.error) << c.name;
  }
  EXPECT_TRUE(FolderEmpty());
  // Table t must still exist, which shows that the DROP after the SELECT was never sent.
  EXPECT_EQ(Scalar(db_.admin(),
                   "SELECT COUNT(*) FROM information_schema.TABLES WHERE "
                   "TABLE_SCHEMA = '" +
                       db_.name() + "' AND TABLE_NAME = 't'"),
            "1")
      << "nothing written ran";
  ResultExportRequest no_database = ServerRequest("SELECT id FROM t");
  no_database.database.clear();
  EXPECT_EQ(Export(no_database).error, "") << "an empty database is not checked";
}

}  // namespace
}  // namespace pellory::testing
