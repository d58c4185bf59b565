#pragma once
// The folder installers are downloaded to must be the user's own: in a folder another local user
// can write to, the installer could be swapped between its signature check and its start.

#include <filesystem>

#include "util/result.h"

namespace pellory {

// Creates `folder` 0700 when missing (its parent as needed) and checks that it is a directory,
// not a symbolic link, owned by this user, with no access for group and others, below folders
// only root or this user can change. Gives the folder's path with its parent resolved, the
// path every later step uses. A folder of ours that only we could write to (as earlier versions
// made it, 0755) is tightened to 0700 instead of refused: nothing in it can be someone else's.
Result<std::filesystem::path> PrepareDownloadFolder(const std::filesystem::path& folder);

// The same checks on an existing folder, without creating or changing anything.
Status CheckDownloadFolder(const std::filesystem::path& folder);

}  // namespace pellory
