#include "boot/data_dir.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <fmt/format.h>

namespace pellory::boot {
namespace fs = std::filesystem;

namespace {

std::string EnvOrEmpty(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

bool IsRegularFile(const fs::path& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

}  // namespace

std::string DefaultAppDataDir() {
  fs::path base = EnvOrEmpty("XDG_DATA_HOME");
  if (base.empty()) {
    std::string home = EnvOrEmpty("HOME");
    base = fs::path(home.empty() ? "." : home) / ".local" / "share";
  }
  return (base / kAppFolderName).string();
}

std::string ExecutableDir() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return "";
  return exe.parent_path().string();
}

std::string ResolveDataDirFor(const std::string& executableDir) {
  if (std::string fromEnv = EnvOrEmpty("PELLORY_DATA_DIR"); !fromEnv.empty()) return fromEnv;
  if (!executableDir.empty()) {
    fs::path dir = executableDir;
    if (IsRegularFile(dir / "portable.pellory") && !IsRegularFile(dir / "uninstall.exe")) {
      return (dir / "data").string();
    }
  }
  return DefaultAppDataDir();
}

std::string ResolveDataDir() { return ResolveDataDirFor(ExecutableDir()); }

std::string StorageDBPath(const std::string& dataDir) {
  return (fs::path(dataDir) / kStoreFileName).string();
}

Status EnsureDataDir(const std::string& dir) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (!ec) {
    fs::permissions(dir, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                             fs::perms::others_read | fs::perms::others_exec,
                    fs::perm_options::replace, ec);
    ec.clear();
  }
  if (ec) return Error{fmt::format("create data dir {}: {}", dir, ec.message())};
  return Ok();
}

}  // namespace pellory::boot
