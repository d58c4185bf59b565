/*
 * Runs one blocking HTTP request on a fresh libcurl easy handle and turns the outcome into an
 * HttpResponse or an Error. Send keeps a Transfer on its stack and hands its address to curl,
 * which calls OnHeader, OnBody and OnProgress while curl_easy_perform runs. OnBody records in
 * Transfer why it ended a body early, and Send reads those flags afterwards to tell a deliberate
 * stop from a failure.
 */
#include "util/http_client.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <mutex>

#include <curl/curl.h>
#include <fmt/format.h>

namespace pellory {
namespace {

struct CurlEasyCleanup {
  void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
struct CurlListFree {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

// State shared by the callbacks of one Send call. It borrows on_chunk and response, so both must
// outlive curl_easy_perform.
struct Transfer {
  std::size_t max_body = 0;
  std::size_t received = 0;
  bool reached_cap = false;
  bool stopped_by_reader = false;
  std::stop_token stop;
  std::function<bool(std::string_view)>* on_chunk = nullptr;
  HttpResponse* response = nullptr;
};

// Curl takes a return value other than size * count as a write error and ends the transfer. With
// max_body 10, 8 bytes received and a piece of 5, take is 2: two bytes are passed on and 0 is
// returned.
size_t OnBody(char* data, size_t size, size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  size_t bytes = size * count;
  // Cannot wrap: take is at most room, so received never passes max_body.
  size_t room = transfer->max_body - transfer->received;
  size_t take = std::min(bytes, room);
  std::string_view piece(data, take);
  if (transfer->on_chunk && *transfer->on_chunk) {
    if (!(*transfer->on_chunk)(piece)) {
      transfer->stopped_by_reader = true;
      return 0;
    }
  } else {
    transfer->response->body.append(piece);
  }
  transfer->received += take;
  // Landing exactly on the cap still returns bytes, so a body of just max_body bytes ends
  // normally.
  if (take < bytes || transfer->received == transfer->max_body) {
    transfer->reached_cap = true;
    return take < bytes ? 0 : bytes;
  }
  return bytes;
}

// Curl calls this once per header line. Lines without a colon, such as the blank one at the end,
// add nothing. Only the first colon splits, so a value may hold more of them, and repeated names
// stay separate entries.
size_t OnHeader(char* data, size_t size, size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  std::string_view line(data, size * count);
  if (line.starts_with("HTTP/")) transfer->response->headers.clear();  // a new response follows
  auto colon = line.find(':');
  if (colon != std::string_view::npos) {
    std::string name(line.substr(0, colon));
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    std::string_view value = line.substr(colon + 1);
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
      value.remove_prefix(1);
    while (!value.empty() && (value.back() == '\r' || value.back() == '\n' || value.back() == ' '))
      value.remove_suffix(1);
    transfer->response->headers.emplace_back(std::move(name), std::string(value));
  }
  return size * count;
}

// A non-zero return makes curl fail with CURLE_ABORTED_BY_CALLBACK. Curl also calls this while no
// data moves, so a stalled transfer can be canceled too.
int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* transfer = static_cast<Transfer*>(user);
  return transfer->stop.stop_requested() ? 1 : 0;
}

// Must run before the first easy handle is made; call_once makes concurrent first callers wait
// until it is done.
void GlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

Result<HttpResponse> HttpClient::Send(const HttpRequest& request, std::size_t max_body,
                                      std::stop_token stop,
                                      std::function<bool(std::string_view)> on_chunk) const {
  GlobalInit();
  std::unique_ptr<CURL, CurlEasyCleanup> curl(curl_easy_init());
  if (!curl) return Error{"http: cannot create a request"};

  HttpResponse response;
  Transfer transfer{max_body, 0, false, false, stop, &on_chunk, &response};

  // Only the caller's headers: curl's default Accept and Expect are removed.
  curl_slist* raw_list = curl_slist_append(nullptr, "Accept:");
  raw_list = curl_slist_append(raw_list, "Expect:");
  for (const auto& [name, value] : request.headers) {
    raw_list = curl_slist_append(raw_list, fmt::format("{}: {}", name, value).c_str());
  }
  // Curl does not copy the list, so it has to stay alive until the transfer is over.
  std::unique_ptr<curl_slist, CurlListFree> header_list(raw_list);

  CURL* h = curl.get();
  curl_easy_setopt(h, CURLOPT_URL, request.url.c_str());
  // Keeps curl from using signals for time-outs, which do not mix with threads.
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(h, CURLOPT_MAXREDIRS, 10L);
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(timeout_.count()));
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, header_list.get());
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, OnBody);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &transfer);
  curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, OnHeader);
  curl_easy_setopt(h, CURLOPT_HEADERDATA, &transfer);
  curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, OnProgress);
  curl_easy_setopt(h, CURLOPT_XFERINFODATA, &transfer);
  // Progress calls are off by default; without this OnProgress would not run and a stop request
  // would go unseen.
  curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
  if (request.method == "POST") {
    curl_easy_setopt(h, CURLOPT_POST, 1L);
    // Curl keeps this pointer without copying, so request.body must stay unchanged during the
    // transfer. The explicit size lets the body hold zero bytes.
    curl_easy_setopt(h, CURLOPT_POSTFIELDS, request.body.data());
    curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
  } else if (request.method != "GET") {
    curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, request.method.c_str());
  }

  CURLcode code = curl_easy_perform(h);
  // A short return from OnBody surfaces as CURLE_WRITE_ERROR. With either flag set it is an
  // intended end, and what arrived so far is returned as a success.
  bool ended_by_us =
      code == CURLE_WRITE_ERROR && (transfer.reached_cap || transfer.stopped_by_reader);
  // Tested before the general error, so a stop that coincides with another failure reads as
  // canceled. A transfer that finished with CURLE_OK is returned even when the stop came late.
  if (code == CURLE_ABORTED_BY_CALLBACK || (stop.stop_requested() && code != CURLE_OK)) {
    return Error{"context canceled"};
  }
  if (code != CURLE_OK && !ended_by_us) {
    return Error{
        fmt::format("{} \"{}\": {}", request.method, request.url, curl_easy_strerror(code))};
  }
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &response.status);
  curl_off_t length = -1;
  if (curl_easy_getinfo(h, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK) {
    response.content_length = length;
  }
  return response;
}

}  // namespace pellory
