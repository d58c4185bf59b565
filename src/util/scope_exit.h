#pragma once
// Runs a function when the scope ends, however it ends.

#include <functional>
#include <utility>

namespace pellory {

class ScopeExit {
 public:
  explicit ScopeExit(std::function<void()> done) : done_(std::move(done)) {}
  ~ScopeExit() { done_(); }
  ScopeExit(const ScopeExit&) = delete;
  ScopeExit& operator=(const ScopeExit&) = delete;

 private:
  std::function<void()> done_;
};

}  // namespace pellory
