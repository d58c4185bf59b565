#pragma once

#include <string>

namespace pellory {

// Where and as whom to log in over SSH. key_path wins over password; the other is ignored.
struct SshEndpoint {
  std::string host;
  std::string port;
  std::string user;
  std::string key_path;
  std::string password;
};

}  // namespace pellory
