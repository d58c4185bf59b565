#pragma once
// A small blocking HTTP client over libcurl: one request at a time per call, a total time-out per
// client, a cap on the body read, cancellation through a stop token.

#include <chrono>
#include <cstddef>
#include <functional>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

#include "util/result.h"

namespace pellory {

struct HttpRequest {
  std::string method = "GET";
  std::string url;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
};

struct HttpResponse {
  long status = 0;
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;  // names in lower case
  long long content_length = -1;                             // -1 when the server gave none
};

class HttpClient {
 public:
  explicit HttpClient(std::chrono::milliseconds timeout) : timeout_(timeout) {}

  // Reads at most `max_body` bytes of the body. When `on_chunk` is given the body is handed to
  // it piece by piece instead of being kept; returning false from it ends the transfer early.
  Result<HttpResponse> Send(const HttpRequest& request, std::size_t max_body,
                            std::stop_token stop = {},
                            std::function<bool(std::string_view)> on_chunk = {}) const;

 private:
  std::chrono::milliseconds timeout_;
};

}  // namespace pellory
