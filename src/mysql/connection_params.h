#pragma once

#include <string>

namespace pellory::mysql {

// Where and as whom a pool's connections log in. A non-empty unix_socket wins over host/port
// (the SSH tunnel hands out a socket path).
struct ConnectionParams {
  std::string host;
  unsigned port = 0;
  std::string unix_socket;
  std::string user;
  std::string password;
  std::string database;
  // Every transaction of the connection is READ ONLY: the server refuses writes a text guard
  // cannot see (a stored function that inserts, SETVAL).
  bool read_only = false;
  // Several statements may travel in one text (an import's own connection only: every other
  // caller runs exactly the one statement it was given).
  bool multi_statements = false;
  // Log-in (TCP connect and handshake) gives up after this long.
  unsigned connect_timeout_seconds = 10;
};

}  // namespace pellory::mysql
