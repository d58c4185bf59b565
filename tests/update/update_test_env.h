/*
 * Gives an update test a real store in a temporary folder, a clock the test sets by hand and a
 * record of emitted events. Make wires an UpdateService to that store, clock and record, so the
 * UpdateEnv must outlive each service it makes. A test can change nowMs to move time for the store
 * and the service together, and block in WaitUntil until the events it expects have arrived.
 */
#pragma once
// Shared pieces of the update tests: a store in a temporary folder and an event recorder.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "service/storage/storage_service.h"
#include "service/update/update_service.h"
#include "temp_dir.h"

namespace pellory::testing {

class EventLog {
 public:
  UpdateService::Emit Sink() {
    return [this](const std::string& name, const Json& data) {
      std::lock_guard lock(mutex_);
      events_.emplace_back(name, data);
      changed_.notify_all();
    };
  }
  // Waits (with a generous deadline against hangs) until `done` holds for the events so far.
  bool WaitUntil(
      const std::function<bool(const std::vector<std::pair<std::string, Json>>&)>& done) {
    std::unique_lock lock(mutex_);
    // `done` runs with mutex_ held, so it must not call events(), which locks the same mutex.
    // Events recorded before the call count too; false means 30 seconds passed without a match.
    return changed_.wait_for(lock, std::chrono::seconds(30), [&] { return done(events_); });
  }
  std::vector<std::pair<std::string, Json>> events() {
    std::lock_guard lock(mutex_);
    return events_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::pair<std::string, Json>> events_;
};

struct UpdateEnv {
  // Declared before storage, which builds its paths from it and is destroyed first.
  TempDir dir;
  std::int64_t nowMs = 1'700'000'000'000;
  StorageService storage{(dir.path() / "data").string(), (dir.path() / "keys").string(),
                         [this] { return nowMs; }};
  EventLog events;

  UpdateService Make(const std::string& version, const std::string& manifestUrl,
                     std::string publicKey = "", std::string downloadDir = "") {
    UpdateService::Options options;
    options.manifestUrl = manifestUrl;
    options.websiteUrl = "https://pellory.example/";
    options.publicKey = std::move(publicKey);
    options.downloadDir =
        downloadDir.empty() ? (dir.path() / "downloads").string() : std::move(downloadDir);
    options.clock = [this] { return nowMs; };
    return UpdateService(version, &storage, events.Sink(), options);
  }
};

}  // namespace pellory::testing
