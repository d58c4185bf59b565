/*
 * Tries up to three places for the download folder, in order of preference, and leaves it to
 * PreparePrivateFolder to accept or refuse each one.
 */
#include "service/update/update_folder.h"

#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <fmt/format.h>

#include "util/private_folder.h"

namespace pellory {

namespace fs = std::filesystem;

Result<fs::path> PrepareDefaultDownloadFolder(const char* runtimeDir, const fs::path& temp) {
  // An unset, empty or relative value goes straight to `temp`, and so does a refused runtime
  // folder.
  if (runtimeDir != nullptr && *runtimeDir == '/') {
    auto prepared =
        PreparePrivateFolder(fs::path(runtimeDir) / "pellory-updates", kUpdateFolderName);
    if (prepared.ok()) return prepared;
  }
  const fs::path named = temp / fmt::format("pellory-updates-{}", ::geteuid());
  auto prepared = PreparePrivateFolder(named, kUpdateFolderName);
  if (prepared.ok()) return prepared;
  // Someone else holds the name: a new folder with a name nobody can have guessed.
  std::string pattern = named.string() + "-XXXXXX";
  // mkdtemp replaces the X's in `pattern` itself, so afterwards it holds the created path.
  if (::mkdtemp(pattern.data()) == nullptr) {
    return Error{fmt::format("create {}: {}", pattern, std::strerror(errno))};
  }
  return PreparePrivateFolder(pattern, kUpdateFolderName);
}

}  // namespace pellory
