#pragma once
// A MariaDB of one test's own, for what the shared test server must not be put through: a
// restart, a server-wide sql_mode. Initialised in a private temporary folder, on a free
// loopback port, with one admin user over TCP; stopped and removed at scope exit.

#include <sys/types.h>

#include <string>
#include <vector>

#include "temp_dir.h"

namespace pellory::testing {

class PrivateMariadb {
 public:
  static constexpr const char* kUser = "pellory_private";
  static constexpr const char* kPassword = "private-secret";

  // `options` go to mariadbd as given, e.g. "--sql-mode=ANSI_QUOTES". Fails the running test
  // when the server does not come up (see ok()).
  explicit PrivateMariadb(std::vector<std::string> options = {});
  ~PrivateMariadb();
  PrivateMariadb(const PrivateMariadb&) = delete;
  PrivateMariadb& operator=(const PrivateMariadb&) = delete;

  bool ok() const { return pid_ > 0; }
  unsigned port() const { return port_; }

  // Stops the server (SIGTERM, waits for it to end) and starts it again on the same port and
  // data; true when it answers again.
  bool Restart();
  // SIGSTOP: the port still accepts connections, nothing answers. Thaw (SIGCONT) undoes it;
  // stopping the server thaws it first.
  void Freeze() const;
  void Thaw() const;
  // Runs SQL as root over the private socket; true on success.
  bool RootSql(const std::string& sql) const;

 private:
  bool Launch();
  void Stop();
  bool WaitReady();

  TempDir dir_;
  std::vector<std::string> options_;
  unsigned port_ = 0;
  pid_t pid_ = -1;
};

}  // namespace pellory::testing
