#pragma once
// One logged-in MySQL connection with the settings every session uses: utf8mb4, one statement
// per request, no LOCAL INFILE, TLS as the session's mode asks, the server's time zone, a time
// limit on log-in and on a peer that goes silent, READ ONLY transactions for read-only sessions.

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mysql/connection_params.h"
#include "mysql/handles.h"
#include "mysql/result_stream.h"
#include "util/result.h"

namespace pellory::mysql {

// Shuts a connection's socket down from another thread, so that a call blocked on a server that
// stopped answering returns at once. Shared with stop watches; once the connection closed, a cut
// does nothing (the descriptor number may belong to someone else by then).
class SocketCut {
 public:
  explicit SocketCut(int fd) : fd_(fd) {}
  void Cut();
  void Forget();

 private:
  std::mutex mutex_;
  int fd_;
};

// What a text of several statements did, statement by statement.
struct BatchOutcome {
  std::vector<unsigned> statuses;  // the server status after each statement that finished
  Status failure = Ok();           // the error that stopped the rest, if any
};

// The TLS protocol and cipher of a connection; both empty when it is not encrypted.
struct TlsState {
  std::string version;  // "TLSv1.3"
  std::string cipher;   // "TLS_AES_256_GCM_SHA384"
};

class Connection {
 public:
  static Result<std::unique_ptr<Connection>> Open(const ConnectionParams& params);
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // For cutting the connection off from another thread (see SocketCut).
  std::shared_ptr<SocketCut> socket_cut() const { return cut_; }

  unsigned long thread_id() const { return mysql_thread_id(handle_.get()); }
  // The library's handle, for the prepared-statement API that the dump reads its rows with.
  MYSQL* native_handle() const { return handle_.get(); }

  Status Ping();

  TlsState tls() const;
  // False when the server closed the connection or sent something unasked (an idle connection
  // after a server restart): seen without a round trip.
  bool PeerStillThere() const;

  // Runs a statement for its effect; a result set it returns is read and dropped.
  Result<std::uint64_t> Execute(std::string_view sql);

  // Runs a statement and streams its rows. Only one stream may be open at a time.
  Result<ResultStream> Query(std::string_view sql);

  // Runs a statement whose results are read one at a time: the first here, the others with
  // NextResult once the current one's rows are read (a CALL gives several). A result without
  // rows is a stream without columns; affected_rows() then holds its count.
  Result<ResultStream> QueryFirst(std::string_view sql);
  // The statement's next result, or nullopt after the last one.
  Result<std::optional<ResultStream>> NextResult();
  std::uint64_t affected_rows() const;
  // The status flags of the server's last answer (SERVER_STATUS_IN_TRANS, …).
  unsigned server_status() const;
  // Makes `database` the default database (the protocol's own command, no statement text).
  Status SelectDatabase(const std::string& database);
  // True when the server closed the connection (or killed it) while it sat idle: the next
  // statement would fail on it. Costs a round trip only when the server sent something.
  bool PeerClosed();
  // Runs a text of several statements (the connection was opened with multi_statements) and
  // reads every result; the server stops at the first statement that fails.
  BatchOutcome ExecuteBatch(std::string_view sql);

  // A single-quoted SQL literal, escaped by the client library for this connection.
  std::string Quote(std::string_view value);

  // True after a client-side error (lost connection and the like): not fit for reuse.
  bool broken() const;

  // True once a statement changed the session (current database, variables, an open
  // transaction, table locks, temporary tables…) as the server reports it, or when the caller
  // said so: such a connection is not handed to later work.
  bool session_changed() const { return session_changed_; }
  void MarkSessionChanged() { session_changed_ = true; }

  // Ends what the session holds on the server (user locks, transactions, temporary tables) and
  // waits for the answer; a plain close leaves that to the server's own time, after the caller
  // already went on.
  void ResetSession();

  explicit Connection(MysqlHandle handle);

 private:
  Status Prepare(const ConnectionParams& params);

  MysqlHandle handle_;
  std::shared_ptr<SocketCut> cut_;
  bool session_changed_ = false;
  // The server could not be asked to report every session change (an old server): every
  // statement run for its effect then counts as one.
  bool untracked_ = false;
};

}  // namespace pellory::mysql
