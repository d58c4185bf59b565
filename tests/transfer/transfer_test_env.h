#pragma once
// A DBService with one open session on a scratch database, and the progress events it emits.

#include <mutex>
#include <vector>

#include "db_test_env.h"
#include "service/db/db_service.h"

namespace pellory::testing {

class EventLog {
 public:
  DBService::Emit Sink() {
    return [this](const std::string& name, const Json& data) {
      std::lock_guard lock(mutex_);
      names_.push_back(name);
      events_.push_back(data);
      if (on_event_) on_event_(data);
    };
  }
  // Runs on the exporting thread for every event (to cancel at a chosen point).
  void OnEvent(std::function<void(const Json&)> hook) { on_event_ = std::move(hook); }
  std::vector<Json> Events() {
    std::lock_guard lock(mutex_);
    for (const auto& name : names_) EXPECT_EQ(name, "export-progress");
    return events_;
  }
  std::vector<std::string> Phases() {
    std::vector<std::string> phases;
    for (const auto& e : Events()) phases.push_back(e["phase"].get<std::string>());
    return phases;
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> names_;
  std::vector<Json> events_;
  std::function<void(const Json&)> on_event_;
};

class TransferTest : public ::testing::Test {
 protected:
  void SetUp() override {
    config_ = SessionConfig("transfer_" + db_.name(), db_.name());
    Status connected = service_.Connect(config_);
    ASSERT_TRUE(connected.ok()) << connected.error().message;
  }
  void TearDown() override { service_.Disconnect(config_.id); }

  ScratchDatabase db_;
  EventLog log_;
  DBService service_{log_.Sink()};
  ConnectionConfig config_;
};

}  // namespace pellory::testing
