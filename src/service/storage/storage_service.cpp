/*
 * Keeps JSON texts by key in the app_state table of one SQLite file, opened during construction.
 * Opening either fills db_ or leaves it null with the cause in problem_; later calls then return
 * an error instead of touching SQLite. Public calls take mutex_, shared for reading and exclusive
 * for writing, and the lower-case helpers rely on that lock without taking it. A store that failed
 * to open can be moved aside and replaced by a new one while the object lives on.
 */
#include "service/storage/storage_service.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>

#include "boot/data_dir.h"
#include "service/storage/sqlite_schema.h"

namespace pellory {

namespace {
constexpr const char* kNotInitialized = "storage database is not initialized";
constexpr const char* kSavedSqlNotInitialized = "saved sql database is not initialized";
}  // namespace

std::int64_t StorageService::SystemClock() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

StorageService::StorageService()
    : StorageService(boot::ResolveDataDir(), storage::PasswordKeyDir()) {}

// Construction doesn't report failure to the caller: a directory or open error is printed and the
// object stays usable, with db_ null. dataDir is copied into passwords_, not moved, because the
// body still reads it.
StorageService::StorageService(std::string dataDir, std::string keyDir, Clock clock)
    : clock_(std::move(clock)), passwords_(dataDir, std::move(keyDir)) {
  if (Status made = boot::EnsureDataDir(dataDir); !made) {
    std::printf("Failed to create data directory %s: %s\n", dataDir.c_str(),
                made.error().message.c_str());
  }
  baseDir_ = dataDir;
  storePath_ = boot::StorageDBPath(dataDir);
  openStore();
  std::fflush(stdout);
}

// Takes no lock itself: the constructor runs it before the object is shared, and ResetDamagedStore
// holds mutex_ exclusively.
void StorageService::openStore() {
  auto opened = storage::OpenDatabase(storePath_);
  if (!opened) {
    problem_ = opened.error().message;
    std::printf("Failed to open storage database %s: %s\n", storePath_.c_str(), problem_.c_str());
    return;
  }
  if (Status schema = storage::ExecScript(opened->get(), storage::kSchemaScript); !schema) {
    problem_ = schema.error().message;
    std::printf("Failed to initialize storage schema: %s\n", problem_.c_str());
    return;  // the handle closes here
  }
  problem_.clear();
  // Set only after the schema script succeeded, so a non-null db_ means the tables exist.
  db_ = std::move(*opened);
}

StoreStatus StorageService::GetStoreStatus() {
  std::shared_lock lock(mutex_);
  return StoreStatus{db_ != nullptr, storePath_, db_ ? std::string() : problem_};
}

namespace {

// Gives `from` the name `to`; fails rather than replace anything already there.
Status MoveWithoutReplacing(const std::string& from, const std::string& to) {
  // link fails when the target name exists, whereas rename would silently replace it.
  if (::link(from.c_str(), to.c_str()) != 0) {
    return Error{fmt::format("move {} to {}: {}", from, to, std::strerror(errno))};
  }
  // If this fails, the file keeps both names and the caller gets an error.
  if (::unlink(from.c_str()) != 0) {
    return Error{fmt::format("move {} to {}: {}", from, to, std::strerror(errno))};
  }
  return Ok();
}

bool Exists(const std::string& path) {
  struct stat info {};
  // lstat doesn't follow links, so a dangling symbolic link also counts as a taken name.
  return ::lstat(path.c_str(), &info) == 0;
}

}  // namespace

// Gives the path the old file was moved to, or empty text when there was no file to move.
Result<std::string> StorageService::ResetDamagedStore() {
  std::unique_lock lock(mutex_);
  if (db_) return Error{"the store is not damaged"};
  std::string moved;
  if (Exists(storePath_)) {
    // The clock counts milliseconds: 86400000 becomes 86400 seconds, and the suffix reads
    // .damaged-19700102-000000.
    const std::time_t now = static_cast<std::time_t>(clock_() / 1000);
    std::tm utc{};
    gmtime_r(&now, &utc);
    const std::string stem =
        fmt::format("{}.damaged-{:04}{:02}{:02}-{:02}{:02}{:02}", storePath_, utc.tm_year + 1900,
                    utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec);
    moved = stem;
    // A second reset within the same second gets "-2", the next "-3".
    for (int n = 2; Exists(moved); ++n) moved = fmt::format("{}-{}", stem, n);
    if (Status done = MoveWithoutReplacing(storePath_, moved); !done) return done.error();
  }
  openStore();
  std::fflush(stdout);
  // The old file has been moved by now; db_ stays null, so the reset may be called again.
  if (!db_) return Error{fmt::format("cannot open a new store {}: {}", storePath_, problem_)};
  return moved;
}

Result<sqlite3*> StorageService::requireDB() const {
  if (!db_) return Error{kNotInitialized};
  return db_.get();
}

Result<sqlite3*> StorageService::requireSavedSqlDB() const {
  if (!db_) return Error{kSavedSqlNotInitialized};
  return db_.get();
}

// A missing row is a success with nothing found, but a NULL value is an error from Text.
Result<StorageService::AppStateText> StorageService::loadAppState(const std::string& key) {
  auto db = requireDB();
  if (!db) return db.error();
  auto fail = [&](const Error& cause) {
    return Error{fmt::format("load app state {}: {}", key, cause.message)};
  };
  auto stmt = storage::Statement::Prepare(*db, "SELECT value_json FROM app_state WHERE key = ?");
  if (!stmt) return fail(stmt.error());
  stmt->Bind(1, key);
  auto row = stmt->Step();
  if (!row) return fail(row.error());
  if (!*row) return AppStateText{};
  auto text = stmt->Text(0);
  if (!text) return fail(text.error());
  return AppStateText{std::move(*text), true};
}

Status StorageService::saveAppState(const std::string& key, const std::string& text) {
  auto db = requireDB();
  if (!db) return db.error();
  auto stmt = storage::Statement::Prepare(
      *db,
      "INSERT INTO app_state (key, value_json) VALUES (?, ?) "
      "ON CONFLICT(key) DO UPDATE SET value_json = excluded.value_json");
  // A failed bind surfaces in Run, so prepare, bind and step errors all get the same wrapping
  // below.
  Status saved = stmt ? stmt->Bind(1, key).Bind(2, text).Run() : Status(stmt.error());
  if (!saved) return Error{fmt::format("save app state {}: {}", key, saved.error().message)};
  return Ok();
}

Status StorageService::SaveData(const std::string& key, const Json& value) {
  // Encoded before the lock is taken; raw bytes in texts are kept (see DumpByteJson).
  std::string text = DumpByteJson(value);
  std::unique_lock lock(mutex_);
  return saveAppState(key, text);
}

Status StorageService::SaveJSON(const std::string& key, const std::string& text) {
  std::unique_lock lock(mutex_);
  return saveAppState(key, text);
}

Result<std::string> StorageService::LoadJSON(const std::string& key) {
  std::shared_lock lock(mutex_);
  auto stored = loadAppState(key);
  if (!stored) return stored.error();
  // The page's loaders read "[]" as nothing saved.
  if (!stored->found || stored->text.empty()) return std::string("[]");
  return std::move(stored->text);
}

Status StorageService::SaveProjectData(const std::string& scope, const std::string& name,
                                       const Json& value) {
  // SaveData takes mutex_, so locking it here as well would deadlock.
  return SaveData(ProjectDataKey(scope, name), value);
}

}  // namespace pellory
