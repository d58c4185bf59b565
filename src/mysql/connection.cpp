#include "mysql/connection.h"

#include <mariadb/errmsg.h>

namespace pellory::mysql {
namespace {

Error LastError(MYSQL* handle) {
  return Error{mysql_error(handle)};
}

}  // namespace

Result<std::unique_ptr<Connection>> Connection::Open(const ConnectionParams& params) {
  MysqlHandle handle(mysql_init(nullptr));
  if (!handle) return Error{"out of memory"};
  MYSQL* h = handle.get();
  unsigned int off = 0;
  mysql_optionsv(h, MYSQL_OPT_LOCAL_INFILE, &off);
  mysql_optionsv(h, MYSQL_SET_CHARSET_NAME, "utf8mb4");
  // TIMESTAMP values then come back as stored, with no zone shift.
  mysql_optionsv(h, MYSQL_INIT_COMMAND, "SET time_zone='+00:00'");
  const char* host = nullptr;
  const char* socket = nullptr;
  if (!params.unix_socket.empty()) {
    unsigned int protocol = MYSQL_PROTOCOL_SOCKET;
    mysql_optionsv(h, MYSQL_OPT_PROTOCOL, &protocol);
    socket = params.unix_socket.c_str();
  } else {
    // The library would take "localhost" as its default Unix socket; the session asks for TCP.
    unsigned int protocol = MYSQL_PROTOCOL_TCP;
    mysql_optionsv(h, MYSQL_OPT_PROTOCOL, &protocol);
    host = params.host.c_str();
  }
  const char* database = params.database.empty() ? nullptr : params.database.c_str();
  // No CLIENT_MULTI_STATEMENTS: the server refuses several statements in one text.
  if (mysql_real_connect(h, host, params.user.c_str(), params.password.c_str(), database,
                         params.port, socket, 0) == nullptr) {
    return LastError(h);
  }
  return std::make_unique<Connection>(std::move(handle));
}

Status Connection::Ping() {
  if (mysql_ping(handle_.get()) != 0) return LastError(handle_.get());
  return Ok();
}

Result<std::uint64_t> Connection::Execute(std::string_view sql) {
  MYSQL* h = handle_.get();
  if (mysql_real_query(h, sql.data(), sql.size()) != 0) return LastError(h);
  std::uint64_t affected = 0;
  if (mysql_field_count(h) == 0) {
    affected = static_cast<std::uint64_t>(mysql_affected_rows(h));
  } else {
    ResultHandle rows(mysql_use_result(h));
    if (!rows) return LastError(h);
    while (mysql_fetch_row(rows.get()) != nullptr) {
    }
    if (mysql_errno(h) != 0) return LastError(h);
  }
  if (Status rest = ReadRemainingResults(h); !rest.ok()) return rest.error();
  return affected;
}

Result<ResultStream> Connection::Query(std::string_view sql) {
  MYSQL* h = handle_.get();
  if (mysql_real_query(h, sql.data(), sql.size()) != 0) return LastError(h);
  ResultHandle rows(mysql_use_result(h));
  if (!rows) {
    if (mysql_errno(h) != 0) return LastError(h);
    if (Status rest = ReadRemainingResults(h); !rest.ok()) return rest.error();
    // A statement without a result set gives an empty one.
    return ResultStream(h, ResultHandle(nullptr));
  }
  return ResultStream(h, std::move(rows));
}

std::string Connection::Quote(std::string_view value) {
  std::string out(value.size() * 2 + 3, '\0');
  out[0] = '\'';
  unsigned long n =
      mysql_real_escape_string(handle_.get(), out.data() + 1, value.data(), value.size());
  out.resize(n + 1);
  out.push_back('\'');
  return out;
}

bool Connection::broken() const {
  unsigned code = mysql_errno(handle_.get());
  return code >= CR_MIN_ERROR && code <= CR_MAX_ERROR;
}

}  // namespace pellory::mysql
