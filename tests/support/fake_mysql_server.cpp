/*
 * Plays the server side of the MySQL client/server protocol on a loopback port, so that a client
 * can log in and get scripted answers. FakeMysqlServer accepts on one thread and runs the script
 * on a further thread for each connection. The script drives a FakeMysqlConnection, whose packet
 * methods build a payload and frame it in SendPacket. ReadQuery records query text in the server,
 * which wakes a test blocked in WaitForQueries. mutex_ guards the recorded queries and the
 * connection list, and the destructor unblocks the threads before it joins them.
 */
#include "fake_mysql_server.h"

#include <sys/socket.h>

#include <chrono>

#include <boost/asio/connect.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>

namespace pellory::testing {

namespace net = boost::asio;
using tcp = net::ip::tcp;

namespace {

// 4.1 protocol, secure connection, plugin auth with length-encoded data, transactions,
// multi results: what libmariadb expects of a current server, without TLS or session tracking.
constexpr std::uint32_t kCapabilities =
    0x00000001 | 0x00000002 | 0x00000004 | 0x00000008 | 0x00000200 | 0x00002000 | 0x00008000 |
    0x00010000 | 0x00020000 | 0x00040000 | 0x00080000 | 0x00100000 | 0x00200000;
// Tested against the client's own flags in ReadLogin, where they decide which fields the login
// packet has and how its auth data is measured.
constexpr std::uint32_t kConnectWithDb = 0x00000008;
constexpr std::uint32_t kSecureConnection = 0x00008000;
constexpr std::uint32_t kPluginAuth = 0x00080000;
constexpr std::uint32_t kLenencAuthData = 0x00200000;

// Writes the lowest byte first: 0x0102 in two bytes becomes 02 01. Bits above the given width are
// dropped.
void PutInt(std::string& out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

// Values up to 250 take one byte; 251 becomes fc fb 00. The single byte fb is left out because it
// marks NULL in a row.
void PutLenenc(std::string& out, std::uint64_t value) {
  if (value < 251) {
    PutInt(out, value, 1);
  } else if (value < (1u << 16)) {
    out.push_back('\xfc');
    PutInt(out, value, 2);
  } else if (value < (1u << 24)) {
    out.push_back('\xfd');
    PutInt(out, value, 3);
  } else {
    out.push_back('\xfe');
    PutInt(out, value, 8);
  }
}

void PutLenencText(std::string& out, std::string_view text) {
  PutLenenc(out, text.size());
  out.append(text);
}

// Reads from a handshake response; every read past the end gives empty values.
class Reader {
 public:
  // Keeps only a view, so the packet must outlive the reader.
  explicit Reader(std::string_view data) : data_(data) {}
  std::uint64_t Int(std::size_t bytes) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < bytes && pos_ < data_.size(); ++i, ++pos_) {
      value |= static_cast<std::uint64_t>(static_cast<unsigned char>(data_[pos_])) << (8 * i);
    }
    return value;
  }
  std::uint64_t Lenenc() {
    std::uint64_t first = Int(1);
    if (first == 0xfc) return Int(2);
    if (first == 0xfd) return Int(3);
    if (first == 0xfe) return Int(8);
    return first;
  }
  std::string Bytes(std::uint64_t size) {
    std::size_t n = std::min<std::size_t>(size, data_.size() - pos_);
    std::string out(data_.substr(pos_, n));
    pos_ += n;
    return out;
  }
  std::string NulText() {
    std::size_t end = data_.find('\0', pos_);
    if (end == std::string_view::npos) end = data_.size();
    std::string out(data_.substr(pos_, end - pos_));
    // Steps over the terminator. Without one the text runs to the end of the data, and the
    // position stops there.
    pos_ = std::min(end + 1, data_.size());
    return out;
  }
  void Skip(std::size_t bytes) { pos_ = std::min(pos_ + bytes, data_.size()); }

 private:
  std::string_view data_;
  // Never passes data_.size(); the subtraction in Bytes would wrap otherwise.
  std::size_t pos_ = 0;
};

}  // namespace

FakeMysqlConnection::FakeMysqlConnection(tcp::socket socket, std::uint32_t connection_id,
                                         FakeMysqlServer& server)
    : socket_(std::move(socket)), connection_id_(connection_id), server_(server) {
  // Each packet leaves at once, as a server's would; no 40 ms wait on delayed acknowledgements.
  boost::system::error_code ignored;
  socket_.set_option(tcp::no_delay(true), ignored);
  // A fixed scramble: nothing here checks passwords.
  scramble_ = "abcdefghijklmnopqrst";
}

bool FakeMysqlConnection::SendGreeting(std::string_view plugin) {
  // The greeting opens the exchange, so packet numbering starts again from 0.
  sequence_ = 0;
  std::string p;
  p.push_back('\x0a');
  p.append("8.0.99-fake");
  p.push_back('\0');
  PutInt(p, connection_id_, 4);
  // The 20-byte scramble travels in two parts, 8 bytes here and 12 near the end, each followed by
  // a NUL. The length field between them counts the last NUL too and so holds 21.
  p.append(scramble_.substr(0, 8));
  p.push_back('\0');
  // The capability flags are split as well: the low half 0xa20f goes here and the high half 0x003f
  // after the status.
  PutInt(p, kCapabilities & 0xffff, 2);
  PutInt(p, 45, 1);
  PutInt(p, kAutocommit, 2);
  PutInt(p, kCapabilities >> 16, 2);
  PutInt(p, scramble_.size() + 1, 1);
  p.append(10, '\0');
  p.append(scramble_.substr(8));
  p.push_back('\0');
  p.append(plugin);
  p.push_back('\0');
  return SendPacket(p);
}

std::optional<FakeLogin> FakeMysqlConnection::ReadLogin() {
  auto packet = ReadPacket();
  if (!packet) return std::nullopt;
  Reader r(*packet);
  FakeLogin login;
  login.capabilities = static_cast<std::uint32_t>(r.Int(4));
  r.Skip(4 + 1 + 23);  // max packet size, character set, filler
  login.user = r.NulText();
  // A client may set both flags, so the length-encoded form is tested first. The two agree for
  // short data: a 20-byte response follows the byte 14 (hex) in either form.
  if ((login.capabilities & kLenencAuthData) != 0) {
    login.auth_response = r.Bytes(r.Lenenc());
  } else if ((login.capabilities & kSecureConnection) != 0) {
    login.auth_response = r.Bytes(r.Int(1));
  } else {
    login.auth_response = r.NulText();
  }
  if ((login.capabilities & kConnectWithDb) != 0) login.database = r.NulText();
  if ((login.capabilities & kPluginAuth) != 0) login.plugin = r.NulText();
  return login;
}

// Only sends the request. The client's answer is a packet of its own, to be fetched with
// ReadPacket, which also moves the numbering on.
bool FakeMysqlConnection::SendAuthSwitch(std::string_view plugin, std::string_view data) {
  std::string p;
  p.push_back('\xfe');
  p.append(plugin);
  p.push_back('\0');
  p.append(data);
  return SendPacket(p);
}

// Answers OK whatever the user name or auth data; the returned login lets the script look at what
// the client sent.
std::optional<FakeLogin> FakeMysqlConnection::AcceptLogin() {
  if (!SendGreeting()) return std::nullopt;
  auto login = ReadLogin();
  if (!login || !SendOk()) return std::nullopt;
  return login;
}

std::optional<std::string> FakeMysqlConnection::ReadPacket() {
  char header[4];
  if (!ReadExact(header, sizeof header)) return std::nullopt;
  std::size_t size = static_cast<unsigned char>(header[0]) |
                     static_cast<std::size_t>(static_cast<unsigned char>(header[1])) << 8 |
                     static_cast<std::size_t>(static_cast<unsigned char>(header[2])) << 16;
  // A reply continues the client's numbering: a query numbered 0 is answered from 1 on, and 255
  // wraps to 0.
  sequence_ = static_cast<std::uint8_t>(header[3] + 1);
  std::string payload(size, '\0');
  if (size > 0 && !ReadExact(payload.data(), size)) return std::nullopt;
  return payload;
}

// Gives nullopt when the connection should end (read failure, empty packet or quit) and an empty
// string for a command already answered here. Query text is recorded before the script answers it,
// so WaitForQueries can return while the client is still waiting.
std::optional<std::string> FakeMysqlConnection::ReadQuery() {
  auto packet = ReadPacket();
  if (!packet || packet->empty() || (*packet)[0] == '\x01') return std::nullopt;  // COM_QUIT
  if ((*packet)[0] == '\x03') {
    std::string query = packet->substr(1);
    server_.Record(query);
    return query;
  }
  // COM_PING, COM_INIT_DB, COM_RESET_CONNECTION and the like: all answered with OK.
  if (!SendOk()) return std::nullopt;
  return std::string();
}

bool FakeMysqlConnection::SendOk(std::uint64_t affected_rows, std::uint16_t status) {
  std::string p(1, '\0');
  PutLenenc(p, affected_rows);
  PutLenenc(p, 0);  // last insert id
  PutInt(p, status, 2);
  PutInt(p, 0, 2);  // warnings
  return SendPacket(p);
}

bool FakeMysqlConnection::SendErr(std::uint16_t code, std::string_view sql_state,
                                  std::string_view message) {
  std::string p(1, '\xff');
  PutInt(p, code, 2);
  p.push_back('#');
  // The client takes five characters after the '#' as the state, so a shorter sql_state would
  // swallow the start of the message.
  p.append(sql_state.substr(0, 5));
  p.append(message);
  return SendPacket(p);
}

// The announced capabilities lack the flag that does away with EOF packets, so the column list and
// the rows each end with one.
bool FakeMysqlConnection::SendEof(std::uint16_t status) {
  std::string p(1, '\xfe');
  PutInt(p, 0, 2);
  PutInt(p, status, 2);
  return SendPacket(p);
}

bool FakeMysqlConnection::SendColumns(const std::vector<FakeColumn>& columns) {
  std::string count;
  PutLenenc(count, columns.size());
  if (!SendPacket(count)) return false;
  for (const FakeColumn& column : columns) {
    std::string p;
    PutLenencText(p, "def");
    PutLenencText(p, "");  // schema
    PutLenencText(p, "");  // table
    PutLenencText(p, "");  // original table
    PutLenencText(p, column.name);
    PutLenencText(p, column.name);
    // The length of the fixed fields that follow: 2 + 4 + 1 + 2 + 1 + 2 = 12 bytes. It has to
    // change with them.
    PutLenenc(p, 0x0c);
    PutInt(p, column.charset, 2);
    PutInt(p, 1024, 4);  // display length
    PutInt(p, column.type, 1);
    PutInt(p, 0, 2);  // flags
    PutInt(p, 0, 1);  // decimals
    PutInt(p, 0, 2);
    if (!SendPacket(p)) return false;
  }
  return SendEof();
}

// A row has no cell count, so cells must match the columns sent before. The cells "ab" and NULL
// become 02 61 62 fb, while an empty string is a single 00.
bool FakeMysqlConnection::SendRow(const std::vector<std::optional<std::string>>& cells) {
  std::string p;
  for (const auto& cell : cells) {
    if (cell) {
      PutLenencText(p, *cell);
    } else {
      p.push_back('\xfb');
    }
  }
  return SendPacket(p);
}

bool FakeMysqlConnection::SendResult(
    const std::vector<FakeColumn>& columns,
    const std::vector<std::vector<std::optional<std::string>>>& rows) {
  if (!SendColumns(columns)) return false;
  for (const auto& row : rows) {
    if (!SendRow(row)) return false;
  }
  return SendEof();
}

// Puts the 3-byte length and the running number before the payload: five bytes sent as number 1
// start with 05 00 00 01.
bool FakeMysqlConnection::SendPacket(std::string_view payload) {
  std::string packet;
  PutInt(packet, payload.size(), 3);
  packet.push_back(static_cast<char>(sequence_++));
  packet.append(payload);
  return SendRaw(packet);
}

// Adds no header and leaves sequence_ alone, so a script can also send part of a packet.
bool FakeMysqlConnection::SendRaw(std::string_view bytes) {
  boost::system::error_code ec;
  net::write(socket_, net::buffer(bytes.data(), bytes.size()), ec);
  return !ec;
}

// Reads and drops input without answering, until the client disconnects or Shutdown makes the read
// fail.
void FakeMysqlConnection::Stall() {
  char sink[512];
  boost::system::error_code ec;
  while (!ec) socket_.read_some(net::buffer(sink), ec);
}

void FakeMysqlConnection::Close() {
  std::lock_guard lock(socket_mutex_);
  boost::system::error_code ignored;
  socket_.close(ignored);
}

// Called from the server's destructor while the script's thread may be blocked in a read, which a
// shutdown wakes. The lock shared with Close and the is_open test keep it off a descriptor that is
// already closed.
void FakeMysqlConnection::Shutdown() {
  std::lock_guard lock(socket_mutex_);
  if (socket_.is_open()) ::shutdown(socket_.native_handle(), SHUT_RDWR);
}

bool FakeMysqlConnection::ReadExact(char* data, std::size_t size) {
  boost::system::error_code ec;
  net::read(socket_, net::buffer(data, size), ec);
  return !ec;
}

FakeMysqlServer::FakeMysqlServer(Script script)
    : script_(std::move(script)),
      acceptor_(io_, tcp::endpoint(net::ip::make_address_v4("127.0.0.1"), 0)) {
  // Started once the acceptor is bound and listening, so clients can connect as soon as the
  // constructor returns. Port 0 above lets the system choose a free port.
  acceptor_thread_ = std::thread([this] { Accept(); });
}

// The order matters: stopping_ is set before the wake-up connection, or Accept would run the
// script on it. With the acceptor thread joined, no connection can be added behind the shutdown
// loop.
FakeMysqlServer::~FakeMysqlServer() {
  // A blocking accept does not wake when the acceptor closes; a last connection wakes it.
  stopping_ = true;
  boost::system::error_code ignored;
  {
    tcp::socket wake(io_);
    wake.connect(acceptor_.local_endpoint(), ignored);
    acceptor_thread_.join();
  }
  acceptor_.close(ignored);
  {
    std::lock_guard lock(mutex_);
    for (auto& connection : connections_) connection->Shutdown();
  }
  // Joined without holding mutex_, because a script that is still finishing may need it in Record.
  for (auto& thread : threads_) thread.join();
}

unsigned FakeMysqlServer::port() const {
  return acceptor_.local_endpoint().port();
}

std::vector<std::string> FakeMysqlServer::queries() const {
  std::lock_guard lock(mutex_);
  return queries_;
}

// Tests the queries already recorded first, then again after each new one, and gives false after
// 20 seconds. The predicate runs with mutex_ held, so it must not call queries().
bool FakeMysqlServer::WaitForQueries(
    const std::function<bool(const std::vector<std::string>&)>& done) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, std::chrono::seconds(20), [&] { return done(queries_); });
}

void FakeMysqlServer::Record(std::string query) {
  {
    std::lock_guard lock(mutex_);
    queries_.push_back(std::move(query));
  }
  changed_.notify_all();
}

void FakeMysqlServer::Accept() {
  for (;;) {
    boost::system::error_code ec;
    tcp::socket socket(io_);
    acceptor_.accept(socket, ec);
    if (ec || stopping_) return;
    int id = ++accepted_;
    // Connection ids count up from 101.
    auto connection = std::make_shared<FakeMysqlConnection>(std::move(socket), 100 + id, *this);
    // Held until the thread is listed too, so a fast script waits in Record until then. The list
    // keeps the connection object alive after its script has ended and closed the socket.
    std::lock_guard lock(mutex_);
    connections_.push_back(connection);
    threads_.emplace_back([this, connection] {
      script_(*connection);
      connection->Close();
    });
  }
}

// Builds a script that logs the client in and then passes each query to the handler. A handler
// that returns false ends the script, and with it the connection; without a handler each query
// gets OK.
FakeMysqlServer::Script FakeLoginThen(FakeQueryHandler on_query) {
  return [on_query = std::move(on_query)](FakeMysqlConnection& c) {
    if (!c.AcceptLogin()) return;
    for (;;) {
      auto query = c.ReadQuery();
      if (!query) return;
      if (query->empty()) continue;  // a command already answered
      bool go_on = on_query ? on_query(c, *query) : c.SendOk();
      if (!go_on) return;
    }
  };
}

}  // namespace pellory::testing
