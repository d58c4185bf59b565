#pragma once
// The password key in a 0600 file, for machines without a Secret Service.

#include <optional>
#include <string>

#include "util/result.h"

namespace pellory::storage {

// The raw key bytes, nullopt when there is no file, or an error when the file is unusable.
Result<std::optional<std::string>> ReadKeyFile(const std::string& path);
// Creates the file with `key` unless one exists already; gives the key that the file holds
// afterwards (another process may have won the race).
Result<std::string> CreateKeyFile(const std::string& dir, const std::string& path,
                                  const std::string& key);

}  // namespace pellory::storage
