#pragma once
// A scriptable stand-in for a MySQL server, for what a real one will not do: a log-in switched
// to a named plugin, a result that stalls, a lone EOF, a broken packet. It speaks the classic
// protocol (4.1 packets, EOF after column definitions and rows). Each accepted connection runs
// the test's script on a thread of its own with a blocking socket; the destructor shuts every
// socket down, so a script that stalls ends with the server.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

namespace pellory::testing {

// What the client sent in its handshake response.
struct FakeLogin {
  std::uint32_t capabilities = 0;
  std::string user;
  std::string auth_response;
  std::string database;
  std::string plugin;
};

struct FakeColumn {
  std::string name;
  std::uint8_t type = 0xfd;    // VAR_STRING
  std::uint16_t charset = 45;  // utf8mb4_general_ci
};

// One connection as the script sees it. Every call blocks; a failed read or write (the client
// went away, the server is stopping) makes the calls return false / nullopt from then on.
class FakeMysqlServer;

class FakeMysqlConnection {
 public:
  static constexpr std::uint16_t kAutocommit = 0x0002;  // SERVER_STATUS_AUTOCOMMIT

  FakeMysqlConnection(boost::asio::ip::tcp::socket socket, std::uint32_t connection_id,
                      FakeMysqlServer& server);

  std::uint32_t connection_id() const { return connection_id_; }

  // Handshake v10 offering `plugin` with a 20-byte scramble; the sequence starts at 0.
  bool SendGreeting(std::string_view plugin = "mysql_native_password");
  // Reads the client's handshake response.
  std::optional<FakeLogin> ReadLogin();
  // Asks the client to answer again with `plugin`; `data` is sent as the plugin's data.
  bool SendAuthSwitch(std::string_view plugin, std::string_view data);
  // Greeting, handshake response, OK: a log-in that accepts anyone.
  std::optional<FakeLogin> AcceptLogin();

  // The next packet's payload (a command: its first byte is the command code).
  std::optional<std::string> ReadPacket();
  // Reads a command; gives the statement text of COM_QUERY, "" for other commands (after
  // answering COM_PING with OK), nullopt when the client closed or sent COM_QUIT.
  std::optional<std::string> ReadQuery();

  bool SendOk(std::uint64_t affected_rows = 0, std::uint16_t status = kAutocommit);
  bool SendErr(std::uint16_t code, std::string_view sql_state, std::string_view message);
  // A lone EOF packet (0xFE, no warnings, `status`).
  bool SendEof(std::uint16_t status = kAutocommit);
  // Column count, definitions and the EOF after them.
  bool SendColumns(const std::vector<FakeColumn>& columns);
  // One text-protocol row; nullopt cells are SQL NULL.
  bool SendRow(const std::vector<std::optional<std::string>>& cells);
  // A whole result set: columns, rows, final EOF.
  bool SendResult(const std::vector<FakeColumn>& columns,
                  const std::vector<std::vector<std::optional<std::string>>>& rows);
  // A packet with this payload and the next sequence number.
  bool SendPacket(std::string_view payload);
  // Bytes as they are, no header: for broken packets.
  bool SendRaw(std::string_view bytes);

  // Blocks until the client closes or the server stops, answering nothing.
  void Stall();
  // Closes the socket now.
  void Close();

  // For the server: ends blocking calls from another thread.
  void Shutdown();

 private:
  bool ReadExact(char* data, std::size_t size);

  boost::asio::ip::tcp::socket socket_;
  std::mutex socket_mutex_;  // Close and Shutdown come from different threads
  std::uint32_t connection_id_;
  FakeMysqlServer& server_;
  std::uint8_t sequence_ = 0;
  std::string scramble_;
};

class FakeMysqlServer {
 public:
  using Script = std::function<void(FakeMysqlConnection&)>;
  // Each connection runs `script`; the connection closes when it returns.
  explicit FakeMysqlServer(Script script);
  ~FakeMysqlServer();
  FakeMysqlServer(const FakeMysqlServer&) = delete;
  FakeMysqlServer& operator=(const FakeMysqlServer&) = delete;

  unsigned port() const;
  // Connections accepted so far.
  int connection_count() const { return accepted_.load(); }
  // Statements every connection read through ReadQuery, in order of arrival.
  std::vector<std::string> queries() const;
  // Waits (bounded) until `done(queries())` holds; false when it did not.
  bool WaitForQueries(const std::function<bool(const std::vector<std::string>&)>& done);

 private:
  friend class FakeMysqlConnection;
  void Accept();
  void Record(std::string query);

  Script script_;
  boost::asio::io_context io_;
  boost::asio::ip::tcp::acceptor acceptor_;
  std::atomic<bool> stopping_{false};
  std::atomic<int> accepted_{0};
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> queries_;
  std::vector<std::shared_ptr<FakeMysqlConnection>> connections_;
  std::vector<std::thread> threads_;
  std::thread acceptor_thread_;
};

// Scripts for the common shapes. `on_query` answers each statement; the default answers
// anything with OK.
using FakeQueryHandler = std::function<bool(FakeMysqlConnection&, const std::string& query)>;
FakeMysqlServer::Script FakeLoginThen(FakeQueryHandler on_query);

}  // namespace pellory::testing
