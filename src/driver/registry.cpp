/*
 * Keeps drivers in a map under a shared mutex, so lookups can run side by side while a
 * registration waits for them and holds off new ones.
 */
#include "driver/registry.h"

#include <mutex>

#include <fmt/format.h>

#include "driver/go_quote.h"
#include "driver/mysql_driver.h"

namespace pellory::driver {

void Registry::Register(std::shared_ptr<const Driver> driver) {
  std::string name = driver->Name();
  std::unique_lock lock(mutex_);
  drivers_[std::move(name)] = std::move(driver);
}

Result<std::shared_ptr<const Driver>> Registry::Get(const std::string& name) const {
  std::shared_lock lock(mutex_);
  auto it = drivers_.find(name);
  if (it == drivers_.end()) {
    return Error{fmt::format("driver {} is not registered", GoQuote(name))};
  }
  // The copy shares ownership, so a driver replaced later stays alive for callers still holding
  // it.
  return it->second;
}

Registry& Drivers() {
  // Both statics are initialised once, in this order and under the language's thread-safe guard,
  // so concurrent first callers wait until the driver is in.
  static Registry registry;
  // The MySQL driver registers itself before anything can look it up.
  static const bool registered = (registry.Register(std::make_shared<MySqlDriver>()), true);
  (void)registered;
  return registry;
}

}  // namespace pellory::driver
