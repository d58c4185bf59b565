#pragma once
// A streaming GET for installers. Unlike HttpClient it reports the status and announced length
// before the first byte and tells a body cut short apart from other failures.

#include <functional>
#include <stop_token>
#include <string>
#include <string_view>

#include "util/result.h"

namespace pellory {

struct DownloadCallbacks {
  // Called once before any data (also for an empty body); false ends the transfer.
  std::function<bool(long status, long long contentLength)> on_start;
  // Called per piece of at most 32 KiB; false ends the transfer.
  std::function<bool(std::string_view)> on_data;
};

struct DownloadEnd {
  long status = 0;
  bool stopped = false;  // a callback ended it, or `stop` was requested
};

// No total time-out. Network failures come back as errors; a body shorter than its announced
// length is not an error here, the caller compares the counts.
Result<DownloadEnd> StreamDownload(const std::string& url, const std::string& userAgent,
                                   std::stop_token stop, DownloadCallbacks callbacks);

}  // namespace pellory
