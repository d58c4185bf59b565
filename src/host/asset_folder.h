#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pellory {

// Development aid: with PELLORY_ASSETS_DIR set, the page is served from that folder (a
// `vite build` output) instead of the files built into the executable, so UI work can be
// tried without relinking. Unset in normal use.
std::optional<std::string> AssetFolderFromEnvironment();

// The bytes of `request_path` ("/" means "/index.html") inside `folder`, or nothing when the
// path is not a plain file below the folder (no "..", no hidden names, no symlinks out).
std::optional<std::string> ReadAssetFromFolder(const std::string& folder,
                                               std::string_view request_path);

}  // namespace pellory
