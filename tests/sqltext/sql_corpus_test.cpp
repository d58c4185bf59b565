// The golden corpus of SQL texts (tests/sqltext/corpus, shared with the UI's tests): the
// backend's script reader (the import's) must give the statements the mariadb client sends for
// each text, or what the corpus marks as this side's difference on purpose.
#include "service/sql_text/sql_split_script.h"

#include "file_text.h"

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace pellory::sql_text {
namespace {

namespace fs = std::filesystem;

// The client drops plain comments and keeps the blanks around them; compare with blank runs
// folded into one space.
std::string FoldBlanks(std::string_view text) {
  std::string out;
  bool blank = false;
  for (char c : text) {
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
      blank = !out.empty();
      continue;
    }
    if (blank) out += ' ';
    blank = false;
    out += c;
  }
  return out;
}

// The statements the backend must give: what the client sends, or this side's marked difference.
std::vector<std::string> Expected(const nlohmann::json& data) {
  const nlohmann::json* differs = data.contains("differs") && data["differs"].contains("backend")
                                      ? &data["differs"]["backend"]
                                      : nullptr;
  auto statements =
      (differs && differs->contains("statements") ? (*differs)["statements"] : data["sent"])
          .get<std::vector<std::string>>();
  if (differs && differs->contains("replace")) {
    for (const auto& [index, text] : (*differs)["replace"].items()) {
      statements.at(std::stoul(index)) = text.get<std::string>();
    }
  }
  return statements;
}

TEST(SqlCorpus, BackendSplitsAsTheClientSends) {
  std::size_t read = 0;
  for (const auto& entry : fs::directory_iterator(PELLORY_SQL_CORPUS)) {
    if (entry.path().extension() != ".sql") continue;
    ++read;
    std::string name = entry.path().stem().string();
    SCOPED_TRACE(name);
    auto data =
        nlohmann::json::parse(testing::Slurp(fs::path(entry.path()).replace_extension(".json")));
    std::vector<std::string> actual;
    const std::string text = testing::Slurp(entry.path());
    ScriptReader reader(text);
    while (auto statement = reader.Next()) actual.push_back(FoldBlanks(statement->text));
    std::vector<std::string> expected;
    for (const std::string& statement : Expected(data)) expected.push_back(FoldBlanks(statement));
    EXPECT_EQ(actual, expected);
  }
  EXPECT_GT(read, 0U) << "no corpus texts in " << PELLORY_SQL_CORPUS;
}

}  // namespace
}  // namespace pellory::sql_text
