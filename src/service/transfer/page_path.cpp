/*
 * Checks a path by its text alone, without asking the file system; a space before the slash makes
 * it relative.
 */
#include "service/transfer/page_path.h"

#include <fmt/format.h>

#include "util/trim.h"

namespace pellory::transfer {

Status CheckPagePath(std::string_view path) {
  if (TrimSpace(path).empty()) return Error{std::string(kFilePathEmpty)};
  if (!path.starts_with('/')) return Error{fmt::format("file path must be absolute: {}", path)};
  return Ok();
}

}  // namespace pellory::transfer
