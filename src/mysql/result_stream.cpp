#include "mysql/result_stream.h"

#include <sys/socket.h>

#include <mariadb/errmsg.h>

namespace pellory::mysql {

void NoteSessionState(MYSQL* connection, bool& changed) {
  unsigned int status = 0;
  // A status that cannot be read counts as a change. The flag is raised here but not lowered, so a
  // change seen after one result survives the checks after later ones.
  if (mariadb_get_infov(connection, MARIADB_CONNECTION_SERVER_STATUS, &status) != 0) {
    changed = true;
    return;
  }
  if ((status & SERVER_SESSION_STATE_CHANGED) != 0 || (status & SERVER_STATUS_IN_TRANS) != 0 ||
      (status & SERVER_STATUS_AUTOCOMMIT) == 0) {
    changed = true;
  }
}

Status ReadRemainingResults(MYSQL* connection, bool& session_changed) {
  while (mysql_more_results(connection)) {
    int status = mysql_next_result(connection);
    // mysql_next_result gives 0 for another result, -1 for none and a positive number for an
    // error.
    if (status > 0) return Error{mysql_error(connection)};
    if (status < 0) break;
    ResultHandle extra(mysql_use_result(connection));
    if (extra) {
      while (mysql_fetch_row(extra.get()) != nullptr) {
      }
    }
    NoteSessionState(connection, session_changed);
    // A null row means either the end or a failed read; the error number tells them apart.
    if (mysql_errno(connection) != 0) return Error{mysql_error(connection)};
  }
  return Ok();
}

ResultStream::ResultStream(MYSQL* connection, ResultHandle result, bool& session_changed, Rest rest)
    : connection_(connection),
      session_changed_(&session_changed),
      rest_(rest),
      result_(std::move(result)) {
  if (!result_) return;
  unsigned count = mysql_num_fields(result_.get());
  MYSQL_FIELD* fields = mysql_fetch_fields(result_.get());
  columns_.reserve(count);
  for (unsigned i = 0; i < count; ++i) {
    const MYSQL_FIELD& f = fields[i];
    columns_.push_back(ColumnInfo{std::string(f.name, f.name_length), f.type,
                                  (f.flags & UNSIGNED_FLAG) != 0, f.charsetnr, f.flags});
  }
}

Result<bool> ResultStream::Next() {
  if (!result_) return false;
  row_ = mysql_fetch_row(result_.get());
  if (row_ == nullptr) {
    lengths_ = nullptr;
    if (mysql_errno(connection_) != 0) return Error{mysql_error(connection_)};
    NoteSessionState(connection_, *session_changed_);
    result_.reset();
    if (rest_ == Rest::kKeep) return false;
    if (Status rest = ReadRemainingResults(connection_, *session_changed_); !rest.ok()) {
      return rest.error();
    }
    return false;
  }
  lengths_ = mysql_fetch_lengths(result_.get());
  return true;
}

std::optional<std::string_view> ResultStream::value(std::size_t index) const {
  if (row_ == nullptr || row_[index] == nullptr) return std::nullopt;
  // The length comes from the server's lengths, since a value may contain zero bytes.
  return std::string_view(row_[index], lengths_[index]);
}

void ResultStream::Abandon() {
  // Freeing an unfinished result reads it to its end; with the socket shut down that read
  // fails at once instead of pulling the remaining rows. A zero linger makes the close a reset,
  // so a server blocked writing into our full buffer is released at once.
  int fd = static_cast<int>(mysql_get_socket(connection_));
  if (fd >= 0) {
    linger reset{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    ::shutdown(fd, SHUT_RDWR);
  }
  result_.reset();
  row_ = nullptr;
  lengths_ = nullptr;
}

void ResultStream::CapRowBytes(unsigned long bytes) {
  if (bytes == 0) {
    if (cap_ != 0) connection_->net.max_packet_size = uncapped_;
    cap_ = 0;
    return;
  }
  if (cap_ == 0) uncapped_ = connection_->net.max_packet_size;
  cap_ = bytes;
  connection_->net.max_packet_size = bytes;
}

bool ResultStream::RowTooLarge() const {
  // The library reports a row over the cap as a lost connection (it closes it); what tells the
  // two apart is its read buffer, which had grown to the cap.
  unsigned code = mysql_errno(connection_);
  return cap_ != 0 && (code == CR_SERVER_LOST || code == CR_NET_PACKET_TOO_LARGE) &&
         connection_->net.max_packet >= cap_;
}

}  // namespace pellory::mysql
