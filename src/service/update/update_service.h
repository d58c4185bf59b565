#pragma once
// Update checks against the published manifest, installer downloads with progress events, and
// the signed start of a downloaded installer.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "service/update/update_types.h"
#include "util/json_text.h"
#include "util/result.h"

namespace pellory {

class StorageService;

class UpdateService {
 public:
  using Emit = std::function<void(const std::string& name, const Json& data)>;
  using Clock = std::function<std::int64_t()>;  // milliseconds since the Unix epoch

  struct Options {
    std::string manifestUrl;
    std::string websiteUrl;
    std::string publicKey;    // Base64 Ed25519 key that signs installers
    std::string downloadDir;  // empty: see PrepareDefaultDownloadFolder
    Clock clock;              // empty: the system clock
    std::chrono::milliseconds startupDelay{5000};
  };
  // The build settings for every option.
  static Options BuildOptions();

  // Version only, without store or events (settings read as defaults and are not saved).
  explicit UpdateService(std::string version);
  UpdateService(std::string version, StorageService* storage, Emit emit, Options options);
  ~UpdateService();
  UpdateService(UpdateService&&) noexcept;
  UpdateService& operator=(UpdateService&&) noexcept;

  std::string GetAppVersion() const;
  // Starts the delayed automatic check when auto-check is on.
  void ServiceStartup();

  Result<UpdateInfo> CheckForUpdates(bool force);
  bool GetAutoCheck();
  Status SetAutoCheck(bool enabled);
  std::string GetIgnoredVersion();
  Status IgnoreVersion(std::string version);

  Status StartDownload(std::string url, std::string version);
  Status CancelDownload();
  DownloadProgress GetDownloadProgress();

  Status InstallDownloadedUpdate(std::string path);
  Status OpenDownloadedDirectory(std::string path);
  Status OpenDownloadURL(std::string url);
  Status OpenDownloadPage();
  Status OpenReleasePage();

  struct State;

 private:
  std::unique_ptr<State> state_;
};

// "v3.4.0" → "3.4.0": one leading "v" is dropped.
std::string NormalizeVersion(std::string version);

}  // namespace pellory
