#pragma once
// A store in a private temporary directory, a side SQLite handle to look at (or damage) the file
// from outside, and a controllable clock.

#include <sqlite3.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "service/storage/storage_service.h"
#include "temp_dir.h"

namespace pellory::testing {

// No Secret Service in tests: the key goes to the temporary key directory, so runs are
// repeatable and never touch the developer's keyring.
inline void WithoutSecretService() {
  ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
  ::unsetenv("XDG_RUNTIME_DIR");
}

inline bool Contains(std::string_view haystack, std::string_view needle) {
  return haystack.find(needle) != std::string_view::npos;
}

inline std::string ReadBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Rows of a query as texts (NULL as "<null>").
using Rows = std::vector<std::vector<std::string>>;

class SideHandle {
 public:
  explicit SideHandle(const std::filesystem::path& file) {
    sqlite3* raw = nullptr;
    sqlite3_open(file.c_str(), &raw);
    db_.reset(raw);
  }
  void Exec(const std::string& sql) {
    char* message = nullptr;
    int rc = sqlite3_exec(db_.get(), sql.c_str(), nullptr, nullptr, &message);
    EXPECT_EQ(rc, SQLITE_OK) << sql << ": " << (message ? message : "");
    sqlite3_free(message);
  }
  Rows Query(const std::string& sql) {
    Rows rows;
    sqlite3_stmt* raw = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db_.get(), sql.c_str(), -1, &raw, nullptr), SQLITE_OK) << sql;
    std::unique_ptr<sqlite3_stmt, storage::StatementFinalizer> stmt(raw);
    while (stmt && sqlite3_step(stmt.get()) == SQLITE_ROW) {
      std::vector<std::string> row;
      for (int i = 0; i < sqlite3_column_count(stmt.get()); ++i) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), i));
        row.emplace_back(text ? std::string(text, sqlite3_column_bytes(stmt.get(), i)) : "<null>");
      }
      rows.push_back(std::move(row));
    }
    return rows;
  }

 private:
  storage::DatabaseHandle db_;
};

class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override { WithoutSecretService(); }

  std::filesystem::path dataDir() const { return tmp_.path() / "data"; }
  std::filesystem::path keyDir() const { return tmp_.path() / "config" / "pellory"; }
  std::filesystem::path dbFile() const { return dataDir() / "pellory.db"; }

  std::unique_ptr<StorageService> Open() {
    return std::make_unique<StorageService>(dataDir().string(), keyDir().string(),
                                            [this] { return now_.load(); });
  }
  StorageService& store() {
    if (!store_) store_ = Open();
    return *store_;
  }
  void Reopen() {
    store_.reset();
    store_ = Open();
  }
  SideHandle side() { return SideHandle(dbFile()); }

  TempDir tmp_;
  std::atomic<std::int64_t> now_{1'700'000'000'000};
  std::unique_ptr<StorageService> store_;
};

// Asserts that a Status or Result failed with exactly `message`.
template <typename R>
::testing::AssertionResult FailsWith(const R& result, const std::string& message) {
  if (result.ok()) return ::testing::AssertionFailure() << "succeeded, expected: " << message;
  if (result.error().message != message) {
    return ::testing::AssertionFailure()
           << "failed with \"" << result.error().message << "\", expected \"" << message << "\"";
  }
  return ::testing::AssertionSuccess();
}

}  // namespace pellory::testing
