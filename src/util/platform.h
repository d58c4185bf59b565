#pragma once

#include <string>

namespace pellory {

// "linux", "darwin" or "windows": the running OS as the product names it.
inline const char* OperatingSystemName() {
#if defined(_WIN32)
  return "windows";
#elif defined(__APPLE__)
  return "darwin";
#else
  return "linux";
#endif
}

// "amd64", "arm64" or "386", as release files name architectures.
inline const char* ArchitectureName() {
#if defined(__x86_64__) || defined(_M_X64)
  return "amd64";
#elif defined(__aarch64__)
  return "arm64";
#elif defined(__i386__)
  return "386";
#else
  return "unknown";
#endif
}

}  // namespace pellory
