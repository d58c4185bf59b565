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
};

}  // namespace pellory::mysql
