#include "mysql/connection.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>

#include <fmt/format.h>
#include <mariadb/errmsg.h>

#include "mysql/sha2_auth.h"

namespace pellory::mysql {
namespace {

Error LastError(MYSQL* handle) {
  return Error{mysql_error(handle)};
}

// A server that stops answering mid-statement (a host that drops packets) is noticed by the
// kernel within about half a minute, while a server busy with a long statement still is not.
void LimitSilentPeer(MYSQL* handle) {
  int fd = static_cast<int>(mysql_get_socket(handle));
  if (fd < 0) return;
  int on = 1, idle = 15, interval = 5, probes = 3;
  unsigned user_timeout_ms = 45000;
  ::setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
  ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle);
  ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval);
  ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &probes, sizeof probes);
  ::setsockopt(fd, IPPROTO_TCP, TCP_USER_TIMEOUT, &user_timeout_ms, sizeof user_timeout_ms);
}

// The login methods the client agrees to, whatever the server asks for. mysql_clear_password
// hands the password over as it is, so it is allowed only where TLS with a checked certificate
// is certain before the first byte of the log-in (Verify CA, Verify identity); PAM's "dialog"
// and the other plugins are never used.
constexpr const char* kAuthPlugins =
    "mysql_native_password,caching_sha2_password,sha256_password,client_ed25519";
constexpr const char* kAuthPluginsWithClearText =
    "mysql_native_password,caching_sha2_password,sha256_password,client_ed25519,"
    "mysql_clear_password";

bool CertificateChecked(TlsMode mode) {
  return mode == TlsMode::kVerifyCa || mode == TlsMode::kVerifyIdentity;
}

// The library's refusal does not reliably name the plugin the server asked for; say what is
// allowed instead.
Error LoginError(MYSQL* handle, const ConnectionParams& params) {
  if (mysql_errno(handle) != CR_PLUGIN_NOT_ALLOWED) return LastError(handle);
  return Error{fmt::format(
      "the server asked for a login method Pellory does not allow, and the log-in stopped "
      "without answering it (allowed: {}; mysql_clear_password, which sends the password as "
      "plain text, only with TLS mode Verify CA or Verify identity; TLS mode is {})",
      "mysql_native_password, caching_sha2_password, sha256_password, client_ed25519",
      TlsModeLabel(params.tls.mode))};
}

void ApplyTls(MYSQL* handle, const TlsSettings& tls) {
  my_bool off = 0;
  if (tls.mode == TlsMode::kDisabled) {
    // The library's default, said explicitly.
    mysql_optionsv(handle, MYSQL_OPT_SSL_ENFORCE, &off);
    return;
  }
  const char* cert = tls.cert_file.empty() ? nullptr : tls.cert_file.c_str();
  const char* key = tls.key_file.empty() ? nullptr : tls.key_file.c_str();
  // Preferred: TLS when the server offers it, no check of its certificate. The stricter modes
  // checked the certificate in PinServerCertificate; the pin also makes the library refuse a
  // server that offers no TLS before it sends anything.
  mysql_ssl_set(handle, key, cert, nullptr, nullptr, nullptr);
  mysql_optionsv(handle, MYSQL_OPT_SSL_VERIFY_SERVER_CERT, &off);
  if (tls.mode != TlsMode::kPreferred) {
    mysql_optionsv(handle, MARIADB_OPT_TLS_PEER_FP, tls.pinned_sha1.c_str());
  }
}

}  // namespace

void SocketCut::Cut() {
  std::lock_guard lock(mutex_);
  if (fd_ < 0) return;
  // A zero linger makes the later close a reset, so a server blocked writing to us is freed too.
  linger reset{1, 0};
  ::setsockopt(fd_, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
  ::shutdown(fd_, SHUT_RDWR);
}

void SocketCut::Forget() {
  std::lock_guard lock(mutex_);
  fd_ = -1;
}

Connection::Connection(MysqlHandle handle)
    : handle_(std::move(handle)),
      cut_(std::make_shared<SocketCut>(static_cast<int>(mysql_get_socket(handle_.get())))) {}

Connection::~Connection() {
  // Before the handle closes its descriptor.
  cut_->Forget();
}

Result<std::unique_ptr<Connection>> Connection::Open(const ConnectionParams& params) {
  MysqlHandle handle(mysql_init(nullptr));
  if (!handle) return Error{"out of memory"};
  MYSQL* h = handle.get();
  unsigned int off = 0;
  mysql_optionsv(h, MYSQL_OPT_LOCAL_INFILE, &off);
  mysql_optionsv(h, MYSQL_SET_CHARSET_NAME, "utf8mb4");
  unsigned int connect_timeout = params.connect_timeout_seconds;
  mysql_optionsv(h, MYSQL_OPT_CONNECT_TIMEOUT, &connect_timeout);
  if (params.tls.mode != TlsMode::kPreferred && params.tls.mode != TlsMode::kDisabled &&
      params.tls.pinned_sha1.empty()) {
    return Error{"TLS: the server certificate was not checked before logging in"};
  }
  ApplyTls(h, params.tls);
  mysql_optionsv(h, MARIADB_OPT_RESTRICTED_AUTH,
                 CertificateChecked(params.tls.mode) ? kAuthPluginsWithClearText : kAuthPlugins);
  if (params.io_timeout_seconds > 0) {
    unsigned int io_timeout = params.io_timeout_seconds;
    mysql_optionsv(h, MYSQL_OPT_READ_TIMEOUT, &io_timeout);
    mysql_optionsv(h, MYSQL_OPT_WRITE_TIMEOUT, &io_timeout);
  }
  const char* host = nullptr;
  const char* socket = nullptr;
  bool tcp = params.unix_socket.empty();
  if (!tcp) {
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
  // Without CLIENT_MULTI_STATEMENTS the server refuses several statements in one text.
  const unsigned long flags = params.multi_statements ? CLIENT_MULTI_STATEMENTS : 0;
  Sha2LoginScope login(h, params.allow_public_key_retrieval);
  if (mysql_real_connect(h, host, params.user.c_str(), params.password.c_str(), database,
                         params.port, socket, flags) == nullptr) {
    if (!login.error().empty()) return Error{login.error()};
    return LoginError(h, params);
  }
  if (tcp) LimitSilentPeer(h);
  auto connection = std::make_unique<Connection>(std::move(handle));
  if (Status prepared = connection->Prepare(params); !prepared.ok()) return prepared.error();
  return connection;
}

Status Connection::Prepare(const ConnectionParams& params) {
  // The session keeps the server's time zone, so TIMESTAMPs and NOW() read as `mariadb` shows
  // them. The server is asked to flag every change of session state, so a changed connection is
  // never reused; a server that cannot track it marks every statement as a change.
  if (!Execute("SET session_track_state_change=ON, session_track_transaction_info='STATE'").ok()) {
    untracked_ = true;
  }
  if (params.read_only) {
    if (auto guarded = Execute("SET SESSION TRANSACTION READ ONLY"); !guarded.ok()) {
      return guarded.error();
    }
  }
  session_changed_ = false;
  return Ok();
}

TlsState Connection::tls() const {
  TlsState state;
  const char* version = nullptr;
  if (mariadb_get_infov(handle_.get(), MARIADB_CONNECTION_TLS_VERSION, &version) == 0 &&
      version != nullptr) {
    state.version = version;
  }
  if (const char* cipher = mysql_get_ssl_cipher(handle_.get()); cipher != nullptr) {
    state.cipher = cipher;
  }
  return state;
}

Status Connection::Ping() {
  if (mysql_ping(handle_.get()) != 0) return LastError(handle_.get());
  return Ok();
}

bool Connection::PeerStillThere() const {
  pollfd watched{static_cast<int>(mysql_get_socket(handle_.get())), POLLIN | POLLRDHUP, 0};
  if (watched.fd < 0) return false;
  return ::poll(&watched, 1, 0) == 0;
}

Result<std::uint64_t> Connection::Execute(std::string_view sql) {
  MYSQL* h = handle_.get();
  if (untracked_) session_changed_ = true;
  if (mysql_real_query(h, sql.data(), sql.size()) != 0) return LastError(h);
  std::uint64_t affected = 0;
  // The status is current only once an OK or end-of-rows packet was read; before the rows it
  // is still the previous statement's.
  if (mysql_field_count(h) == 0) {
    NoteSessionState(h, session_changed_);
    affected = static_cast<std::uint64_t>(mysql_affected_rows(h));
  } else {
    ResultHandle rows(mysql_use_result(h));
    if (!rows) return LastError(h);
    while (mysql_fetch_row(rows.get()) != nullptr) {
    }
    if (mysql_errno(h) != 0) return LastError(h);
    NoteSessionState(h, session_changed_);
  }
  if (Status rest = ReadRemainingResults(h, session_changed_); !rest.ok()) return rest.error();
  return affected;
}

Result<ResultStream> Connection::Query(std::string_view sql) {
  MYSQL* h = handle_.get();
  if (mysql_real_query(h, sql.data(), sql.size()) != 0) return LastError(h);
  ResultHandle rows(mysql_use_result(h));
  if (!rows) {
    if (mysql_errno(h) != 0) return LastError(h);
    NoteSessionState(h, session_changed_);
    if (Status rest = ReadRemainingResults(h, session_changed_); !rest.ok()) return rest.error();
    // A statement without a result set gives an empty one.
    return ResultStream(h, ResultHandle(nullptr), session_changed_);
  }
  return ResultStream(h, std::move(rows), session_changed_);
}

Result<ResultStream> Connection::QueryFirst(std::string_view sql) {
  MYSQL* h = handle_.get();
  if (mysql_real_query(h, sql.data(), sql.size()) != 0) return LastError(h);
  ResultHandle rows(mysql_use_result(h));
  if (!rows && mysql_errno(h) != 0) return LastError(h);
  return ResultStream(h, std::move(rows), session_changed_, ResultStream::Rest::kKeep);
}

Result<std::optional<ResultStream>> Connection::NextResult() {
  MYSQL* h = handle_.get();
  if (!mysql_more_results(h)) return std::optional<ResultStream>();
  int status = mysql_next_result(h);
  if (status > 0) return LastError(h);
  if (status < 0) return std::optional<ResultStream>();
  ResultHandle rows(mysql_use_result(h));
  if (!rows && mysql_errno(h) != 0) return LastError(h);
  return std::optional<ResultStream>(
      ResultStream(h, std::move(rows), session_changed_, ResultStream::Rest::kKeep));
}

std::uint64_t Connection::affected_rows() const {
  my_ulonglong affected = mysql_affected_rows(handle_.get());
  return affected == static_cast<my_ulonglong>(-1) ? 0 : static_cast<std::uint64_t>(affected);
}

BatchOutcome Connection::ExecuteBatch(std::string_view sql) {
  MYSQL* h = handle_.get();
  session_changed_ = true;
  BatchOutcome outcome;
  int next = mysql_real_query(h, sql.data(), sql.size());
  while (next == 0) {
    if (mysql_field_count(h) != 0) {
      ResultHandle rows(mysql_use_result(h));
      if (!rows) break;
      while (mysql_fetch_row(rows.get()) != nullptr) {
      }
      if (mysql_errno(h) != 0) break;
    }
    outcome.statuses.push_back(server_status());
    if (!mysql_more_results(h)) return outcome;
    next = mysql_next_result(h);
  }
  outcome.failure = LastError(h);
  return outcome;
}

unsigned Connection::server_status() const {
  unsigned int status = 0;
  mariadb_get_infov(handle_.get(), MARIADB_CONNECTION_SERVER_STATUS, &status);
  return status;
}

Status Connection::SelectDatabase(const std::string& database) {
  if (mysql_select_db(handle_.get(), database.c_str()) != 0) return LastError(handle_.get());
  return Ok();
}

bool Connection::PeerClosed() {
  int fd = static_cast<int>(mysql_get_socket(handle_.get()));
  if (fd < 0) return true;
  pollfd idle{fd, POLLIN | POLLRDHUP, 0};
  // Nothing is due from the server between statements, so an idle socket is the common case
  // and costs no round trip.
  int ready = ::poll(&idle, 1, 0);
  if (ready == 0) return false;
  if (ready < 0 || (idle.revents & (POLLERR | POLLHUP | POLLRDHUP | POLLNVAL)) != 0) return true;
  char byte = 0;
  if (::recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT) <= 0) return true;
  // Bytes nobody asked for: a kill's error packet, or TLS records the library reads itself.
  return mysql_ping(handle_.get()) != 0;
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

void Connection::ResetSession() {
  // A failed reset is not reported: the connection closes next either way.
  mysql_reset_connection(handle_.get());
}

bool Connection::broken() const {
  unsigned code = mysql_errno(handle_.get());
  return code >= CR_MIN_ERROR && code <= CR_MAX_ERROR;
}

}  // namespace pellory::mysql
