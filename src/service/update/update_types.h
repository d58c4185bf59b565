#pragma once
// The records of update checks and downloads, as they cross the bridge.

#include <cstdint>
#include <map>
#include <string>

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

struct UpdateSettings {
  bool autoCheck = true;
  std::string ignoredVersion;
};

void to_json(Json& j, const UpdateInfo& info);
void to_json(Json& j, const DownloadProgress& progress);
void to_json(Json& j, const UpdateSettings& settings);
// Missing or mistyped fields keep their defaults.
void from_json(const Json& j, UpdateSettings& settings);

}  // namespace pellory
