#pragma once
// Where Pellory keeps its data: PELLORY_DATA_DIR, else portable mode beside the executable,
// else the per-user default.

#include <string>

#include "util/result.h"

namespace pellory::boot {

inline constexpr const char* kAppFolderName = "com.pellory.app";
inline constexpr const char* kStoreFileName = "pellory.db";

std::string DefaultAppDataDir();
std::string ResolveDataDir();
// Same rules with the executable's directory given (empty when unknown); used by tests.
std::string ResolveDataDirFor(const std::string& executableDir);
std::string StorageDBPath(const std::string& dataDir);
Status EnsureDataDir(const std::string& dir);
// Directory of the running executable, or empty when it cannot be found.
std::string ExecutableDir();

}  // namespace pellory::boot
