#include "boot/data_dir.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <fmt/format.h>

#include "util/owned_fd.h"

namespace pellory::boot {
namespace fs = std::filesystem;

namespace {

std::string EnvOrEmpty(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// History and saved SQL are private: the folder gets 0700 whatever the umask, and an existing
// one (earlier versions made it 0755) is tightened. Folders of other users and sticky shared
// folders (a data directory pointed at /tmp) are left as they are.
Status MakeDirPrivate(const std::string& dir) {
  OwnedFd fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  struct stat info {};
  if (!fd.valid() || ::fstat(fd.get(), &info) != 0) {
    return Error{fmt::format("create data dir {}: {}", dir, std::strerror(errno))};
  }
  if (info.st_uid != ::geteuid() || (info.st_mode & S_ISVTX) != 0) return Ok();
  if ((info.st_mode & 07777) != 0700 && ::fchmod(fd.get(), 0700) != 0) {
    return Error{fmt::format("create data dir {}: {}", dir, std::strerror(errno))};
  }
  return Ok();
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

std::string ResolveDataDir() {
  return ResolveDataDirFor(ExecutableDir());
}

std::string StorageDBPath(const std::string& dataDir) {
  return (fs::path(dataDir) / kStoreFileName).string();
}

Status EnsureDataDir(const std::string& dir) {
  auto failed = [&dir](std::string_view cause) {
    return Error{fmt::format("create data dir {}: {}", dir, cause)};
  };
  // Created private rather than tightened afterwards, so it is never readable by others.
  if (::mkdir(dir.c_str(), 0700) != 0) {
    if (errno == ENOENT) {
      std::error_code ec;
      fs::path normal = fs::path(dir).lexically_normal();
      if (!normal.has_filename()) normal = normal.parent_path();
      fs::create_directories(normal.parent_path(), ec);
      if (ec) return failed(ec.message());
      if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return failed(std::strerror(errno));
    } else if (errno != EEXIST) {
      return failed(std::strerror(errno));
    }
  }
  return MakeDirPrivate(dir);
}

}  // namespace pellory::boot
