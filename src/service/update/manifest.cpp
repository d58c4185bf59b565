/*
 * Downloads the version manifest, turns its JSON into a VersionManifest, and picks the download
 * and the release notes from it. FetchManifest does the network and parsing work; the choosing
 * functions only look things up in its result. They share FirstPresent, which returns a key and
 * not a value, so the key found for a download can also be used to look up its signature.
 */
#include "service/update/manifest.h"

#include <initializer_list>

#include <fmt/format.h>

#include "service/storage/storage_service.h"
#include "service/update/version_compare.h"
#include "util/platform.h"

namespace pellory {
namespace {

// A missing or null field gives an empty string; a value of another type throws, which
// FetchManifest turns into its parse error.
std::string TextField(const Json& j, const char* key) {
  auto it = j.find(key);
  if (it == j.end() || it->is_null()) return {};
  return it->get<std::string>();
}

// One entry that is not a string makes the conversion throw, and so fails the whole manifest.
std::map<std::string, std::string> MapField(const Json& j, const char* key) {
  auto it = j.find(key);
  if (it == j.end() || it->is_null()) return {};
  return it->get<std::map<std::string, std::string>>();
}

// The order of `keys` is the priority, and an empty value counts as absent: with "windows" empty
// and "win" set, the answer is "win".
std::string FirstPresent(const std::map<std::string, std::string>& entries,
                         std::initializer_list<const char*> keys) {
  for (const char* key : keys) {
    auto it = entries.find(key);
    if (it != entries.end() && !it->second.empty()) return key;
  }
  return {};
}

}  // namespace

std::string UpdaterUserAgent(const std::string& appVersion) {
  return fmt::format("Pellory-Updater/{} ({}; {})", appVersion, OperatingSystemName(),
                     ArchitectureName());
}

Result<VersionManifest> FetchManifest(const HttpClient& client, const std::string& baseUrl,
                                      const std::string& appVersion, long long unixSeconds) {
  HttpRequest request;
  // The time makes the URL differ from second to second, so a cache keyed by URL has no old copy
  // to return. `baseUrl` must not have a query of its own.
  request.url = fmt::format("{}?_t={}", baseUrl, unixSeconds);
  request.headers = {{"User-Agent", UpdaterUserAgent(appVersion)},
                     {"Cache-Control", "no-cache"},
                     {"Pragma", "no-cache"}};
  auto response = client.Send(request, kManifestBodyCap);
  if (!response) return response.error();
  if (response->status != 200) {
    return Error{fmt::format("unexpected status {} from {}", response->status, request.url)};
  }
  VersionManifest manifest;
  // Parsing and field reading both report by exception, so one handler covers them and a
  // half-filled manifest is never returned.
  try {
    Json j = Json::parse(response->body);
    // find() on an array or a number just finds nothing, so without this check such a reply would
    // be reported as a missing version.
    if (!j.is_object()) throw Json::type_error::create(302, "manifest is not an object", &j);
    manifest.version = TextField(j, "version");
    manifest.publishedAt = TextField(j, "published_at");
    manifest.changelog = TextField(j, "changelog");
    manifest.changelogs = MapField(j, "changelogs");
    manifest.downloads = MapField(j, "downloads");
    manifest.signatures = MapField(j, "signatures");
  } catch (const std::exception& e) {
    return Error{
        fmt::format("failed to parse manifest from {}: {}", request.url, JsonErrorText(e.what()))};
  }
  // The version is the one required field; the others may stay empty.
  if (manifest.version.empty()) {
    return Error{fmt::format("invalid manifest from {}: missing version", request.url)};
  }
  return manifest;
}

// Accepts alternative names for a platform, the first one with a URL winning; an unknown platform
// gives an empty key.
std::string PlatformDownloadKey(const VersionManifest& manifest, const std::string& platform) {
  if (platform == "windows") return FirstPresent(manifest.downloads, {"windows", "win"});
  if (platform == "darwin") return FirstPresent(manifest.downloads, {"darwin", "macos", "mac"});
  if (platform == "linux") return FirstPresent(manifest.downloads, {"linux"});
  return {};
}

std::string ResolvePlatformDownloadURL(const VersionManifest& manifest, const std::string& platform,
                                       const std::string& websiteUrl) {
  std::string key = PlatformDownloadKey(manifest, platform);
  // at() cannot throw here, as the key was just found in the same map.
  return key.empty() ? websiteUrl : manifest.downloads.at(key);
}

std::string ChooseChangelog(const VersionManifest& manifest) {
  // A changelog of white space alone counts as empty and falls through to the per-language notes.
  std::string_view trimmed = TrimSpace(manifest.changelog);
  if (!trimmed.empty()) return std::string(trimmed);
  std::string key = FirstPresent(manifest.changelogs, {"zh-CN", "en", "en-US"});
  return key.empty() ? std::string() : manifest.changelogs.at(key);
}

}  // namespace pellory
