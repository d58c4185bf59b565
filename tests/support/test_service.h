#pragma once
// Diagnostics methods registered only by the test host: they let tests drive the bridge's
// decoding, cancellation, failures and large payloads without a database.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>

#include "bridge/call_context.h"
#include "bridge/method_table.h"
#include "util/result.h"

namespace pellory::testing {

class TestService {
 public:
  Json Echo(Json value) { return value; }
  // Waits `ms` milliseconds or until the call is cancelled; true when it waited the full time.
  bool Sleep(const CallContext& ctx, int ms) {
    std::mutex mutex;
    std::condition_variable_any wake;
    std::unique_lock lock(mutex);
    wake.wait_for(lock, ctx.stop, std::chrono::milliseconds(ms), [] { return false; });
    return !ctx.cancelled();
  }
  Status Fail(std::string message) { return Error{std::move(message)}; }
  int Panic() { throw std::runtime_error("deliberate failure"); }
  int Add(int a, int b) { return a + b; }
  std::size_t Length(std::string text) { return text.size(); }
  // Counts its calls, so tests can prove a refused request ran nothing.
  int Touch() { return ++touched; }

  std::atomic<int> touched{0};
};

inline void RegisterTestService(MethodTable& table, TestService* service) {
  constexpr std::string_view kName = "TestService";
  table.Add(kName, "Echo", service, &TestService::Echo, {"value"});
  table.Add(kName, "Sleep", service, &TestService::Sleep, {"ms"});
  table.Add(kName, "Fail", service, &TestService::Fail, {"message"});
  table.Add(kName, "Panic", service, &TestService::Panic);
  table.Add(kName, "Add", service, &TestService::Add, {"a", "b"});
  table.Add(kName, "Length", service, &TestService::Length, {"text"});
  table.Add(kName, "Touch", service, &TestService::Touch);
}

}  // namespace pellory::testing
