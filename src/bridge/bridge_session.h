#pragma once
// One page's view of the bridge: dispatches its calls, remembers their contexts by call id and
// cancels them on request.

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <vector>

#include "bridge/method_table.h"
#include "bridge/task_group.h"
#include "util/json_text.h"

namespace pellory {

class BridgeSession : public std::enable_shared_from_this<BridgeSession> {
 public:
  using Sender = std::function<void(std::string)>;

  BridgeSession(const MethodTable& table, TaskGroup& tasks, Sender send);

  // Handles {"type":"call"|"cancel",...}; replies go through the sender.
  void HandleCall(Json&& message);
  void HandleCancel(const Json& message);
  // The page went away: its running calls are cancelled.
  void CancelAll();

  static std::string ResultMessage(const Json& id, const CallOutcome& outcome);

 private:
  void Reply(const Json& id, const CallOutcome& outcome) { send_(ResultMessage(id, outcome)); }
  // Requests stop on another thread and returns at once.
  void StopElsewhere(std::vector<std::stop_source> sources);

  const MethodTable& table_;
  TaskGroup& tasks_;
  Sender send_;
  std::mutex mutex_;
  std::map<std::string, std::stop_source> pending_;
};

}  // namespace pellory
