#pragma once
// Thin RAII layer over SQLite for the store: the handle, prepared statements with positional
// parameters, multi-statement scripts and transactions that roll back unless committed.
//
// The store shares one handle between concurrent readers, so every call whose failure text is
// read back runs under the handle's own mutex: the message then belongs to that call.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <sqlite3.h>

#include "util/result.h"

namespace pellory::storage {

struct DatabaseCloser {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using DatabaseHandle = std::unique_ptr<sqlite3, DatabaseCloser>;

struct StatementFinalizer {
  void operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }
};

// Opens (creating when missing) the database file at `path` by its plain path.
Result<DatabaseHandle> OpenDatabase(const std::string& path);

// Runs a script of several statements.
Status ExecScript(sqlite3* db, const char* sql);

class Statement {
 public:
  static Result<Statement> Prepare(sqlite3* db, std::string_view sql);

  // Parameters count from 1. A failed bind is reported by the next Step or Run.
  Statement& Bind(int index, std::string_view text);
  Statement& Bind(int index, std::int64_t value);
  Statement& BindNull(int index);
  // Empty text is written as NULL.
  Statement& BindTextOrNull(int index, std::string_view text);

  // true when a row is ready, false when the statement is done.
  Result<bool> Step();
  // Steps to the end, ignoring rows.
  Status Run();
  // Makes the statement ready to run again with new parameters.
  void Reset();

  // Column readers for the current row; a value that does not fit the wanted type is an error.
  Result<std::string> Text(int column) const;
  std::string TextOrEmpty(int column) const;  // NULL reads as ""
  Result<std::int64_t> Int(int column) const;

 private:
  Statement(sqlite3* db, sqlite3_stmt* stmt) : db_(db), stmt_(stmt) {}
  void NoteBind(int rc);

  sqlite3* db_;
  std::unique_ptr<sqlite3_stmt, StatementFinalizer> stmt_;
  std::optional<Error> bind_error_;
};

// A write transaction; rolled back on destruction unless Commit succeeded.
class Transaction {
 public:
  static Result<Transaction> Begin(sqlite3* db);
  Transaction(Transaction&& other) noexcept : db_(other.db_), open_(other.open_) {
    other.open_ = false;
  }
  Transaction& operator=(Transaction&&) = delete;
  ~Transaction();

  Status Commit();

 private:
  explicit Transaction(sqlite3* db) : db_(db), open_(true) {}
  sqlite3* db_;
  bool open_;
};

// Prepares, binds (bind(Statement&)) and runs one statement that gives no rows.
template <typename BindFn>
Status Execute(sqlite3* db, std::string_view sql, BindFn&& bind) {
  auto stmt = Statement::Prepare(db, sql);
  if (!stmt) return stmt.error();
  bind(*stmt);
  return stmt->Run();
}

// "what: cause", the form of every store error that wraps a database error.
inline Error Wrap(std::string_view what, const Error& cause) {
  return Error{std::string(what) + ": " + cause.message};
}

}  // namespace pellory::storage
