#pragma once
// The version manifest: fetching it, and choosing the download and release notes from it.

#include <map>
#include <string>

#include "util/http_client.h"
#include "util/result.h"

namespace pellory {

struct VersionManifest {
  std::string version;
  std::string publishedAt;
  std::string changelog;
  std::map<std::string, std::string> changelogs;
  std::map<std::string, std::string> downloads;
  std::map<std::string, std::string> signatures;  // keyed like downloads
};

inline constexpr std::size_t kManifestBodyCap = 1024 * 1024;

// "Pellory-Updater/3.4.0 (linux; amd64)" for the running platform.
std::string UpdaterUserAgent(const std::string& appVersion);

// GETs `baseUrl` + "?_t=" + `unixSeconds`, with the no-cache headers.
Result<VersionManifest> FetchManifest(const HttpClient& client, const std::string& baseUrl,
                                      const std::string& appVersion, long long unixSeconds);

// The platform key under which this platform's installer and signature are listed, or empty.
std::string PlatformDownloadKey(const VersionManifest& manifest, const std::string& platform);
// That key's URL, or `websiteUrl` when the manifest has none for the platform.
std::string ResolvePlatformDownloadURL(const VersionManifest& manifest, const std::string& platform,
                                       const std::string& websiteUrl);

// The trimmed `changelog`, else the first non-empty of "zh-CN", "en", "en-US", else empty.
std::string ChooseChangelog(const VersionManifest& manifest);

}  // namespace pellory
