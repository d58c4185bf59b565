#pragma once
// The process-wide registry of metadata drivers by name.

#include <map>
#include <memory>
#include <shared_mutex>
#include <string>

#include "driver/driver.h"
#include "util/result.h"

namespace pellory::driver {

class Registry {
 public:
  // Stores `driver` under its name, replacing an earlier one of the same name.
  void Register(std::shared_ptr<const Driver> driver);
  Result<std::shared_ptr<const Driver>> Get(const std::string& name) const;

 private:
  mutable std::shared_mutex mutex_;
  std::map<std::string, std::shared_ptr<const Driver>> drivers_;
};

// The registry of the process, with the MySQL driver already registered.
Registry& Drivers();

}  // namespace pellory::driver
