#pragma once
// Folders that must be the user's own: in a folder another local user can write to, a file could
// be swapped between its check and its use (an installer before it starts), or read by others
// (a page that carries a secret).

#include <filesystem>
#include <string_view>

#include "util/result.h"

namespace pellory {

// Creates `folder` 0700 when missing (its parent as needed) and checks that it is a directory,
// not a symbolic link, owned by this user, with no access for group and others, below folders
// only root or this user can change. Gives the folder's path with its parent resolved, the
// path every later step uses. A folder of ours that only we could write to (as earlier versions
// made it, 0755) is tightened to 0700 instead of refused: nothing in it can be someone else's.
// `what` names the folder in error texts ("update folder").
Result<std::filesystem::path> PreparePrivateFolder(const std::filesystem::path& folder,
                                                   std::string_view what);

// The same checks on an existing folder, without creating or changing anything.
Status CheckPrivateFolder(const std::filesystem::path& folder, std::string_view what);

}  // namespace pellory
