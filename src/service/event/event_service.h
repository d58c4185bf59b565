#pragma once
// Anonymous usage pings ("app_open", "app_active") to the usage-report endpoint.

#include <stop_token>
#include <string>

#include "util/http_client.h"
#include "util/result.h"

namespace pellory {

struct UsageReportSettings {
  std::string base_url;  // empty: no ping is sent
  std::string key;       // 32 raw bytes
  std::string iv;        // 16 raw bytes
};

class EventService {
 public:
  explicit EventService(UsageReportSettings settings);

  bool enabled() const { return !settings_.base_url.empty(); }
  // Sends one usage event; `stop` ends a request in flight when the process is closing.
  Status Record(const std::string& event, std::stop_token stop = {});

  // The JSON body before encryption: keys ascending, no white space.
  static std::string EventJson(const std::string& event);

 private:
  UsageReportSettings settings_;
  HttpClient client_;
};

}  // namespace pellory
