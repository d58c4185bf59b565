#pragma once
// The records of update checks and downloads, as they cross the bridge.

#include <cstdint>
#include <map>
#include <string>

#include "bridge/event.h"
#include "service/records/record.h"
#include "util/json_text.h"

namespace pellory {

struct UpdateInfo {
  std::string currentVersion;
  std::string latestVersion;
  bool updateAvailable = false;
  std::string changelog;
  std::map<std::string, std::string> changelogs;
  std::string publishedAt;
  std::string downloadURL;
  std::string releasePageURL;
  std::string platform;
  // The Base64 Ed25519 signature of the installer at downloadURL; empty when the manifest had
  // none for this platform.
  std::string signature;
};

constexpr auto ContractRecord(const UpdateInfo*) {
  using R = UpdateInfo;
  return records::Describe<R>(
      "UpdateInfo", records::Key("currentVersion", &R::currentVersion),
      records::Key("latestVersion", &R::latestVersion),
      records::Key("updateAvailable", &R::updateAvailable),
      records::Key("changelog", &R::changelog), records::Key("changelogs", &R::changelogs),
      records::Key("publishedAt", &R::publishedAt), records::Key("downloadURL", &R::downloadURL),
      records::Key("releasePageURL", &R::releasePageURL), records::Key("platform", &R::platform),
      records::OptionalKey("signature", &R::signature));
}

struct DownloadProgress {
  std::string status = "idle";
  std::int64_t downloaded = 0;
  std::int64_t total = 0;
  double percent = 0;
  std::int64_t speed = 0;
  std::string speedText;
  std::string filePath;
  std::string error;
  std::string version;
};

constexpr auto ContractRecord(const DownloadProgress*) {
  using R = DownloadProgress;
  return records::Describe<R>(
      "DownloadProgress", records::Key("status", &R::status),
      records::Key("downloaded", &R::downloaded), records::Key("total", &R::total),
      records::Key("percent", &R::percent), records::Key("speed", &R::speed),
      records::Key("speedText", &R::speedText), records::Key("filePath", &R::filePath),
      records::OptionalKey("error", &R::error), records::Key("version", &R::version));
}

inline constexpr EventDef<UpdateInfo> kUpdateAvailableEvent{"update:available"};
inline constexpr EventDef<DownloadProgress> kUpdateDownloadProgressEvent{
    "update:download-progress"};

// Stored under update_settings.json; read leniently, so it keeps its own conversions.
struct UpdateSettings {
  bool autoCheck = true;
  std::string ignoredVersion;
};

void to_json(Json& j, const UpdateSettings& settings);
// Missing or mistyped fields keep their defaults.
void from_json(const Json& j, UpdateSettings& settings);

}  // namespace pellory
