#pragma once

#include <memory>
#include <string>
#include <utility>

#include "ssh/ssh_handles.h"
#include "util/result.h"

namespace pellory {

// A listening Unix socket inside a fresh 0700 temporary directory, so only this user can
// connect. Both are removed on destruction.
class PrivateSocket {
 public:
  static Result<std::unique_ptr<PrivateSocket>> Listen();
  // Takes ownership of an existing directory; the socket is not yet made. Use Listen().
  explicit PrivateSocket(std::string directory)
      : directory_(std::move(directory)), path_(directory_ + "/mysql.sock") {}
  ~PrivateSocket();
  PrivateSocket(const PrivateSocket&) = delete;
  PrivateSocket& operator=(const PrivateSocket&) = delete;

  int fd() const { return fd_.get(); }
  const std::string& path() const { return path_; }
  const std::string& directory() const { return directory_; }

 private:
  std::string directory_;
  std::string path_;
  UniqueFd fd_;
};

}  // namespace pellory
