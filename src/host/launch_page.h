#pragma once
// Browser mode opens the page through a small file that forwards to the launch address, so that
// the address and its token never become a program's argument: any local user can read every
// process's arguments (/proc/PID/cmdline). The file is the user's alone (0600 in a 0700 folder)
// and is deleted once the token is traded, or at exit.

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

#include "util/result.h"

namespace pellory {

class LaunchPage {
 public:
  // Writes the page into `runtimeDir`/pellory when the session has a runtime folder
  // ($XDG_RUNTIME_DIR; null or empty when not), else into `dataDir`/launch.
  static Result<std::shared_ptr<LaunchPage>> Write(const std::string& url, const char* runtimeDir,
                                                   const std::filesystem::path& dataDir);
  ~LaunchPage();
  LaunchPage(const LaunchPage&) = delete;
  LaunchPage& operator=(const LaunchPage&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // Deletes the file; later calls do nothing.
  void Remove();

 private:
  explicit LaunchPage(std::filesystem::path path) : path_(std::move(path)) {}
  const std::filesystem::path path_;
  std::mutex mutex_;
  bool removed_ = false;
};

}  // namespace pellory
