#pragma once
// The pages connected to the bridge; events go to every one of them.

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "util/json_text.h"

namespace pellory {

class PageConnection {
 public:
  virtual ~PageConnection() = default;
  virtual void Send(std::string message) = 0;  // thread-safe
};

class PageHub {
 public:
  void Add(const std::shared_ptr<PageConnection>& page);
  void Remove(const PageConnection* page);

  // {"type":"event","name":…,"data":…} to every page.
  void Emit(const std::string& name, const Json& data);
  std::size_t size() const;

 private:
  void Broadcast(const std::string& message);
  mutable std::mutex mutex_;
  std::vector<std::weak_ptr<PageConnection>> pages_;
};

}  // namespace pellory
