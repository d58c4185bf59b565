/*
 * Sends a usage event as encrypted text and reads the encrypted reply. Record builds the JSON,
 * encrypts it, posts it and judges the outcome by HTTP status; the reply text serves only the
 * error message. Record does not test enabled(), so that is up to the caller.
 */
#include "service/event/event_service.h"

#include <chrono>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "build_config.h"
#include "util/crypto.h"
#include "util/platform.h"
#include "util/trim.h"

namespace pellory {
namespace {

// 1 MiB, passed to the client as the limit for a reply.
constexpr std::size_t kMaxReplyBytes = 1 << 20;

}  // namespace

EventService::EventService(UsageReportSettings settings)
    : settings_(std::move(settings)), client_(std::chrono::seconds(8)) {}

std::string EventService::EventJson(const std::string& event) {
  // nlohmann's default object keeps keys sorted, which is the order the endpoint expects.
  nlohmann::json body = {{"app_name", "Pellory"},
                         {"event", event},
                         {"platform", OperatingSystemName()},
                         {"version", fmt::format("v{}", config::kAppVersion)}};
  // dump() throws on text that is not valid UTF-8, so `event` has to be.
  return body.dump();
}

Status EventService::Record(const std::string& event, std::stop_token stop) {
  auto encrypted = crypto::AesCbcEncryptBase64(EventJson(event), settings_.key, settings_.iv);
  if (!encrypted) return encrypted.error();

  HttpRequest request;
  request.method = "POST";
  request.url = settings_.base_url + "/v1/event/record";
  request.headers = {{"Content-Type", "text/plain; charset=utf-8"}};
  request.body = std::move(*encrypted);
  auto response = client_.Send(request, kMaxReplyBytes, stop);
  if (!response) return response.error();

  bool success = response->status >= 200 && response->status < 300;
  std::string body(TrimSpace(response->body));
  std::string reply;
  // An empty body is not decrypted, so a 204 without content counts as success.
  if (!body.empty()) {
    auto decrypted = crypto::AesCbcDecryptBase64(body, settings_.key, settings_.iv);
    if (!decrypted) {
      // A 2xx reply that does not decrypt is still an error. With any other status the undecrypted
      // body is quoted next to the status, so the HTTP failure is not hidden behind a decryption
      // error.
      if (success) return decrypted.error();
      return Error{fmt::format("event record failed: http {}: {}", response->status, body)};
    }
    reply = std::string(TrimSpace(*decrypted));
  }
  if (success) return Ok();
  return Error{fmt::format("event record failed: http {}: {}", response->status, reply)};
}

}  // namespace pellory
