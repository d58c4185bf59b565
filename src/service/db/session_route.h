#pragma once
// How a session's pool reaches its server: straight over TCP, or through an SSH tunnel whose
// local end is a Unix socket.

#include <memory>

#include "mysql/connection_params.h"
#include "service/records/connection_config.h"
#include "util/result.h"

namespace pellory {

class SshTunnel;

struct SessionRoute {
  mysql::ConnectionParams params;
  std::shared_ptr<SshTunnel> tunnel;  // set with useSsh; lives as long as the session
};

// Opens the SSH tunnel when the configuration asks for one. `with_database` chooses whether
// `dbname` becomes the default database.
Result<SessionRoute> OpenSessionRoute(const ConnectionConfig& config, bool with_database);

}  // namespace pellory
