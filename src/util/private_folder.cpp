/*
 * Vets a folder that must belong to the current user alone. The parent path is resolved first and
 * each directory on it checked, then the folder itself is opened and its owner and mode are read
 * through that descriptor. Both public functions run this one pass: preparing may create
 * directories and tighten the mode, while checking changes nothing on disk.
 */
#include "util/private_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <fmt/format.h>

#include "util/owned_fd.h"

namespace pellory {
namespace {

namespace fs = std::filesystem;

Error NotPrivate(std::string_view what, const fs::path& folder, std::string_view reason) {
  return Error{fmt::format("{} {} is not private: {}", what, folder.string(), reason)};
}

// Folders above ours: if someone else could rename entries there, they could replace our
// folder by theirs between two uses of its path. Sticky folders such as /tmp are fine.
Status CheckAncestors(std::string_view what, const fs::path& folder,
                      const fs::path& resolvedParent) {
  const uid_t self = ::geteuid();
  fs::path prefix;
  // The resolved parent is absolute, so /home/ann/cache is checked as /, /home, /home/ann and
  // /home/ann/cache.
  for (const fs::path& part : resolvedParent) {
    prefix /= part;
    struct stat info {};
    if (::lstat(prefix.c_str(), &info) != 0) {
      return Error{fmt::format("stat {}: {}", prefix.string(), std::strerror(errno))};
    }
    bool trusted_owner = info.st_uid == 0 || info.st_uid == self;
    bool others_write = (info.st_mode & (S_IWGRP | S_IWOTH)) != 0;
    // In a sticky directory only root, the directory's owner or an entry's owner may rename that
    // entry. So root's /tmp with mode 1777 passes, while 0775 without the sticky bit fails even
    // when this user owns it.
    if (!trusted_owner || (others_write && (info.st_mode & S_ISVTX) == 0)) {
      return NotPrivate(what, folder,
                        fmt::format("{} can be changed by other users", prefix.string()));
    }
  }
  return Ok();
}

Result<fs::path> Inspect(std::string_view what, const fs::path& requested, bool create) {
  std::error_code ec;
  fs::path normal = requested.lexically_normal();
  if (!normal.has_filename()) normal = normal.parent_path();  // "…/pellory-updates/"
  fs::path parent = normal.parent_path();
  // A failure here is not tested separately: canonical() resets ec and reports the parent if it is
  // still missing.
  if (create) fs::create_directories(parent, ec);
  // Only the parent is resolved. The last name stays as given, so that O_NOFOLLOW can still refuse
  // a symbolic link there.
  fs::path resolved = fs::canonical(parent, ec);
  if (ec) return Error{fmt::format("{} {}: {}", what, requested.string(), ec.message())};
  const fs::path folder = resolved / normal.filename();
  if (Status safe = CheckAncestors(what, folder, resolved); !safe.ok()) return safe.error();

  bool created = false;
  if (create) {
    if (::mkdir(folder.c_str(), 0700) == 0) {
      created = true;
    } else if (errno != EEXIST) {
      return Error{fmt::format("create {}: {}", folder.string(), std::strerror(errno))};
    }
  }
  // Checked on the open folder itself, so that what is checked is what gets tightened.
  OwnedFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!fd.valid()) {
    // Saved because the lstat below can overwrite errno.
    int error = errno;
    struct stat info {};
    if (::lstat(folder.c_str(), &info) == 0) {
      if (S_ISLNK(info.st_mode)) return NotPrivate(what, folder, "it is a symbolic link");
      if (!S_ISDIR(info.st_mode)) return NotPrivate(what, folder, "it is not a directory");
    }
    return Error{fmt::format("open {}: {}", folder.string(), std::strerror(error))};
  }
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) {
    return Error{fmt::format("stat {}: {}", folder.string(), std::strerror(errno))};
  }
  if (info.st_uid != ::geteuid()) {
    return NotPrivate(what, folder,
                      fmt::format("it belongs to user id {}, not {}", info.st_uid, ::geteuid()));
  }
  const mode_t mode = info.st_mode & 07777;
  // When creating, an existing 0755 folder passes and is tightened below, but 0775 is refused,
  // since others could already have changed its contents. When only checking, 0755 is refused too,
  // as nothing will tighten it.
  if ((mode & (S_IWGRP | S_IWOTH)) != 0 || (!create && (mode & 077) != 0)) {
    return NotPrivate(what, folder,
                      fmt::format("its mode is {:04o}; group and others must have no "
                                  "access",
                                  mode));
  }
  // Ours and writable by us alone: made exactly 0700, whatever the umask left when creating it.
  if (create && (created || mode != 0700) && ::fchmod(fd.get(), 0700) != 0) {
    return Error{fmt::format("chmod {}: {}", folder.string(), std::strerror(errno))};
  }
  return folder;
}

}  // namespace

Result<fs::path> PreparePrivateFolder(const fs::path& folder, std::string_view what) {
  return Inspect(what, folder, true);
}

Status CheckPrivateFolder(const fs::path& folder, std::string_view what) {
  auto checked = Inspect(what, folder, false);
  if (!checked.ok()) return checked.error();
  return Ok();
}

}  // namespace pellory
