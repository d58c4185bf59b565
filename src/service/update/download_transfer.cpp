/*
 * Runs one blocking GET with libcurl on the calling thread and passes the body on piece by piece.
 * The status and length are announced through Start, either from the first body piece or, for a
 * 200 reply without a body, after the transfer. Both libcurl callbacks look at the stop token, and
 * the result code is then sorted into stopped, failed or ended.
 */
#include "service/update/download_transfer.h"

#include <memory>

#include <curl/curl.h>
#include <fmt/format.h>

namespace pellory {
namespace {

// State shared with the libcurl callbacks. It lives on StreamDownload's stack and points at that
// call's callbacks.
struct Transfer {
  CURL* curl = nullptr;
  std::stop_token stop;
  DownloadCallbacks* callbacks = nullptr;
  bool started = false;
  bool stopped = false;
};

bool Start(Transfer& t) {
  if (t.started) return true;
  t.started = true;
  long status = 0;
  // libcurl also reports -1 when the server announces no length.
  curl_off_t length = -1;
  curl_easy_getinfo(t.curl, CURLINFO_RESPONSE_CODE, &status);
  curl_easy_getinfo(t.curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
  if (!t.callbacks->on_start(status, length)) t.stopped = true;
  return !t.stopped;
}

size_t OnBody(char* data, size_t size, size_t count, void* user) {
  auto& t = *static_cast<Transfer*>(user);
  // The order matters: a stop skips both callbacks, and on_start has agreed before on_data sees
  // the first piece.
  if (t.stop.stop_requested() || !Start(t) || !t.callbacks->on_data({data, size * count})) {
    t.stopped = true;
    return 0;
  }
  return size * count;
}

// libcurl calls this even while no data arrives, so a stalled transfer can still be stopped; a
// non-zero result aborts it.
int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<Transfer*>(user)->stop.stop_requested() ? 1 : 0;
}

struct CurlEasyCleanup {
  void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};

}  // namespace

Result<DownloadEnd> StreamDownload(const std::string& url, const std::string& userAgent,
                                   std::stop_token stop, DownloadCallbacks callbacks) {
  std::unique_ptr<CURL, CurlEasyCleanup> curl(curl_easy_init());
  if (!curl) return Error{"http: cannot create a request"};
  Transfer t{curl.get(), stop, &callbacks};
  CURL* h = curl.get();
  curl_easy_setopt(h, CURLOPT_URL, url.c_str());
  curl_easy_setopt(h, CURLOPT_USERAGENT, userAgent.c_str());
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(h, CURLOPT_MAXREDIRS, 10L);
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_BUFFERSIZE, 32768L);
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, OnBody);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &t);
  curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, OnProgress);
  curl_easy_setopt(h, CURLOPT_XFERINFODATA, &t);
  // Progress calls are off by default, and without this OnProgress would never run.
  curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
  CURLcode code = curl_easy_perform(h);
  if (stop.stop_requested() || code == CURLE_ABORTED_BY_CALLBACK) return DownloadEnd{0, true};
  // t.stopped confirms that the write error came from a callback's refusal.
  if (code == CURLE_WRITE_ERROR && t.stopped) {
    DownloadEnd end{0, true};
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &end.status);
    return end;
  }
  // A connection closed before the announced length: the caller reports the counts.
  if (code != CURLE_OK && code != CURLE_PARTIAL_FILE) {
    return Error{fmt::format("GET \"{}\": {}", url, curl_easy_strerror(code))};
  }
  DownloadEnd end;
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &end.status);
  // An empty body never reaches OnBody, so on_start gets its call here; otherwise Start returns at
  // once.
  if (end.status == 200 && !Start(t)) end.stopped = true;
  return end;
}

}  // namespace pellory
