/*
 * Finds a built-in file by scanning the asset table for the exact path, and picks a content type
 * from the ending of a path.
 */
#include "host/embedded_assets.h"

#include <array>
#include <utility>

namespace pellory {

const EmbeddedAsset* FindEmbeddedAsset(std::string_view path) {
  if (path == "/") path = "/index.html";
  for (std::size_t i = 0; i < kEmbeddedAssetCount; ++i) {
    // The caller must cut off a query string first: "/index.html?x=1" matches nothing. The result
    // points into the table itself, so nobody frees it.
    if (path == kEmbeddedAssets[i].path) return &kEmbeddedAssets[i];
  }
  return nullptr;
}

std::string_view MimeTypeFor(std::string_view path) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 14> kTypes = {{
      {".html", "text/html; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".mjs", "text/javascript; charset=utf-8"},
      {".css", "text/css; charset=utf-8"},
      {".json", "application/json"},
      {".svg", "image/svg+xml"},
      {".png", "image/png"},
      {".ico", "image/x-icon"},
      {".woff2", "font/woff2"},
      {".woff", "font/woff"},
      {".ttf", "font/ttf"},
      {".wasm", "application/wasm"},
      {".map", "application/json"},
      {".txt", "text/plain; charset=utf-8"},
  }};
  // Relies on the ".html" entry staying first in the table.
  if (path == "/") return kTypes[0].second;
  for (const auto& [ext, type] : kTypes) {
    // The length test keeps the subtraction from wrapping on paths shorter than the ending.
    if (path.size() >= ext.size() && path.substr(path.size() - ext.size()) == ext) return type;
  }
  return "application/octet-stream";
}

}  // namespace pellory
