#include "service/update/update_types.h"

namespace pellory {

void to_json(Json& j, const UpdateInfo& info) {
  j = Json{{"currentVersion", info.currentVersion},
           {"latestVersion", info.latestVersion},
           {"updateAvailable", info.updateAvailable},
           {"changelog", info.changelog},
           {"changelogs", info.changelogs},
           {"publishedAt", info.publishedAt},
           {"downloadURL", info.downloadURL},
           {"releasePageURL", info.releasePageURL},
           {"platform", info.platform}};
  if (!info.signature.empty()) j["signature"] = info.signature;
}

void to_json(Json& j, const DownloadProgress& p) {
  j = Json{{"status", p.status},     {"downloaded", p.downloaded}, {"total", p.total},
           {"percent", p.percent},   {"speed", p.speed},           {"speedText", p.speedText},
           {"filePath", p.filePath}, {"version", p.version}};
  if (!p.error.empty()) j["error"] = p.error;
}

void to_json(Json& j, const UpdateSettings& s) {
  j = Json{{"autoCheck", s.autoCheck}, {"ignoredVersion", s.ignoredVersion}};
}

void from_json(const Json& j, UpdateSettings& s) {
  if (!j.is_object()) return;
  if (auto it = j.find("autoCheck"); it != j.end() && it->is_boolean()) s.autoCheck = *it;
  if (auto it = j.find("ignoredVersion"); it != j.end() && it->is_string()) {
    s.ignoredVersion = *it;
  }
}

}  // namespace pellory
