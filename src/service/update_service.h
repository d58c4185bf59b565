#pragma once
// Application version and (later) update checks and downloads.

#include <string>

namespace pellory {

class UpdateService {
 public:
  explicit UpdateService(std::string version);

  std::string GetAppVersion() const { return version_; }

 private:
  std::string version_;
};

// "v3.4.0" → "3.4.0": one leading "v" is dropped.
std::string NormalizeVersion(std::string version);

}  // namespace pellory
