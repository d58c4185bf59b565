#pragma once
// Where installers are downloaded when no folder is configured: a folder only this user can
// create, so that another local user cannot block downloads by making it first.

#include <filesystem>

#include "util/result.h"

namespace pellory {

inline constexpr const char* kUpdateFolderName = "update folder";

// `runtimeDir`/pellory-updates when the session has a runtime folder ($XDG_RUNTIME_DIR, null or
// empty when not), else `temp`/pellory-updates-<uid>. When that name is taken by something that
// is not a private folder of ours, a fresh private folder beside it is used instead. The folder
// passes PreparePrivateFolder's checks.
Result<std::filesystem::path> PrepareDefaultDownloadFolder(const char* runtimeDir,
                                                           const std::filesystem::path& temp);

}  // namespace pellory
