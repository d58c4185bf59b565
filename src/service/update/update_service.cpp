/*
 * Looks for a newer release in a version manifest, downloads its installer in the background and
 * hands it to the desktop once the signature check passes. CheckForUpdates caches what it found,
 * and StartDownload takes a missing URL or version, and the signature, from that cache.
 * RunDownload works on its own thread and reports through State::Update, which changes the shared
 * progress record and emits copies of it. InstallDownloadedUpdate reads the file path and
 * signature kept beside that record. Separate mutexes guard the cache, the download record and the
 * threads; where two are held, threadMutex comes before downloadMutex.
 */
#include "service/update/update_service.h"

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <shared_mutex>
#include <thread>

#include <fmt/format.h>

#include "build_config.h"
#include "service/storage/storage_service.h"
#include "service/update/download_transfer.h"
#include "service/update/installer_signature.h"
#include "service/update/manifest.h"
#include "service/update/update_folder.h"
#include "service/update/version_compare.h"
#include "util/desktop_open.h"
#include "util/platform.h"
#include "util/private_folder.h"

namespace pellory {

namespace fs = std::filesystem;
using Millis = std::chrono::milliseconds;
using SteadyClock = std::chrono::steady_clock;

namespace {

constexpr const char* kSettingsKey = "update_settings.json";
// A result counts as fresh below 1,800,000 ms: it is reused at an age of 1,799,999 ms and fetched
// again at 1,800,000.
constexpr std::int64_t kCacheLifeMs = 30 * 60 * 1000;
constexpr auto kSampleInterval = Millis(300);
constexpr auto kEmitInterval = Millis(100);

// Lets unique_ptr close the file on each way out of RunDownload. unique_ptr skips the deleter for
// null, so a failed fopen never reaches fclose.
struct FileClose {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

// The last path element of an http(s) URL, or empty when there is none usable.
std::string UrlFileName(const std::string& url) {
  auto scheme = url.find("://");
  if (scheme == std::string::npos) return {};
  // Starts after the "://" so that the slashes of the scheme are not taken for the start of the
  // path.
  auto pathStart = url.find('/', scheme + 3);
  if (pathStart == std::string::npos) return {};
  // Cuts off query and fragment: "/a/b.run?x=1" leaves "/a/b.run", and the name becomes "b.run".
  // With neither present the count is huge and substr clamps it to the end.
  std::string path = url.substr(pathStart, url.find_first_of("?#", pathStart) - pathStart);
  std::string name = path.substr(path.rfind('/') + 1);
  // A path ending in a slash gives an empty name. "." and ".." are refused because, joined to the
  // download folder, they would name a folder and not a file in it.
  if (name.empty() || name == "." || name == "..") return {};
  return name;
}

}  // namespace

// Lives on the heap behind `state_`, so the reference held by the download thread stays valid when
// the service object is moved.
struct UpdateService::State {
  std::string version;
  StorageService* storage = nullptr;
  Emit emit;
  Options options;
  HttpClient manifestClient{Millis(8000)};

  // Guards `cached` and `cachedAtMs`, which are written together so that a result is never paired
  // with the age of another.
  std::shared_mutex cacheMutex;
  std::optional<UpdateInfo> cached;
  std::int64_t cachedAtMs = 0;

  // Guards the four download fields below as one unit. It is not held while events are emitted.
  std::mutex downloadMutex;
  std::optional<DownloadProgress> progress;
  // Number of the current download, raised by each StartDownload that begins one. A worker holding
  // an older number can no longer change the progress.
  std::uint64_t generation = 0;
  std::string downloadSignature;  // of the installer at progress->filePath

  // Guards replacing and stopping the two threads. StartDownload may join the previous worker
  // while holding it, so RunDownload must not take this mutex.
  std::mutex threadMutex;
  // Last members: they stop and join before the rest is destroyed.
  std::jthread startupTask;
  std::jthread downloadTask;

  // Milliseconds since the Unix epoch. A clock supplied in the options must use the same unit and
  // origin, because CheckForUpdates divides the value by 1000 to get Unix seconds for the manifest
  // request.
  std::int64_t NowMs() const {
    if (options.clock) return options.clock();
    return std::chrono::duration_cast<Millis>(std::chrono::system_clock::now().time_since_epoch())
        .count();
  }

  // type_identity_t keeps `data` out of deduction, so the event alone fixes the payload type and a
  // mismatched record does not compile unless it converts. Without an emitter the event is
  // dropped.
  template <typename Payload>
  void Publish(const EventDef<Payload>& event, const std::type_identity_t<Payload>& data) const {
    if (emit) emit(event.name, EventData(event, data));
  }

  UpdateSettings LoadSettings() {
    UpdateSettings settings;
    // A failed load is replaced by fresh defaults, so that nothing a broken load may have left in
    // `settings` is used. Without a store the defaults are returned as well.
    if (storage && !storage->LoadData(kSettingsKey, settings)) settings = UpdateSettings{};
    return settings;
  }
  Status SaveSettings(const UpdateSettings& settings) {
    if (!storage) return Error{"no store for update settings"};
    return storage->SaveData(kSettingsKey, Json(settings));
  }

  // Applies `change` to the progress of download `gen` unless a newer download replaced it,
  // and emits a copy taken under the lock.
  template <typename F>
  void Update(std::uint64_t gen, F change, bool emitIt = true) {
    DownloadProgress copy;
    {
      std::lock_guard lock(downloadMutex);
      if (gen != generation || !progress) return;
      change(*progress);
      copy = *progress;
    }
    // Emitted after the lock is released: a receiver that calls GetDownloadProgress from its
    // handler would otherwise block on the same mutex.
    if (emitIt) Publish(kUpdateDownloadProgressEvent, copy);
  }

  void RunDownload(std::stop_token stop, std::uint64_t gen, std::string url, fs::path partial,
                   fs::path final);
};

void UpdateService::State::RunDownload(std::stop_token stop, std::uint64_t gen, std::string url,
                                       fs::path partial, fs::path final) {
  // Removal is best effort. The partial file may not exist yet, and that must not hide the outcome
  // being reported.
  std::error_code ignored;
  // The partial file goes first, so a watcher of the final event never still sees it.
  auto fail = [&](std::string text) {
    fs::remove(partial, ignored);
    Update(gen, [&](DownloadProgress& p) {
      p.status = "error";
      p.error = std::move(text);
      p.speed = 0;
      p.speedText.clear();
    });
  };
  auto canceled = [&] {
    fs::remove(partial, ignored);
    Update(gen, [](DownloadProgress& p) {
      p.status = "canceled";
      p.speed = 0;
      p.speedText.clear();
    });
  };

  std::unique_ptr<std::FILE, FileClose> file;
  std::string writeError;
  std::int64_t total = 0;
  std::int64_t downloaded = 0;
  // Byte count at the last sample. Speed is measured over the time since then and not over the
  // whole download.
  std::int64_t sampledBytes = 0;
  auto lastSample = SteadyClock::now();
  auto lastEmit = lastSample;

  DownloadCallbacks callbacks;
  callbacks.on_start = [&](long status, long long length) {
    // Refusing other statuses here keeps an error page from being written as an installer; the
    // status is turned into a message after the transfer ends.
    if (status != 200) return false;
    total = length;
    // Stored without an event, since nothing has arrived yet; the next emitted copy carries the
    // total.
    Update(
        gen, [&](DownloadProgress& p) { p.total = total; }, false);
    file.reset(std::fopen(partial.c_str(), "wb"));
    if (!file) writeError = fmt::format("cannot create {}", partial.string());
    return file != nullptr;
  };
  callbacks.on_data = [&](std::string_view piece) {
    if (std::fwrite(piece.data(), 1, piece.size(), file.get()) != piece.size()) {
      writeError = fmt::format("write {}: disk write failed", partial.string());
      return false;
    }
    downloaded += static_cast<std::int64_t>(piece.size());
    auto now = SteadyClock::now();
    // Pieces between samples are only counted, so a download that ends within 300 ms emits no
    // intermediate progress.
    if (now - lastSample < kSampleInterval) return true;
    double seconds = std::chrono::duration<double>(now - lastSample).count();
    // For example, 600,000 new bytes in 0.3 s give 2,000,000 bytes per second.
    auto speed =
        static_cast<std::int64_t>(static_cast<double>(downloaded - sampledBytes) / seconds);
    lastSample = now;
    sampledBytes = downloaded;
    bool emitIt = now - lastEmit > kEmitInterval;
    if (emitIt) lastEmit = now;
    Update(
        gen,
        [&](DownloadProgress& p) {
          p.downloaded = downloaded;
          p.speed = speed;
          // With 250 of 1000 bytes the result is 25. Without a positive announced length it stays
          // 0, and the cap holds it at 100 if more arrives than was announced.
          p.percent = total > 0 ? std::min(100.0, static_cast<double>(downloaded) * 100.0 /
                                                      static_cast<double>(total))
                                : 0;
          p.speedText = FormatByteSpeed(speed);
        },
        emitIt);
    return true;
  };

  auto end = StreamDownload(url, UpdaterUserAgent(version), stop, callbacks);
  // Closed before any of the outcomes below removes or renames the partial file.
  file.reset();
  // The order of these checks matters. A requested stop wins over any error it caused. `stopped`
  // is also set when a callback returns false, so write errors and bad statuses must be tested
  // before it, or they would be reported as a cancellation.
  if (stop.stop_requested()) return canceled();
  if (!end) return fail(end.error().message);
  if (!writeError.empty()) return fail(writeError);
  if (end->status != 200) return fail(fmt::format("server returned HTTP {}", end->status));
  if (end->stopped) return canceled();
  // StreamDownload does not treat a short body as an error, so the counts are compared here: 400
  // of 1000 bytes fails. Without a positive announced length there is nothing to compare.
  if (total > 0 && downloaded < total) {
    return fail(fmt::format("download incomplete: {} / {} bytes", downloaded, total));
  }
  fs::remove(final, ignored);
  std::error_code renameError;
  // Both names lie in the same folder, so the rename stays on one file system, and the final name
  // appears only after the length check has passed.
  fs::rename(partial, final, renameError);
  if (renameError) {
    return fail(fmt::format("rename {}: {}", partial.string(), renameError.message()));
  }
  Update(gen, [&](DownloadProgress& p) {
    p.status = "completed";
    // Set again because the last sample may predate the final pieces.
    p.downloaded = downloaded;
    p.percent = 100;
    p.speed = 0;
    p.speedText.clear();
    p.filePath = final.string();
  });
}

UpdateService::Options UpdateService::BuildOptions() {
  Options options;
  options.manifestUrl = config::kUpdateManifestUrl;
  options.websiteUrl = config::kWebsiteUrl;
  options.publicKey = config::kUpdatePublicKey;
  return options;
}

// Drops one leading lowercase "v", so "v3.5.0" and "3.5.0" are stored and compared alike.
std::string NormalizeVersion(std::string version) {
  if (!version.empty() && version.front() == 'v') version.erase(0, 1);
  return version;
}

// Without a store and an emitter, settings read as their defaults, saving them fails and events go
// nowhere.
UpdateService::UpdateService(std::string version)
    : UpdateService(std::move(version), nullptr, {}, BuildOptions()) {}

UpdateService::UpdateService(std::string version, StorageService* storage, Emit emit,
                             Options options)
    : state_(std::make_unique<State>()) {
  state_->version = NormalizeVersion(std::move(version));
  state_->storage = storage;
  state_->emit = std::move(emit);
  state_->options = std::move(options);
}

// Defined here because State is complete only in this file and unique_ptr needs the full type to
// delete it. Destruction stops a running download and waits for its thread.
UpdateService::~UpdateService() = default;
UpdateService::UpdateService(UpdateService&&) noexcept = default;
UpdateService& UpdateService::operator=(UpdateService&&) noexcept = default;

std::string UpdateService::GetAppVersion() const {
  return state_->version;
}

void UpdateService::ServiceStartup() {
  if (TrimSpace(state_->options.manifestUrl).empty() || !GetAutoCheck()) return;
  std::lock_guard lock(state_->threadMutex);
  state_->startupTask = std::jthread([this](std::stop_token stop) {
    std::mutex m;
    std::condition_variable_any wake;
    std::unique_lock waitLock(m);
    // The predicate is always false, so the wait ends only by time-out or stop request. The stop
    // test then tells the two apart, and shutdown need not sit out the delay.
    if (wake.wait_for(waitLock, stop, state_->options.startupDelay, [] { return false; }) ||
        stop.stop_requested()) {
      return;
    }
    auto info = CheckForUpdates(false);
    if (info && info->updateAvailable) state_->Publish(kUpdateAvailableEvent, *info);
  });
}

Result<UpdateInfo> UpdateService::CheckForUpdates(bool force) {
  State& s = *state_;
  // A build without a manifest address has nothing to ask; say so instead of a URL error.
  if (TrimSpace(s.options.manifestUrl).empty()) {
    return Error{"Updates are not configured for this build"};
  }
  std::int64_t now = s.NowMs();
  // `force` skips reading the cache, but the result still replaces the cached one below.
  if (!force) {
    std::shared_lock lock(s.cacheMutex);
    if (s.cached && now - s.cachedAtMs < kCacheLifeMs) return *s.cached;
  }
  auto manifest = FetchManifest(s.manifestClient, s.options.manifestUrl, s.version, now / 1000);
  if (!manifest) return manifest.error();

  UpdateInfo info;
  info.currentVersion = s.version;
  info.latestVersion = NormalizeVersion(manifest->version);
  info.updateAvailable = CompareVersions(s.version, info.latestVersion) < 0;
  if (!force && info.updateAvailable) {
    std::string ignored = s.LoadSettings().ignoredVersion;
    // An ignored version hides itself and anything older: with 3.5.0 ignored, 3.5.0 is not offered
    // but 3.6.0 is. A forced check skips this, so a user who asks still sees the release.
    if (!ignored.empty()) info.updateAvailable = CompareVersions(info.latestVersion, ignored) > 0;
  }
  info.platform = OperatingSystemName();
  std::string key = PlatformDownloadKey(*manifest, info.platform);
  info.downloadURL = ResolvePlatformDownloadURL(*manifest, info.platform, s.options.websiteUrl);
  // Without a platform key or a listed signature the field stays empty, and the later installer
  // check then fails.
  if (auto it = manifest->signatures.find(key); !key.empty() && it != manifest->signatures.end()) {
    info.signature = it->second;
  }
  info.changelog = ChooseChangelog(*manifest);
  info.changelogs = manifest->changelogs;
  info.publishedAt = manifest->publishedAt;
  info.releasePageURL = s.options.websiteUrl;

  std::unique_lock lock(s.cacheMutex);
  s.cached = info;
  s.cachedAtMs = now;
  return info;
}

bool UpdateService::GetAutoCheck() {
  return state_->LoadSettings().autoCheck;
}

Status UpdateService::SetAutoCheck(bool enabled) {
  // Loads the stored settings first, so that saving one field keeps the ignored version;
  // IgnoreVersion does the same for the automatic check.
  UpdateSettings settings = state_->LoadSettings();
  settings.autoCheck = enabled;
  return state_->SaveSettings(settings);
}

std::string UpdateService::GetIgnoredVersion() {
  return state_->LoadSettings().ignoredVersion;
}

Status UpdateService::IgnoreVersion(std::string version) {
  UpdateSettings settings = state_->LoadSettings();
  // An empty version ends the ignoring, since CheckForUpdates applies the filter only to a
  // non-empty one.
  settings.ignoredVersion = NormalizeVersion(std::move(version));
  return state_->SaveSettings(settings);
}

Status UpdateService::StartDownload(std::string url, std::string version) {
  State& s = *state_;
  url = std::string(TrimSpace(url));
  version = std::string(TrimSpace(NormalizeVersion(std::move(version))));
  std::optional<UpdateInfo> cached;
  {
    // Copied once, so that URL, version and signature below come from the same check even if
    // another one replaces the cache meanwhile.
    std::shared_lock lock(s.cacheMutex);
    cached = s.cached;
  }
  if (url.empty() && cached) url = cached->downloadURL;
  if (url.empty()) return Error{"empty download url"};
  if (version.empty() && cached) version = cached->latestVersion;

  auto prepared = [&]() -> Result<fs::path> {
    if (!s.options.downloadDir.empty()) {
      return PreparePrivateFolder(s.options.downloadDir, kUpdateFolderName);
    }
    std::error_code tempError;
    fs::path temp = fs::temp_directory_path(tempError);
    if (tempError) return Error{fmt::format("no temporary folder: {}", tempError.message())};
    return PrepareDefaultDownloadFolder(std::getenv("XDG_RUNTIME_DIR"), temp);
  }();
  if (!prepared) return prepared.error();
  const fs::path& folder = *prepared;
  std::string name = UrlFileName(url);
  if (name.empty()) name = fmt::format("Pellory-{}-installer.exe", version);
  fs::path final = folder / name;
  fs::path partial = final.string() + ".part";

  std::unique_lock threadLock(s.threadMutex);
  DownloadProgress fresh;
  std::uint64_t gen = 0;
  {
    std::lock_guard lock(s.downloadMutex);
    // A second start during a running download succeeds without doing anything. After
    // CancelDownload the status is "canceled", so a new download may begin before the old thread
    // has ended.
    if (s.progress && s.progress->status == "downloading") return Ok();
    fresh.status = "downloading";
    fresh.version = version;
    fresh.filePath = final.string();
    s.progress = fresh;
    // Raised under the same lock that replaces the progress, so an older worker finds either its
    // own record or a number that no longer matches.
    gen = ++s.generation;
    // The signature belongs to the cached URL only. For any other URL it is left empty, and
    // InstallDownloadedUpdate will refuse the file.
    s.downloadSignature = cached && cached->downloadURL == url ? cached->signature : "";
  }
  s.Publish(kUpdateDownloadProgressEvent, fresh);
  // A cancelled earlier download may still be winding down; it no longer touches the progress.
  s.downloadTask = std::jthread([&s, gen, url, partial, final](std::stop_token stop) {
    s.RunDownload(stop, gen, url, partial, final);
  });
  return Ok();
}

// Reports the cancellation at once without waiting for the worker. When the transfer ends on the
// stop request, RunDownload removes the partial file and emits the state again, unless a newer
// download has taken over. Before any download there is no progress to emit, and stopping an empty
// jthread does nothing.
Status UpdateService::CancelDownload() {
  State& s = *state_;
  std::optional<DownloadProgress> copy;
  {
    std::lock_guard lock(s.downloadMutex);
    if (s.progress) {
      s.progress->status = "canceled";
      s.progress->speed = 0;
      s.progress->speedText.clear();
      copy = *s.progress;
    }
  }
  {
    std::lock_guard lock(s.threadMutex);
    s.downloadTask.request_stop();
  }
  if (copy) s.Publish(kUpdateDownloadProgressEvent, *copy);
  return Ok();
}

DownloadProgress UpdateService::GetDownloadProgress() {
  std::lock_guard lock(state_->downloadMutex);
  return state_->progress.value_or(DownloadProgress{});
}

namespace {

// The given path trimmed, else the current download's file.
Result<std::string> DownloadedPath(std::string path, const DownloadProgress& progress) {
  path = std::string(TrimSpace(path));
  if (path.empty()) path = progress.filePath;
  if (path.empty()) return Error{"no downloaded update found"};
  return path;
}

}  // namespace

Status UpdateService::InstallDownloadedUpdate(std::string path) {
  std::string signature;
  DownloadProgress progress;
  {
    // Progress and signature are read under one lock, so they belong to the same download.
    std::lock_guard lock(state_->downloadMutex);
    progress = state_->progress.value_or(DownloadProgress{});
    signature = state_->downloadSignature;
  }
  auto file = DownloadedPath(std::move(path), progress);
  if (!file) return file.error();
  std::error_code ec;
  if (!fs::is_regular_file(*file, ec)) {
    return Error{
        fmt::format("downloaded file not found: stat {}: no such file or directory", *file)};
  }
  // Only the installer this service downloaded carries a known signature. It lies in our
  // private folder, so the file checked below is the file started: no one else can change it.
  bool ours = progress.status == "completed" && progress.filePath == *file;
  if (ours) {
    if (Status safe = CheckPrivateFolder(fs::path(*file).parent_path(), kUpdateFolderName); !safe)
      return safe;
  }
  auto verified =
      VerifyInstallerSignature(*file, state_->options.publicKey, ours ? signature : std::string());
  if (!verified) return verified;
  return OpenWithDesktop(*file);
}

Status UpdateService::OpenDownloadedDirectory(std::string path) {
  // The default path is known from the start of a download, so the folder can be opened before the
  // installer is complete.
  auto file = DownloadedPath(std::move(path), GetDownloadProgress());
  if (!file) return file.error();
  // xdg-open has no way to select a file; the folder holding it is opened.
  return OpenWithDesktop(fs::path(*file).parent_path().string());
}

Status UpdateService::OpenDownloadURL(std::string url) {
  url = std::string(TrimSpace(url));
  if (url.empty()) return OpenReleasePage();
  if (!url.starts_with("https://") && !url.starts_with("http://")) {
    return Error{fmt::format("invalid download URL: {}", url)};
  }
  return OpenUrlInBrowser(url);
}

Status UpdateService::OpenDownloadPage() {
  return OpenReleasePage();
}

Status UpdateService::OpenReleasePage() {
  if (TrimSpace(state_->options.websiteUrl).empty()) return Error{"empty url"};
  return OpenUrlInBrowser(state_->options.websiteUrl);
}

}  // namespace pellory
