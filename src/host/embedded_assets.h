#pragma once

#include <cstddef>
#include <string_view>

namespace pellory {

struct EmbeddedAsset {
  const char* path;  // "/index.html", "/assets/index-abc.js", …
  const char* data;
  std::size_t size;
};

extern const EmbeddedAsset kEmbeddedAssets[];
extern const std::size_t kEmbeddedAssetCount;

// The embedded file for a request path ("/" means "/index.html"), or nullptr.
const EmbeddedAsset* FindEmbeddedAsset(std::string_view path);
std::string_view MimeTypeFor(std::string_view path);

}  // namespace pellory
