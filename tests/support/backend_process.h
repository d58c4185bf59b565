#pragma once
// A backend started as its own process in browser mode, as scripts and tests see it: the address
// it prints on standard output, and a clean stop.

#include <sys/types.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "util/result.h"

namespace pellory::testing {

class BackendProcess {
 public:
  struct Options {
    bool openBrowser = false;      // leave out --no-open-browser
    bool tradeToken = true;        // trade the printed token as the page would
    std::vector<std::string> env;  // NAME=VALUE, set or replaced
    std::vector<std::string> unset;
  };

  // Starts `binary --browser --no-open-browser` on `dataDir`, reads the address line and trades
  // its launch token for the session credential, as the page would.
  static Result<std::unique_ptr<BackendProcess>> Start(const std::string& binary,
                                                       const std::string& dataDir);
  static Result<std::unique_ptr<BackendProcess>> Start(const std::string& binary,
                                                       const std::string& dataDir,
                                                       const Options& options);
  ~BackendProcess();  // kills the process if it still runs
  BackendProcess(const BackendProcess&) = delete;
  BackendProcess& operator=(const BackendProcess&) = delete;

  // SIGTERM and wait; gives the raw wait status.
  int Stop();
  // SIGTERM and wait at most `limit`: the raw wait status, or nothing when the process still
  // runs then (the destructor kills it).
  std::optional<int> StopWithin(std::chrono::milliseconds limit);

  pid_t pid() const { return pid_; }
  unsigned short port() const { return port_; }
  // The session credential a page presents on the bridge (PageHeaders takes it).
  const std::string& token() const { return credential_; }
  // The launch token of the address line; Start has already traded (spent) it.
  const std::string& launch_token() const { return launch_token_; }
  const std::string& address_line() const { return line_; }

 private:
  BackendProcess() = default;
  pid_t pid_ = 0;
  unsigned short port_ = 0;
  std::string launch_token_;
  std::string credential_;
  std::string line_;
};

}  // namespace pellory::testing
