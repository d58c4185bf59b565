#include "service/storage/sqlite_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <cmath>

#include <fmt/format.h>

#include "util/owned_fd.h"

namespace pellory::storage {
namespace {

// Holds the handle's mutex (recursive) for the length of one call and its error text.
class HandleLock {
 public:
  explicit HandleLock(sqlite3* db) : mutex_(sqlite3_db_mutex(db)) { sqlite3_mutex_enter(mutex_); }
  ~HandleLock() { sqlite3_mutex_leave(mutex_); }
  HandleLock(const HandleLock&) = delete;
  HandleLock& operator=(const HandleLock&) = delete;

 private:
  sqlite3_mutex* mutex_;
};

Error LastError(sqlite3* db) {
  return Error{sqlite3_errmsg(db)};
}

std::string ColumnName(sqlite3_stmt* stmt, int column) {
  const char* name = sqlite3_column_name(stmt, column);
  return name ? name : fmt::format("#{}", column);
}

std::string_view RawText(sqlite3_stmt* stmt, int column) {
  // Read as blob so embedded bytes come back exactly as stored.
  const void* data = sqlite3_column_blob(stmt, column);
  int size = sqlite3_column_bytes(stmt, column);
  if (data == nullptr || size <= 0) return {};
  return {static_cast<const char*>(data), static_cast<std::size_t>(size)};
}

// The store holds history and saved SQL: the file is made 0600 before SQLite opens it, created
// so when missing and tightened when an earlier version left it 0644. SQLite gives the journal,
// -wal and -shm files the mode of the database file; ones left from before are tightened too.
// Best effort: a file system without modes still opens, and failures show at the open below.
void MakeStorePrivate(const std::string& path) {
  OwnedFd fd(::open(path.c_str(), O_RDONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0600));
  struct stat info {};
  if (fd.valid() && ::fstat(fd.get(), &info) == 0 && S_ISREG(info.st_mode) &&
      info.st_uid == ::geteuid() && (info.st_mode & 07777) != 0600) {
    ::fchmod(fd.get(), 0600);
  }
  for (const char* suffix : {"-journal", "-wal", "-shm"}) {
    std::string side = path + suffix;
    OwnedFd sideFd(::open(side.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (sideFd.valid() && ::fstat(sideFd.get(), &info) == 0 && S_ISREG(info.st_mode) &&
        info.st_uid == ::geteuid() && (info.st_mode & 077) != 0) {
      ::fchmod(sideFd.get(), info.st_mode & 0700);
    }
  }
}

}  // namespace

Result<DatabaseHandle> OpenDatabase(const std::string& path) {
  MakeStorePrivate(path);
  sqlite3* raw = nullptr;
  int rc =
      sqlite3_open_v2(path.c_str(), &raw,
                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
  DatabaseHandle db(raw);
  if (rc != SQLITE_OK) {
    if (!db) return Error{sqlite3_errstr(rc)};
    return LastError(db.get());
  }
  // A second Pellory process may hold the file for a moment; wait rather than fail at once.
  sqlite3_busy_timeout(db.get(), 5000);
  return db;
}

Status ExecScript(sqlite3* db, const char* sql) {
  HandleLock lock(db);
  if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) return LastError(db);
  return Ok();
}

Result<Statement> Statement::Prepare(sqlite3* db, std::string_view sql) {
  HandleLock lock(db);
  sqlite3_stmt* raw = nullptr;
  int rc = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &raw, nullptr);
  Statement statement(db, raw);
  if (rc != SQLITE_OK) return LastError(db);
  return statement;
}

void Statement::NoteBind(int rc) {
  if (rc != SQLITE_OK && !bind_error_) bind_error_ = Error{sqlite3_errstr(rc)};
}

Statement& Statement::Bind(int index, std::string_view text) {
  NoteBind(sqlite3_bind_text64(stmt_.get(), index, text.data(), text.size(), SQLITE_TRANSIENT,
                               SQLITE_UTF8));
  return *this;
}

Statement& Statement::Bind(int index, std::int64_t value) {
  NoteBind(sqlite3_bind_int64(stmt_.get(), index, value));
  return *this;
}

Statement& Statement::BindNull(int index) {
  NoteBind(sqlite3_bind_null(stmt_.get(), index));
  return *this;
}

Statement& Statement::BindTextOrNull(int index, std::string_view text) {
  return text.empty() ? BindNull(index) : Bind(index, text);
}

Result<bool> Statement::Step() {
  if (bind_error_) return *bind_error_;
  HandleLock lock(db_);
  int rc = sqlite3_step(stmt_.get());
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  return LastError(db_);
}

Status Statement::Run() {
  while (true) {
    auto row = Step();
    if (!row) return row.error();
    if (!*row) return Ok();
  }
}

void Statement::Reset() {
  HandleLock lock(db_);
  sqlite3_reset(stmt_.get());
  sqlite3_clear_bindings(stmt_.get());
  bind_error_.reset();
}

Result<std::string> Statement::Text(int column) const {
  if (sqlite3_column_type(stmt_.get(), column) == SQLITE_NULL) {
    return Error{fmt::format("column {}: converting NULL to string is unsupported",
                             ColumnName(stmt_.get(), column))};
  }
  return std::string(RawText(stmt_.get(), column));
}

std::string Statement::TextOrEmpty(int column) const {
  return std::string(RawText(stmt_.get(), column));
}

Result<std::int64_t> Statement::Int(int column) const {
  sqlite3_stmt* stmt = stmt_.get();
  switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_INTEGER:
      return static_cast<std::int64_t>(sqlite3_column_int64(stmt, column));
    case SQLITE_FLOAT: {
      double value = sqlite3_column_double(stmt, column);
      if (std::trunc(value) == value && std::fabs(value) < 9.2e18) {
        return static_cast<std::int64_t>(value);
      }
      return Error{fmt::format("column {}: converting {} to int64 is not possible",
                               ColumnName(stmt, column), value)};
    }
    case SQLITE_NULL:
      return Error{fmt::format("column {}: converting NULL to int64 is unsupported",
                               ColumnName(stmt, column))};
    default: {
      std::string_view text = RawText(stmt, column);
      std::int64_t value = 0;
      auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
      if (ec != std::errc() || end != text.data() + text.size() || text.empty()) {
        return Error{fmt::format("column {}: converting \"{}\" to int64: invalid syntax",
                                 ColumnName(stmt, column), text)};
      }
      return value;
    }
  }
}

Result<Transaction> Transaction::Begin(sqlite3* db) {
  // IMMEDIATE takes the write lock up front, so the busy timeout applies instead of a
  // deadlock error when another process writes at the same time.
  if (Status begun = ExecScript(db, "BEGIN IMMEDIATE"); !begun) return begun.error();
  return Transaction(db);
}

Transaction::~Transaction() {
  if (open_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

Status Transaction::Commit() {
  Status committed = ExecScript(db_, "COMMIT");
  // A failed COMMIT may leave the transaction open; the destructor then rolls it back.
  if (committed || sqlite3_get_autocommit(db_)) open_ = false;
  return committed;
}

}  // namespace pellory::storage
