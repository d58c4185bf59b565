/*
 * Reads an asset from a folder on disk by first checking the text of the request path, then
 * resolving it on the file system and confirming that the result is still inside the folder.
 */
#include "host/asset_folder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace pellory {

namespace fs = std::filesystem;

std::optional<std::string> AssetFolderFromEnvironment() {
  const char* value = std::getenv("PELLORY_ASSETS_DIR");
  if (value == nullptr || *value == '\0') return std::nullopt;
  return std::string(value);
}

std::optional<std::string> ReadAssetFromFolder(const std::string& folder,
                                               std::string_view request_path) {
  if (request_path == "/") request_path = "/index.html";
  if (!request_path.starts_with('/')) return std::nullopt;
  fs::path relative(std::string(request_path.substr(1)));
  for (const auto& part : relative) {
    std::string name = part.string();
    if (name.empty() || name.starts_with('.')) return std::nullopt;
  }
  std::error_code ec;
  fs::path root = fs::canonical(folder, ec);
  if (ec) return std::nullopt;
  fs::path file = fs::canonical(root / relative, ec);
  if (ec || !fs::is_regular_file(file, ec)) return std::nullopt;
  // Compares whole path parts, so "/srv/app2" does not pass for "/srv/app". This also stops
  // "//etc/hosts": cutting one slash leaves an absolute path, which replaces `root` when the two
  // are joined.
  auto [end, _] = std::mismatch(root.begin(), root.end(), file.begin(), file.end());
  if (end != root.end()) return std::nullopt;
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return std::move(bytes).str();
}

}  // namespace pellory
